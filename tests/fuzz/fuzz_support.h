#pragma once

// What the fuzz targets share: a scratch folder on a memory file system where there is one, and a check
// that stops the run (a crash libFuzzer reports, with the input) when a contract does not hold.

#include "scratch_folder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fuzz {

/// A folder of this process's own, made once and removed at exit.
inline const std::filesystem::path& scratch() {
    static const test_support::ScratchFolder folder("sandbox-fuzz", [] {
        std::error_code ec;
        return std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                             : std::filesystem::path();
    }());
    return folder.path();
}

/// Stops the run with a message when a contract of the code under test does not hold.
inline void require(bool holds, const char* what, const std::string& detail = {}) {
    if (holds) return;
    std::fprintf(stderr, "contract broken: %s %s\n", what, detail.c_str());
    std::abort();
}

} // namespace fuzz
