#pragma once

#include "host/math/vector3.h"
#include "host/scene/ref.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace host {
class Component;
class WorldApi;
} // namespace host

namespace app {

/// What a headless round of play looks like to a person: the scenes it went through, the attacks the
/// player armed, the gravity, the structures that broke and into how many pieces, and a summary at the
/// end. It reads the world after each frame and the runner's events; it writes nothing of its own into
/// the event stream.
class Commentary {
  public:
    Commentary(const host::WorldApi& world, std::FILE* out) : world_(world), out_(out) {}

    /// After each frame the runner runs.
    void afterFrame();
    /// Every event of the runner (scene loads and quitting are told; the rest are counted).
    void event(const nlohmann::ordered_json& e);
    /// The last lines: what happened in all.
    void summary();

  private:
    void say(const std::string& line) const;
    void followAttack();
    void followGravity();
    void followBreaks();

    const host::WorldApi& world_;
    std::FILE* out_;
    std::string armed_ = "nothing";
    std::vector<std::string> attacksArmed_;
    host::Vector3 gravity_{0, -25, 0};
    bool gravityKnown_ = false;
    std::set<unsigned long long> broken_; // the structures seen broken, by handle
    std::vector<std::string> brokenNames_;
    int pieces_ = 0;
    int sounds_ = 0;
    int advertisements_ = 0;
};

} // namespace app
