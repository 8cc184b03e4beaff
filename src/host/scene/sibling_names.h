#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace host {

class SceneObject;

/// For one list of siblings (a parent's children, the roots or the template roots): how many siblings
/// before each object share its name, the k of "NAME[k]" in its path. Counted once over the list and
/// then only over what was appended since, until the world's sibling epoch moves (an object left a list
/// or was renamed), so that naming each of thousands of same-named roots scans none of the others.
class SiblingNames {
  public:
    /// The same-named siblings before `o`, or -1 when `o` is not in `siblings`.
    int before(const SceneObject& o, const std::vector<SceneObject*>& siblings, std::uint64_t epoch);

  private:
    std::uint64_t epoch_ = 0;
    std::size_t counted_ = 0; // the leading entries of the list whose counts are known
    std::unordered_map<std::string, int> seen_;
};

} // namespace host
