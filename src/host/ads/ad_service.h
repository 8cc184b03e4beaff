#pragma once

#include "host/ads/ad_network.h"
#include "host/ads/ad_settings.h"
#include "host/scene/frame_system.h"

#include <memory>
#include <optional>

namespace host {

class StandInAdNetwork;
class World;

/// The world's advertising: the network (the stand-in unless the platform installs its own) and the
/// game's ad settings. Both are made at first use, so a world without advertising starts no thread and
/// reads no file.
class AdService final : public FrameSystem {
  public:
    explicit AdService(World& world);
    ~AdService() override;
    AdService(const AdService&) = delete;
    AdService& operator=(const AdService&) = delete;

    [[nodiscard]] AdNetwork& network();
    /// The stand-in, made the network if none is yet; null when the platform installed another.
    [[nodiscard]] StandInAdNetwork* standIn();
    /// The stand-in if it is the network and has been made; never makes one.
    [[nodiscard]] StandInAdNetwork* madeStandIn() const { return standIn_; }
    /// Installs the platform's network; before the first use of network().
    void setNetwork(std::unique_ptr<AdNetwork> network);

    /// DATA/settings/ads.json, read at the first call.
    [[nodiscard]] const AdSettings& settings();

    // The frame's side.
    void update(double now);
    void reportAppState(bool foreground);
    void beforeFrame() override;
    void appStateReported(bool foreground) override { reportAppState(foreground); }

  private:
    World& world_;
    std::unique_ptr<AdNetwork> network_;
    StandInAdNetwork* standIn_ = nullptr;
    std::optional<AdSettings> settings_;
};

} // namespace host
