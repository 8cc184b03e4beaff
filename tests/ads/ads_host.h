#pragma once

// A whole application host on the advertising scenario's data folder, for tests that reach into the
// controller and the network from C++: frames, the controller, the stand-in and every log line.

#include "app/app_host.h"
#include "consent_ads/google_admob_controller.h"
#include "host/ads/ad_service.h"
#include "host/ads/stand_in_network.h"
#include "host/audio/recording_backend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ads_test {

class AdsHost {
  public:
    using NetworkFactory = std::function<std::unique_ptr<host::AdNetwork>(host::World&)>;
    /// `network`: makes the network, installed before the scene starts; empty keeps the stand-in.
    explicit AdsHost(const NetworkFactory& network = {});
    AdsHost(const AdsHost&) = delete;
    AdsHost& operator=(const AdsHost&) = delete;
    ~AdsHost();

    void frames(int n);
    [[nodiscard]] host::World& world() { return host_->world(); }
    [[nodiscard]] GoogleAdMobController& controller();
    [[nodiscard]] host::StandInAdNetwork& standIn();
    /// Every log line so far; safe while other threads write.
    [[nodiscard]] std::vector<std::string> lines() const;
    [[nodiscard]] int countLines(const std::string& line) const;
    void clearLines();

  private:
    std::filesystem::path dir_;
    host::RecordingAudioBackend audio_;
    std::unique_ptr<app::AppHost> host_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

} // namespace ads_test
