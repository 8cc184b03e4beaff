#pragma once

#include <string>

namespace host {

/// The shortest text that reads back as the same number: "17", "16.9", "2.5e-07". Uses the standard
/// library's shortest form where it has one for floating point, and otherwise (the web build's libc++)
/// the fewest significant digits that read back the same, in printf's %g form.
[[nodiscard]] std::string shortestText(float value);
[[nodiscard]] std::string shortestText(double value);

} // namespace host
