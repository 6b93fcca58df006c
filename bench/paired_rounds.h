// Two things timed in turns on a shared, noisy machine: one round runs
// both, the order alternating from round to round (A B, B A, ...), and
// yields the ratio of their times. A busy spell slows both halves of a
// round alike, so the median of the ratios holds where separate minimums
// of each would not.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

struct RatioSpread {
  double median = 0;
  double low = 0;   // the smallest round's ratio
  double high = 0;  // the largest
  double medianSecondsA = 0, medianSecondsB = 0;
};

inline double medianOf(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The ratio time(a) / time(b) over rounds paired runs.
template <class A, class B>
RatioSpread pairedRatio(int rounds, A&& a, B&& b) {
  using Clock = std::chrono::steady_clock;
  const auto timed = [](auto& run) {
    const Clock::time_point start = Clock::now();
    run();
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  std::vector<double> ratios, secondsA, secondsB;
  for (int round = 0; round < rounds; ++round) {
    double ta = 0, tb = 0;
    if (round % 2 == 0) {
      ta = timed(a);
      tb = timed(b);
    } else {
      tb = timed(b);
      ta = timed(a);
    }
    ratios.push_back(ta / tb);
    secondsA.push_back(ta);
    secondsB.push_back(tb);
  }
  RatioSpread spread;
  spread.median = medianOf(ratios);
  spread.low = *std::min_element(ratios.begin(), ratios.end());
  spread.high = *std::max_element(ratios.begin(), ratios.end());
  spread.medianSecondsA = medianOf(secondsA);
  spread.medianSecondsB = medianOf(secondsB);
  return spread;
}
