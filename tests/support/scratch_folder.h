#pragma once

// A folder of one test's own, under the system's temporary directory (or a given base), removed with the
// object however the test ends: a failed ASSERT returns early, an exception unwinds, and the folder goes.

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace test_support {

class ScratchFolder {
  public:
    /// `label` starts the folder's name, which the process id and a count make unique.
    explicit ScratchFolder(std::string_view label = "sandbox-test", const std::filesystem::path& base = {}) {
        static std::atomic<int> counter{0};
        path_ = (base.empty() ? std::filesystem::temp_directory_path() : base) /
                (std::string(label) + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

} // namespace test_support
