// SPDX-License-Identifier: MIT
// The console reporter that also keeps each benchmark's adjusted real time
// by name, so that main() can print ratios of runs measured in one process.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace zuru_bench {

class TimesReporter : public benchmark::ConsoleReporter {
public:
  explicit TimesReporter(std::map<std::string, double> &times) : times_(times) {}
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }

private:
  std::map<std::string, double> &times_;
};

} // namespace zuru_bench
