/*
 * Passes benchmark results on to another reporter while keeping one pair of CPU and wall times per
 * benchmark, then prints ratios and shares computed from them. ReportRuns fills the table as
 * results arrive, and Finalize reads it once the display has finished. A comparison with a missing
 * time, or with a divisor that is not positive, is left out.
 */
#include "bench/RatioReporter.h"

#include <cstdio>
#include <ostream>
#include <utility>

namespace wrenlight::bench {

RatioReporter::RatioReporter(benchmark::BenchmarkReporter& display, std::vector<Ratio> ratios,
                             std::vector<Share> shares)
    : display_(display), ratios_(std::move(ratios)), shares_(std::move(shares)) {}

bool RatioReporter::ReportContext(const Context& context) {
  // The display's answer is handed back because the library runs no benchmarks when it is false.
  return display_.ReportContext(context);
}

void RatioReporter::ReportRuns(const std::vector<Run>& reports) {
  display_.ReportRuns(reports);
  for (const Run& run : reports) {
    if (run.error_occurred) {
      continue;
    }
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    // Means, deviations and other aggregates are skipped; only single runs and medians are kept.
    if (run.run_type == Run::RT_Aggregate && !median) {
      continue;
    }
    // The key is the function name and its arguments, such as "listReload/1000". Suffixes like
    // "/iterations:3" are dropped, so the names in ratios and shares must be written without them.
    std::string name = run.run_name.function_name;
    if (!run.run_name.args.empty()) {
      name += "/" + run.run_name.args;
    }
    Times& times = times_[name];
    // A median replaces single runs and is not replaced by one; among single runs the last stays.
    if (times.median && !median) {
      continue;
    }
    // Adjusted times are in the run's own unit, so dividing gives seconds: 2.5 ms / 1000 = 0.0025.
    // Benchmarks reported in different units can then be compared.
    const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
    times = {run.GetAdjustedCPUTime() / unit, run.GetAdjustedRealTime() / unit, median};
  }
}

const double* RatioReporter::seconds(const std::string& name, Clock clock) const {
  auto found = times_.find(name);
  if (found == times_.end()) {
    return nullptr;
  }
  return clock == Clock::Cpu ? &found->second.cpu : &found->second.wall;
}

void RatioReporter::Finalize() {
  display_.Finalize();
  // Keep machine-readable output clean: the comparison then goes to the error stream.
  std::ostream& out = dynamic_cast<benchmark::ConsoleReporter*>(&display_) != nullptr
                          ? display_.GetOutputStream()
                          : display_.GetErrorStream();
  bool headed = false;
  // Writes the heading before the first line that is printed, so without a usable comparison there
  // is no heading either.
  const auto head = [&] {
    if (!headed) {
      out << "\nComparisons (medians when repeated)\n";
      headed = true;
    }
  };
  char line[256];
  for (const Ratio& ratio : ratios_) {
    const double* top = seconds(ratio.numerator, ratio.clock);
    const double* bottom = seconds(ratio.denominator, ratio.clock);
    if (top == nullptr || bottom == nullptr || *bottom <= 0) {
      continue;
    }
    head();
    // With 0.2 s over 0.01 s and per = 10, the value is 2. The goal is held against this per-item
    // value, and a goal of 0 prints no verdict.
    const double value = *top / *bottom / ratio.per;
    std::string verdict;
    if (ratio.goal > 0) {
      std::snprintf(line, sizeof line, "  (goal <= %gx: %s)", ratio.goal,
                    value <= ratio.goal ? "met" : "MISSED");
      verdict = line;
    }
    std::string per;
    if (ratio.per != 1) {
      std::snprintf(line, sizeof line, " per item (÷ %g)", ratio.per);
      per = line;
    }
    std::snprintf(line, sizeof line, "  %-26s / %-26s %-4s %7.2fx%s%s\n", ratio.numerator.c_str(),
                  ratio.denominator.c_str(), ratio.clock == Clock::Cpu ? "cpu" : "wall", value,
                  per.c_str(), verdict.c_str());
    out << line;
  }
  for (const Share& share : shares_) {
    const double* whole = seconds(share.whole, Clock::Wall);
    const double* without = seconds(share.without, Clock::Wall);
    if (whole == nullptr || without == nullptr || *whole <= 0) {
      continue;
    }
    head();
    // The part of the whole's time that goes away in the other run: 0.010 s against 0.004 s gives
    // 60.0%. It is negative when the run without it took longer.
    std::snprintf(line, sizeof line, "  %-60s %6.1f%%\n", share.label.c_str(),
                  100.0 * (*whole - *without) / *whole);
    out << line;
  }
  out.flush();
}

}  // namespace wrenlight::bench
