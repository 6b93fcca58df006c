// Console output of the renderer benchmark: one line per case (its median
// repetition), then ns per pixel of the three filters side by side with the
// ratios module / floor and literal / module, checked against the targets,
// and literal / floor, the most literal / module can be. Repetitions run in
// rounds, every case once a round in random order, so the three filters of
// a row are paired by round: each ratio is the median of the rounds'
// ratios, printed with their spread.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

enum class Filter { Floor, Module, Literal };

class RatioReport : public benchmark::ConsoleReporter {
 public:
  // One row of the final table: frame and settings labels.
  struct Row {
    std::string frame;
    std::string settings;
    bool isDefault;  // the default settings at the largest frame carry the tighter target
    bool largestFrame;
  };

  // The benchmark named name measures filter on row's frame of pixels.
  void expect(const std::string& name, size_t row, Filter filter, double pixels);
  size_t addRow(Row row);

  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

  // Writes the table as tab-separated values, ns per pixel and the paired
  // ratios of each case; false when the file fails.
  bool writeTable(const std::string& path) const;

 private:
  struct Expected {
    size_t row;
    Filter filter;
    double pixels;
  };
  struct Figures {
    std::map<int64_t, double> nsPerPixel[3];  // by Filter, then by round
  };

  std::map<std::string, Expected> expected_;
  std::vector<Row> rows_;
  std::vector<Figures> figures_;
};
