// The five panel values as the preview page sends them, in the panel's own
// units, checked before any of them reaches the module: a value that is not
// a number, or one the panel's field cannot hold (the ranges render and
// panel take), is refused with a message for the page.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <facts/module_facts.h>

// The names the page sends the panel's values under, one per control of
// the module's panel, in the panel's order.
struct PageControl {
  const char* key;
  PanelControlIndex control;
};
inline constexpr PageControl kPageControls[] = {{"thickness", kThicknessControl},
                                                {"steps", kStepsControl},
                                                {"soften", kSoftenControl},
                                                {"darkness", kDarknessControl},
                                                {"boost", kBoostControl}};

struct PageValues {
  int32_t thickness = 0;
  int32_t steps = 0;
  int32_t soften = 0;  // position in the choice list, 0 to 3
  double darkness = 0;  // percent
  double boost = 0;     // percent
};

inline constexpr size_t kLongestValueText = 32;

// field(name, text) says how many times a value was sent under name, and
// sets text to it when it was sent once. Returns the values, or nothing with
// refusal set to what the page shows.
using SentField = std::function<size_t(const char* name, std::string& text)>;
std::optional<PageValues> parsePageValues(const SentField& field, std::string& refusal);

// A frame index from the page; nothing when it is not one of count.
std::optional<size_t> parseFrameIndex(const std::string* text, size_t count);

// The frame pixels the page shows of a picture, columns left to right and
// rows top to bottom (ends excluded); the whole frame unless it asks for less.
struct FrameRegion {
  int64_t left = 0;
  int64_t top = 0;
  int64_t right = INT64_MAX;
  int64_t bottom = INT64_MAX;
};
// The four sides as the page sends them (each null when not sent): all or
// none; nothing when they are not whole numbers with a side at least one
// pixel long.
std::optional<FrameRegion> parseFrameRegion(const std::string* const (&sides)[4]);

// Which page sent a render, and its place among that page's renders. A
// request the page gave up on can reach the server after a later one; only
// the order the page sent them in says which is wanted, and a page's renders
// never replace another page's.
struct RenderOrder {
  std::string page;       // the page's own random name; empty from a page that sends none
  uint64_t sequence = 0;  // counts up from 1 on each page; 0 when not sent
};
// Both or neither; nothing when the name is not 1 to 64 letters, digits,
// '-' or '_', or the sequence not a whole number from 1.
std::optional<RenderOrder> parseRenderOrder(const std::string* page, const std::string* sequence);
