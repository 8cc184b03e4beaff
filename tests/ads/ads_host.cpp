/*
 * Starts a complete application on a scratch folder and records its log lines, so tests can step
 * frames and look inside. The constructor hooks up the log, installs a network if one is given,
 * and then loads the scene. Log lines may arrive from other threads, so every access to lines_
 * takes mutex_.
 */
#include "ads_host.h"

#include "host/scene/world.h"

#include <algorithm>
#include <atomic>
#include <unistd.h>

namespace ads_test {

AdsHost::AdsHost(const NetworkFactory& network) {
    // One process may create several hosts; the counter gives each its own folder where the
    // process id alone would not.
    static std::atomic<int> counter{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("ads-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dir_);
    host_ = std::make_unique<app::AppHost>(audio_, dir_ / "prefs.json", [this](host::Platform& platform) {
        (void)platform.log.addSink([this](std::string_view line) {
            const std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        });
    });
    if (network) world().ads().setNetwork(network(world()));
    std::string error;
    const auto data = std::filesystem::path(SANDBOX_SOURCE_DIR) / "tests/scenarios/ads/data";
    if (!host_->openData(data, error) || !host_->loadFirstScene("Ads", error)) ADD_FAILURE() << error;
}

AdsHost::~AdsHost() {
    // The host must go first. Members are destroyed in reverse order, so without this lines_ and
    // mutex_ would be gone while the host, whose log sink uses both, still existed.
    host_.reset();
    // With an error code, a failed removal is ignored and does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

void AdsHost::frames(int n) {
    for (int k = 0; k < n; ++k)
        world().runFrame(1.0 / 60.0);
}

GoogleAdMobController& AdsHost::controller() {
    GoogleAdMobController* c = GoogleAdMobController::THIS.get();
    // The pointer is empty until a controller has started, so tests run at least one frame before
    // calling this.
    if (!c) throw std::runtime_error("no controller has started");
    return *c;
}

host::StandInAdNetwork& AdsHost::standIn() {
    host::StandInAdNetwork* n = world().ads().standIn();
    if (!n) throw std::runtime_error("the network is not the stand-in");
    return *n;
}

std::vector<std::string> AdsHost::lines() const {
    const std::lock_guard lock(mutex_);
    return lines_;
}

int AdsHost::countLines(const std::string& line) const {
    const std::lock_guard lock(mutex_);
    return int(std::count(lines_.begin(), lines_.end(), line));
}

void AdsHost::clearLines() {
    const std::lock_guard lock(mutex_);
    lines_.clear();
}

} // namespace ads_test
