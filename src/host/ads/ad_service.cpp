#include "host/ads/ad_service.h"

#include "host/ads/stand_in_network.h"
#include "host/data/scene_manager.h"
#include "host/scene/world.h"

namespace host {

AdService::AdService(World& world) : world_(world) {}

AdService::~AdService() = default;

AdNetwork& AdService::network() {
    if (!network_) {
        auto standIn = std::make_unique<StandInAdNetwork>(world_.mainLoop());
        standIn_ = standIn.get();
        network_ = std::move(standIn);
    }
    return *network_;
}

StandInAdNetwork* AdService::standIn() {
    (void)network();
    return standIn_;
}

void AdService::setNetwork(std::unique_ptr<AdNetwork> network) {
    network_ = std::move(network);
    // The old pointer would refer to the network that the line above has just destroyed.
    standIn_ = nullptr;
}

const AdSettings& AdService::settings() {
    if (!settings_)
        settings_ = AdSettings::load(AdSettings::fileIn(world_.scenes().dataFolder()), world_.log());
    return *settings_;
}

void AdService::update(double now) {
    if (network_) network_->update(now);
}

void AdService::beforeFrame() {
    update(world_.time().unscaledTime());
}

void AdService::reportAppState(bool foreground) {
    if (network_) network_->reportAppState(foreground ? AppState::Foreground : AppState::Background);
}

} // namespace host
