#pragma once

// A whole application host in the test's own process, for tests that reach into components from C++:
// preferences in a scratch folder, recorded audio, every log line, a data folder's scenes and frames.

#include "scratch_folder.h"

#include "app/app_host.h"
#include "host/audio/recording_backend.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

class InProcessHost {
  public:
    static constexpr double kFrame = 1.0 / 60.0;

    /// `before` runs once the host is built, before anything else (a test's network, a web launcher).
    explicit InProcessHost(const std::function<void(app::AppHost&)>& before = {});
    InProcessHost(const InProcessHost&) = delete;
    InProcessHost& operator=(const InProcessHost&) = delete;
    ~InProcessHost();

    /// Reads a data folder's build list: a folder of the repository ("tests/scenarios/ads/data") or an
    /// absolute path. False with error() set when it is unusable.
    [[nodiscard]] bool open(const std::filesystem::path& data);
    /// Loads a scene by name (empty: the first of the build list); false with error() set.
    [[nodiscard]] bool load(const std::string& scene);
    /// open, then load.
    [[nodiscard]] bool start(const std::filesystem::path& data, const std::string& scene);
    [[nodiscard]] const std::string& error() const { return error_; }

    void frames(int n, double seconds = kFrame);

    [[nodiscard]] app::AppHost& app() { return *host_; }
    [[nodiscard]] host::World& world() { return host_->world(); }
    [[nodiscard]] host::RecordingAudioBackend& audio() { return audio_; }
    [[nodiscard]] const ScratchFolder& scratch() const { return scratch_; }

    /// Every log line so far; safe while other threads write.
    [[nodiscard]] std::vector<std::string> lines() const;
    [[nodiscard]] int countLines(std::string_view line) const;
    void clearLines();

  private:
    ScratchFolder scratch_{"in-process"};
    host::RecordingAudioBackend audio_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::unique_ptr<app::AppHost> host_;
    std::string error_;
};

} // namespace test_support
