/*
 * Holds the fixed table of workloads, finds a row by its name and turns a run's figures into text.
 * A row with run hands back a Result, which the caller prints through line(); a row with
 * runWithArguments does its own printing and returns an exit code.
 */
#include "workloads.h"

#include "physics_workloads.h"

#include <array>
#include <cstdio>

namespace bench {

namespace {
// Each row sets one of the two function pointers. Rows that take arguments need the explicit
// nullptr for run, and the others leave runWithArguments null, which is how main tells them apart.
constexpr std::array kWorkloads{
    Workload{"B", "10,000 objects move toward their targets for 300 frames", runFollowTargets},
    Workload{"C", "100,000 routines started in one frame wait up to 2 s of game time", runTimedRoutines},
    Workload{"F", "10,000 static colliders in one spot and spread out: first step, moving and destroying all",
             runCoincidentColliders},
    Workload{"A", "A N [--raw]: a pile of N boxes falls on the ground for 200 physics steps", nullptr,
             runWorkloadA},
    Workload{"D", "D [--raw]: 20 frames of 1,000 ray casts into a settled pile of 2,000 boxes", nullptr,
             runWorkloadD},
    Workload{"E",
             "E [jail|classroom|spacestation]: the Gameplay scene, every structure broken at once, 5 s timed",
             nullptr, runWorkloadE},
    Workload{
        "H",
        "H [jail|classroom|spacestation] [LAYERS]: every structure of the three environments in one room, "
        "each broken LAYERS times over (default 3), at once; 10 s timed",
        nullptr, runWorkloadH},
    Workload{"G", "G [N]: the pile of A (2,000 boxes) with 50 contact listeners and a trigger volume",
             nullptr, runWorkloadG},
    Workload{"I",
             "I [N] [SPREAD]: N explosions (default 1,000) copied at one spot (or over a cube SPREAD m "
             "wide), then 1 s "
             "of frames; time and peak memory",
             nullptr, runWorkloadI},
};
} // namespace

std::span<const Workload> workloads() {
    return kWorkloads;
}

// The match is exact and case-sensitive, so "b" finds nothing. The pointer refers to the static
// table and is never freed.
const Workload* findWorkload(std::string_view name) {
    for (const Workload& w : kWorkloads)
        if (w.name == name) return &w;
    return nullptr;
}

Result& Result::add(std::string_view key, double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    fields_.emplace_back(std::string(key), text);
    return *this;
}

// Without a decimals argument a double lands here and loses its fraction: 2.7 is stored as "2".
Result& Result::add(std::string_view key, long long value) {
    fields_.emplace_back(std::string(key), std::to_string(value));
    return *this;
}

// Nothing is escaped, so a space in a key or value would split the field.
std::string Result::line(std::string_view bench) const {
    std::string text = "RESULT bench=" + std::string(bench);
    for (const auto& [key, value] : fields_)
        text += " " + key + "=" + value;
    return text;
}

} // namespace bench
