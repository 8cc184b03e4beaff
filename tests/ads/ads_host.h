#pragma once

// A whole application host on the advertising scenario's data folder, for tests that reach into the
// controller and the network from C++: frames, the controller, the stand-in and every log line.

#include "in_process_host.h"

#include "consent_ads/google_admob_controller.h"
#include "host/ads/ad_service.h"
#include "host/ads/stand_in_network.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ads_test {

class AdsHost {
  public:
    using NetworkFactory = std::function<std::unique_ptr<host::AdNetwork>(host::World&)>;
    /// `network`: makes the network, installed before the scene starts; empty keeps the stand-in.
    explicit AdsHost(const NetworkFactory& network = {});

    void frames(int n) { host_.frames(n); }
    [[nodiscard]] host::World& world() { return host_.world(); }
    [[nodiscard]] GoogleAdMobController& controller();
    [[nodiscard]] host::StandInAdNetwork& standIn();
    /// Every log line so far; safe while other threads write.
    [[nodiscard]] std::vector<std::string> lines() const { return host_.lines(); }
    [[nodiscard]] int countLines(const std::string& line) const { return host_.countLines(line); }
    void clearLines() { host_.clearLines(); }

  private:
    test_support::InProcessHost host_;
};

} // namespace ads_test
