#include "ads_host.h"

#include "host/scene/world.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace ads_test {

AdsHost::AdsHost(const NetworkFactory& network)
    : host_([&network](app::AppHost& app) {
          if (network) app.world().ads().setNetwork(network(app.world()));
      }) {
    if (!host_.start("tests/scenarios/ads/data", "Ads")) ADD_FAILURE() << host_.error();
}

GoogleAdMobController& AdsHost::controller() {
    GoogleAdMobController* c = GoogleAdMobController::THIS(world());
    if (!c) throw std::runtime_error("no controller has started");
    return *c;
}

host::StandInAdNetwork& AdsHost::standIn() {
    host::StandInAdNetwork* n = world().ads().standIn();
    if (!n) throw std::runtime_error("the network is not the stand-in");
    return *n;
}

} // namespace ads_test
