/*
 * Collects ns-per-pixel figures while the benchmarks run and turns them into ratios afterwards.
 * addRow and expect must come before the run, since ReportRuns looks up each finished repetition
 * by benchmark name and files its time under row, filter and round. Finalize and writeTable both
 * compute the paired ratios from those stored figures, the first with verdicts for the terminal,
 * the second as bare numbers.
 */
#include "ratio_report.h"

#include <algorithm>
#include <cstdio>

namespace {

// The two floor ratios are upper bounds for module/floor; kLiteralRatio is a lower bound for
// literal/module.
constexpr double kDefaultFloorRatio = 1.15;
constexpr double kFloorRatio = 1.3;
constexpr double kLiteralRatio = 1.8;

// The adjusted time is per iteration and in the run's own unit, so dividing by the multiplier
// brings it back to seconds: 2 ms / 1e3 * 1e9 = 2,000,000 ns.
double nanoseconds(const benchmark::BenchmarkReporter::Run& run) {
  return run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
}

const char* verdict(bool measured, bool met) { return !measured ? "" : met ? "ok" : "MISSED"; }

}  // namespace

// rows_ and figures_ grow together, so the returned index is valid in both; expect takes it and
// ReportRuns uses it unchecked.
size_t RatioReport::addRow(Row row) {
  rows_.push_back(std::move(row));
  figures_.emplace_back();
  return rows_.size() - 1;
}

void RatioReport::expect(const std::string& name, size_t row, Filter filter, double pixels) {
  expected_[name] = {row, filter, pixels};
}

void RatioReport::ReportRuns(const std::vector<Run>& runs) {
  std::vector<Run> shown;
  for (const Run& run : runs) {
    if (run.error_occurred) continue;
    if (run.run_type == Run::RT_Aggregate) {
      if (run.aggregate_name == "median") shown.push_back(run);
      continue;
    }
    // A single repetition has no median aggregate, so the run itself is shown; with more, the
    // median above stands for them.
    if (run.repetitions <= 1) shown.push_back(run);
    const auto found = expected_.find(run.run_name.function_name);
    if (found == expected_.end()) continue;
    const Expected& e = found->second;
    // Keyed by round, so the order in which results arrive does not matter. On 3840x2160,
    // 8,294,400 pixels, 16.5888 ms becomes 2 ns per pixel.
    figures_[e.row].nsPerPixel[static_cast<int>(e.filter)][run.repetition_index] = nanoseconds(run) / e.pixels;
  }
  if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
}

