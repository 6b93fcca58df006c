#include "ratio_report.h"

#include <cstdio>

namespace {

constexpr double kDefaultFloorRatio = 1.15;
constexpr double kFloorRatio = 1.3;
constexpr double kLiteralRatio = 1.8;

double nanoseconds(const benchmark::BenchmarkReporter::Run& run) {
  return run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
}

double ratio(double a, double b) { return a > 0 && b > 0 ? a / b : 0; }

const char* verdict(bool measured, bool met) { return !measured ? "" : met ? "ok" : "MISSED"; }

}  // namespace

size_t RatioReport::addRow(Row row) {
  rows_.push_back(std::move(row));
  figures_.emplace_back();
  return rows_.size() - 1;
}

void RatioReport::expect(const std::string& name, size_t row, Filter filter, double pixels) {
  expected_[name] = {row, filter, pixels};
}

void RatioReport::ReportRuns(const std::vector<Run>& runs) {
  // The fastest repetition is the one least disturbed by the machine's
  // other work; the console shows that one alone.
  std::vector<Run> shown;
  for (const Run& run : runs) {
    const bool fastest = run.run_type == Run::RT_Aggregate ? run.aggregate_name == "min" : run.repetitions <= 1;
    if (!fastest || run.error_occurred) continue;
    shown.push_back(run);
    const auto found = expected_.find(run.run_name.function_name);
    if (found == expected_.end()) continue;
    const Expected& e = found->second;
    figures_[e.row].nsPerPixel[static_cast<int>(e.filter)] = nanoseconds(run) / e.pixels;
  }
  if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
}

void RatioReport::Finalize() {
  ConsoleReporter::Finalize();
  std::FILE* out = stdout;
  std::fflush(out);
  std::fprintf(out, "\nns per pixel (fastest repetition, CPU time) and ratios\n");
  // literal/floor bounds literal/module from above: no module is faster
  // than the floor.
  std::fprintf(out, "%-10s %-14s %8s %8s %8s  %-20s %-16s %s\n", "frame", "settings", "floor", "module", "literal",
               "module/floor", "literal/module", "literal/floor");
  double worstFloor = 0, worstLiteral = 0;
  bool allMet = true;
  for (size_t i = 0; i < rows_.size(); ++i) {
    const Row& row = rows_[i];
    const double* ns = figures_[i].nsPerPixel;
    if (ns[0] == 0 && ns[1] == 0 && ns[2] == 0) continue;
    const double overFloor = ratio(ns[1], ns[0]);
    const double overModule = ratio(ns[2], ns[1]);
    const double floorTarget = row.isDefault && row.largestFrame ? kDefaultFloorRatio : kFloorRatio;
    const bool floorMet = overFloor <= floorTarget;
    const bool literalMet = overModule >= kLiteralRatio;
    if (overFloor > 0) {
      allMet = allMet && floorMet;
      worstFloor = overFloor > worstFloor ? overFloor : worstFloor;
    }
    if (overModule > 0) {
      allMet = allMet && literalMet;
      worstLiteral = worstLiteral == 0 || overModule < worstLiteral ? overModule : worstLiteral;
    }
    char floorText[32], literalText[32];
    std::snprintf(floorText, sizeof floorText, "%.3f <= %.2f %s", overFloor, floorTarget,
                  verdict(overFloor > 0, floorMet));
    std::snprintf(literalText, sizeof literalText, "%.2f %s", overModule, verdict(overModule > 0, literalMet));
    const double ceiling = ratio(ns[2], ns[0]);
    char ceilingText[16];
    std::snprintf(ceilingText, sizeof ceilingText, "%.2f", ceiling);
    std::fprintf(out, "%-10s %-14s %8.3f %8.3f %8.3f  %-20s %-16s %-13s%s\n", row.frame.c_str(), row.settings.c_str(),
                 ns[0], ns[1], ns[2], overFloor > 0 ? floorText : "-", overModule > 0 ? literalText : "-",
                 ceiling > 0 ? ceilingText : "-", row.isDefault ? " (defaults)" : "");
  }
  std::fprintf(out, "worst module/floor %.3f, worst literal/module %.2f: %s\n", worstFloor, worstLiteral,
               allMet ? "all targets met" : "a target is missed");
  std::fflush(out);
}

bool RatioReport::writeTable(const std::string& path) const {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return false;
  std::fprintf(file, "frame\tsettings\tfloor_ns\tmodule_ns\tliteral_ns\n");
  for (size_t i = 0; i < rows_.size(); ++i) {
    const double* ns = figures_[i].nsPerPixel;
    std::fprintf(file, "%s\t%s\t%.4f\t%.4f\t%.4f\n", rows_[i].frame.c_str(), rows_[i].settings.c_str(), ns[0], ns[1],
                 ns[2]);
  }
  return std::fclose(file) == 0;
}
