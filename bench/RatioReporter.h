#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace wrenlight::bench {

// Passes every run on to the usual reporter and, at the end, prints how benchmarks of the
// same run compare, so that a goal such as "decoding costs at most twice a raw parse" can
// be read off one run on one machine instead of being worked out by hand.
class RatioReporter final : public benchmark::BenchmarkReporter {
 public:
  // CPU time for work that only computes: on a shared machine it leaves out the moments
  // the process was not running. Wall time for anything that waits for the disk.
  enum class Clock { Cpu, Wall };

  struct Ratio {
    std::string numerator;    // a run name, e.g. "Decode/10000"
    std::string denominator;  // a run name
    Clock clock = Clock::Cpu;
    double goal = 0;  // the largest acceptable ratio; 0 when there is none
    // The ratio is divided by this first: the ratio of the sizes the two runs work on, to
    // compare their costs per item.
    double per = 1;
  };
  // How much of `whole` is gone when it runs as `without` instead, in wall time.
  struct Share {
    std::string label;
    std::string whole;
    std::string without;
  };

  RatioReporter(benchmark::BenchmarkReporter& display, std::vector<Ratio> ratios,
                std::vector<Share> shares);

  bool ReportContext(const Context& context) override;
  void ReportRuns(const std::vector<Run>& reports) override;
  void Finalize() override;

 private:
  struct Times {
    double cpu = 0;  // seconds per iteration
    double wall = 0;
    bool median = false;
  };
  const double* seconds(const std::string& name, Clock clock) const;

  benchmark::BenchmarkReporter& display_;
  std::vector<Ratio> ratios_;
  std::vector<Share> shares_;
  // By "name/argument"; the median when repeated.
  std::map<std::string, Times> times_;
};

}  // namespace wrenlight::bench
