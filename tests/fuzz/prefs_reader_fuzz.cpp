// Fuzzes the preferences reader with any bytes as the preferences file. A file that is read must give
// back its values after a write; one that is damaged, in whole or in part, must be kept aside unchanged,
// with what it held of use kept.

#include "fuzz_support.h"

#include "host/platform/log.h"
#include "host/prefs/preferences.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

namespace {

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path file = fuzz::scratch() / "prefs.json";
    std::filesystem::path aside = file;
    aside += ".damaged";
    std::error_code ec;
    std::filesystem::remove(aside, ec);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

    host::Log log;
    auto values = [&] {
        host::Preferences prefs(file, log);
        return prefs.values();
    }();
    if (std::filesystem::exists(aside)) {
        fuzz::require(readFile(aside) == bytes, "a damaged file is kept as it was");
        // What could be read is written back; with nothing to keep, the file is gone.
        fuzz::require(values.empty() ? !std::filesystem::exists(file)
                                     : host::Preferences(file, log).values() == values,
                      "what a damaged file held of use is kept");
    }

    {
        host::Preferences prefs(file, log);
        prefs.setInt("fuzz", 7);
        values["fuzz"] = 7;
        fuzz::require(prefs.values() == values, "a write keeps what was read");
    }
    host::Preferences again(file, log);
    fuzz::require(again.values() == values, "what was written reads back");
    return 0;
}
