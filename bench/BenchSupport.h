// What the benchmarks that check a ratio share: the fastest of the repetitions as a statistic, and a
// reporter that keeps it per benchmark for the check after the run.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

// The fastest of the repetitions: what the code costs, with the least of a busy machine in it.
inline double Fastest(const std::vector<double>& Times) { return *std::min_element(Times.begin(), Times.end()); }

// Keeps the "min" aggregate of every benchmark, by "name/args", while the console shows them as usual.
class TFastestReporter : public benchmark::ConsoleReporter {
 public:
  // Which time counts: Run::GetAdjustedCPUTime or Run::GetAdjustedRealTime.
  using TTimeOf = double (Run::*)() const;
  explicit TFastestReporter(TTimeOf TimeOf) : FTimeOf(TimeOf) {}

  void ReportRuns(const std::vector<Run>& Runs) override {
    for (const Run& Each : Runs)
      if (Each.run_type == Run::RT_Aggregate && Each.aggregate_name == "min")
        FFastest[Each.run_name.function_name + "/" + Each.run_name.args] = (Each.*FTimeOf)();
    ConsoleReporter::ReportRuns(Runs);
  }
  // 0 for a benchmark that did not run.
  double Fastest(const std::string& Name) const {
    const auto Found = FFastest.find(Name);
    return Found == FFastest.end() ? 0.0 : Found->second;
  }

 private:
  TTimeOf FTimeOf;
  std::map<std::string, double> FFastest;
};
