#pragma once

#include <string>
#include <vector>

namespace bench {

/// Workload A: a pile of N unit boxes dropped on a 200 × 200 ground under gravity (0, -25, 0), 200 frames of
/// one 1/50 s physics step each. Arguments: N (default 500) and `--raw` to build the same pile on plain
/// Bullet without the host. Prints one `RESULT bench=A ...` line (step_total_us, sleeping, mean_height);
/// returns 0, or 2 for bad arguments.
int runWorkloadA(const std::vector<std::string>& args);

/// Workload D: the pile of A with N = 2000 (or the given N) settled for 200 frames, then 20 frames of 1,000
/// ray casts each from (0, 30, 30) down across the pile. `--raw` as for A. Prints one `RESULT bench=D ...`
/// line (ns_per_ray_median over the frames, box_hits over all rays); returns 0, or 2 for bad arguments.
int runWorkloadD(const std::vector<std::string>& args);

/// Workload G: the pile of A with N = 2000 (or the given N), where every 40th box carries a component that
/// counts its contacts and a 4 m trigger volume in the pile's middle counts entries and exits. Prints one
/// `RESULT bench=G ...` line (step_total_us and what the listeners heard); returns 0, or 2 for bad arguments.
int runWorkloadG(const std::vector<std::string>& args);

} // namespace bench
