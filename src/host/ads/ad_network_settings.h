#pragma once

#include <cstdint>
#include <string>

namespace host {

/// How the advertising network stand-in behaves: whether requests fill, how long they take, whether the
/// next show fails, and what it reports for revenue and rewards.
struct AdNetworkSettings {
    bool fill = true;
    /// Seconds of the stand-in's clock between a load and its answer.
    double latencySeconds = 0.5;
    /// The next show fails (once); set by the session runner's `ads failshow`.
    bool failNextShow = false;
    /// Seconds a rewarded advertisement must be on screen before closing it grants the reward.
    double rewardSeconds = 5;
    std::string rewardType = "coins";
    double rewardAmount = 10;
    std::string paidCurrency = "USD";
    std::int64_t paidValue = 1000;
};

} // namespace host
