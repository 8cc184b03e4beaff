#pragma once

#include <array>
#include <string_view>

namespace host {

/// The sounds built into the program, by clip name; the desktop build synthesises each of them.
inline constexpr std::array<std::string_view, 18> kBuiltinSounds = {
    "buildingSmash1", "buildingSmash2", "buildingSmash3", "rocketLaunch", "fireworks", "nuke",
    "ufoWarp",        "ufo",            "planeSimple",    "planeA10",     "alarm",     "antimatter",
    "blackHole",      "magnet",         "shotGun",        "pistol",       "click",     "laser"};

} // namespace host
