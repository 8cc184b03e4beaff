#pragma once

#include <string>

namespace host {
class WorldApi;
}

namespace app {

/// A digest of the live world: the time scale, the gravity, and every object active in the hierarchy, in
/// scene order, with its path, its world pose (the floats' exact bits) and the values of its components'
/// public fields. Equal worlds give equal digests, so a replay can be checked against its recording; 16
/// hexadecimal digits.
[[nodiscard]] std::string worldDigest(host::WorldApi& world);

} // namespace app
