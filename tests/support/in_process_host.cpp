/*
 * Runs an application host inside the test: a data folder is opened, a scene loaded, then frames
 * are stepped by hand. The host's log sink appends to a list that readers share under one mutex.
 * Opening and loading report failure through one error string.
 */
#include "in_process_host.h"

#include "host/scene/world.h"

#include <algorithm>

namespace test_support {

InProcessHost::InProcessHost(const std::function<void(app::AppHost&)>& before) {
    host_ = std::make_unique<app::AppHost>(audio_, scratch_ / "prefs.json", [this](host::Platform& platform) {
        (void)platform.log.addSink([this](std::string_view line) {
            const std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        });
    });
    if (before) before(*host_);
}

InProcessHost::~InProcessHost() {
    host_.reset(); // before the scratch folder goes, which holds its preferences
}

bool InProcessHost::open(const std::filesystem::path& data) {
    // A relative folder resolves against the source tree, so the test's working directory does not
    // matter.
    const std::filesystem::path folder =
        data.is_absolute() ? data : std::filesystem::path(SANDBOX_SOURCE_DIR) / data;
    return host_->openData(folder, error_);
}

bool InProcessHost::load(const std::string& scene) {
    return host_->loadFirstScene(scene, error_);
}

// A failed open skips the load, so its error text stays.
bool InProcessHost::start(const std::filesystem::path& data, const std::string& scene) {
    return open(data) && load(scene);
}

void InProcessHost::frames(int n, double seconds) {
    for (int k = 0; k < n; ++k)
        world().runFrame(seconds);
}

std::vector<std::string> InProcessHost::lines() const {
    const std::lock_guard lock(mutex_);
    return lines_;
}

// Counts whole-line matches: "ad" does not count "ad shown".
int InProcessHost::countLines(std::string_view line) const {
    const std::lock_guard lock(mutex_);
    return int(std::count(lines_.begin(), lines_.end(), line));
}

void InProcessHost::clearLines() {
    const std::lock_guard lock(mutex_);
    lines_.clear();
}

} // namespace test_support
