#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace host {

/// The JSON path of the value being read ("$.objects[2].components[0].lerpSpeed"), kept by hand because
/// the parser does not know where a value came from.
class JsonPath {
  public:
    void pushKey(std::string_view key) { parts_.push_back("." + std::string(key)); }
    void pushIndex(std::size_t index) { parts_.push_back("[" + std::to_string(index) + "]"); }
    void pop() { parts_.pop_back(); }
    [[nodiscard]] std::string str() const {
        std::string s = "$";
        for (const std::string& p : parts_)
            s += p;
        return s;
    }

  private:
    std::vector<std::string> parts_;
};

} // namespace host