namespace {

struct Spread {
  double median = 0, low = 0, high = 0;
};

// Takes a copy because it sorts. An even count gives the mean of the middle two: 1, 2, 3, 10
// yields 2.5.
double medianOf(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double medianOf(const std::map<int64_t, double>& byRound) {
  std::vector<double> values;
  for (const auto& entry : byRound) values.push_back(entry.second);
  return medianOf(values);
}

// The ratio a / b of each round both ran in.
Spread pairedRatio(const std::map<int64_t, double>& a, const std::map<int64_t, double>& b) {
  std::vector<double> ratios;
  for (const auto& [round, value] : a) {
    const auto other = b.find(round);
    // A round that lacks either filter, or has a zero time, is left out rather than divided.
    if (other != b.end() && value > 0 && other->second > 0) ratios.push_back(value / other->second);
  }
  Spread spread;
  // Ratios kept are positive, so a median of 0 can only mean that no round was paired; Finalize
  // tests for that.
  if (ratios.empty()) return spread;
  spread.median = medianOf(ratios);
  spread.low = *std::min_element(ratios.begin(), ratios.end());
  spread.high = *std::max_element(ratios.begin(), ratios.end());
  return spread;
}

}  // namespace

void RatioReport::Finalize() {
  ConsoleReporter::Finalize();
  std::FILE* out = stdout;
  std::fflush(out);
  std::fprintf(out,
               "\nns per pixel (median repetition, CPU time) and the median of each round's ratio, with its spread\n");
  // literal/floor bounds literal/module from above: no module is faster
  // than the floor.
  std::fprintf(out, "%-10s %-14s %8s %8s %8s  %-30s %-24s %s\n", "frame", "settings", "floor", "module", "literal",
               "module/floor", "literal/module", "literal/floor");
  double worstFloor = 0, worstLiteral = 0;
  bool allMet = true;
  for (size_t i = 0; i < rows_.size(); ++i) {
    const Row& row = rows_[i];
    // The indexes follow the order of Filter: 0 floor, 1 module, 2 literal. Reordering the enum
    // would swap the ratios here and in writeTable.
    const auto& ns = figures_[i].nsPerPixel;
    // A row none of whose benchmarks ran, as when a command-line filter leaves them out, gets no
    // line.
    if (ns[0].empty() && ns[1].empty() && ns[2].empty()) continue;
    const Spread overFloor = pairedRatio(ns[1], ns[0]);
    const Spread overModule = pairedRatio(ns[2], ns[1]);
    const Spread ceiling = pairedRatio(ns[2], ns[0]);
    const double floorTarget = row.isDefault && row.largestFrame ? kDefaultFloorRatio : kFloorRatio;
    const bool floorMet = overFloor.median <= floorTarget;
    const bool literalMet = overModule.median >= kLiteralRatio;
    if (overFloor.median > 0) {
      allMet = allMet && floorMet;
      worstFloor = std::max(worstFloor, overFloor.median);
    }
    // An unpaired median of 0 would fail literalMet, so only measured ratios count towards the
    // targets.
    if (overModule.median > 0) {
      allMet = allMet && literalMet;
      // Here 0 means no ratio yet: the first is taken as it is, then the smallest wins, so 2.4
      // followed by 2.1 leaves 2.1.
      worstLiteral = worstLiteral == 0 ? overModule.median : std::min(worstLiteral, overModule.median);
    }
    char floorText[64], literalText[64], ceilingText[32];
    std::snprintf(floorText, sizeof floorText, "%.3f (%.3f-%.3f) <= %.2f %s", overFloor.median, overFloor.low,
                  overFloor.high, floorTarget, verdict(overFloor.median > 0, floorMet));
    std::snprintf(literalText, sizeof literalText, "%.2f (%.2f-%.2f) %s", overModule.median, overModule.low,
                  overModule.high, verdict(overModule.median > 0, literalMet));
    std::snprintf(ceilingText, sizeof ceilingText, "%.2f", ceiling.median);
    std::fprintf(out, "%-10s %-14s %8.3f %8.3f %8.3f  %-30s %-24s %-13s%s\n", row.frame.c_str(), row.settings.c_str(),
                 medianOf(ns[0]), medianOf(ns[1]), medianOf(ns[2]), overFloor.median > 0 ? floorText : "-",
                 overModule.median > 0 ? literalText : "-", ceiling.median > 0 ? ceilingText : "-",
                 row.isDefault ? " (defaults)" : "");
  }
  std::fprintf(out, "worst module/floor %.3f, worst literal/module %.2f: %s\n", worstFloor, worstLiteral,
               allMet ? "all targets met" : "a target is missed");
  std::fflush(out);
}

bool RatioReport::writeTable(const std::string& path) const {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return false;
  // The paired ratios too, so that a summary of the run reads them from here.
  std::fprintf(file,
               "frame\tsettings\tfloor_ns\tmodule_ns\tliteral_ns\tmodule_floor\tmodule_floor_low\tmodule_floor_high"
               "\tliteral_module\tliteral_module_low\tliteral_module_high\tliteral_floor\tdefaults\n");
  for (size_t i = 0; i < rows_.size(); ++i) {
    const auto& ns = figures_[i].nsPerPixel;
    const Spread overFloor = pairedRatio(ns[1], ns[0]);
    const Spread overModule = pairedRatio(ns[2], ns[1]);
    const Spread ceiling = pairedRatio(ns[2], ns[0]);
    // Unlike the console table, every row is written, and a ratio that could not be paired appears
    // as 0.
    std::fprintf(file, "%s\t%s\t%.4f\t%.4f\t%.4f\t%.4f\t%.4f\t%.4f\t%.4f\t%.4f\t%.4f\t%.4f\t%d\n",
                 rows_[i].frame.c_str(), rows_[i].settings.c_str(), medianOf(ns[0]), medianOf(ns[1]), medianOf(ns[2]),
                 overFloor.median, overFloor.low, overFloor.high, overModule.median, overModule.low, overModule.high,
                 ceiling.median, rows_[i].isDefault ? 1 : 0);
  }
  // fclose writes out what is still buffered, so a failure at that point also returns false.
  return std::fclose(file) == 0;
}
