// sandbox-bench: runs named workloads through the real scene host and prints one RESULT line per run.
//
//   sandbox-bench [--runs N] NAME...         run each named workload N times (default 1)
//   sandbox-bench [--runs N] A N [--raw]     a workload that takes arguments: the rest of the line is its
//   sandbox-bench --list                     name and describe every workload

#include "workloads.h"

#include <charconv>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace {

void printUsage(std::FILE* to) {
    std::fputs("usage: sandbox-bench [--runs N] NAME...\n       sandbox-bench --list\nworkloads:\n", to);
    for (const bench::Workload& w : bench::workloads())
        std::fprintf(to, "  %.*s  %.*s\n", int(w.name.size()), w.name.data(), int(w.summary.size()),
                     w.summary.data());
}

bool parseCount(std::string_view text, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out > 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    std::vector<const bench::Workload*> chosen;
    int runs = 1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--list" || args[i] == "--help" || args[i] == "-h") {
            printUsage(stdout);
            return 0;
        }
        if (args[i] == "--runs") {
            if (i + 1 == args.size() || !parseCount(args[i + 1], runs)) {
                std::fputs("sandbox-bench: --runs takes a positive count\n", stderr);
                return 2;
            }
            ++i;
            continue;
        }
        const bench::Workload* w = bench::findWorkload(args[i]);
        if (!w) {
            std::fprintf(stderr, "sandbox-bench: no workload '%.*s'\n", int(args[i].size()), args[i].data());
            printUsage(stderr);
            return 2;
        }
        if (w->runWithArguments) {
            const std::vector<std::string> rest(args.begin() + std::ptrdiff_t(i) + 1, args.end());
            for (int run = 0; run < runs; ++run)
                if (int code = w->runWithArguments(rest); code != 0) return code;
            return 0;
        }
        chosen.push_back(w);
    }
    if (chosen.empty()) {
        printUsage(stderr);
        return 2;
    }
    try {
        for (const bench::Workload* w : chosen)
            for (int run = 0; run < runs; ++run) {
                const std::string line = w->run().line(w->name);
                std::puts(line.c_str());
                std::fflush(stdout);
            }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sandbox-bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
