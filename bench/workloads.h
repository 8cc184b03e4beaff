#pragma once

// The workloads of sandbox-bench. Each is a function in its own file under workloads/ that builds a
// fresh host, runs its scene and returns its figures. To add one: write workloads/NAME.cpp, declare its
// function below and add a row to the table in workloads.cpp.

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bench {

/// The figures of one run, printed in the order they were added: "RESULT bench=NAME key=value ...".
class Result {
  public:
    Result& add(std::string_view key, double value, int decimals);
    Result& add(std::string_view key, long long value);
    [[nodiscard]] std::string line(std::string_view bench) const;

  private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

using WorkloadFunction = Result (*)();
/// A workload that takes the rest of the command line and prints its own RESULT line; returns the exit code.
using WorkloadWithArguments = int (*)(const std::vector<std::string>& args);

struct Workload {
    std::string_view name;
    std::string_view summary;
    WorkloadFunction run = nullptr;
    WorkloadWithArguments runWithArguments = nullptr;
};

/// Every workload, by name.
[[nodiscard]] std::span<const Workload> workloads();
[[nodiscard]] const Workload* findWorkload(std::string_view name);

// The workloads (one file each under workloads/).
[[nodiscard]] Result runFollowTargets(); // B
[[nodiscard]] Result runTimedRoutines(); // C
/// E: arguments as the table says; prints its own RESULT line.
int runWorkloadE(const std::vector<std::string>& args);
/// H: arguments as the table says; prints its own RESULT line.
int runWorkloadH(const std::vector<std::string>& args);
[[nodiscard]] Result runCoincidentColliders(); // F
/// I [N]: N explosions copied at one spot; prints its own RESULT line.
int runWorkloadI(const std::vector<std::string>& args);

} // namespace bench
