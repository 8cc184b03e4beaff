/*
 * Wraps mkdtemp, so that creating and claiming a unique folder is one step.
 */
#include "temp_folder.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace bench {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sandbox-bench-XXXXXX").string();
    // mkdtemp fills in the X's within pattern's own buffer, so path_ is set only afterwards.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "cannot create a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // With an error_code a failed removal can't throw from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace bench
