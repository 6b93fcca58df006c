/*
 * Turns the text of a saved settings record into sentences for the user. Both descriptions and
 * bandSizes go through readFields, so a record that cannot be read gives an empty string or false,
 * never a guess. whatItDraws asks whyNoBands first and describes the band only when there is one;
 * the boost is told either way.
 */
#include "settings_description.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

struct Fields {
  long long stepSize = 0, softenMode = 0, thickness = 0;
  double darkFactor = 0, boostFactor = 0;
};

// The five fields of the saved text; false when it does not hold them.
bool readFields(const SceneRecord::Bytes& saved, Fields& fields) {
  std::istringstream text(SceneRecord(saved).text());
  std::string dark, boost;
  // A missing field, or a whole number too large for long long, fails the read. The two factors
  // are taken as words here and converted below.
  if (!(text >> fields.stepSize >> fields.softenMode >> fields.thickness >> dark >> boost)) return false;
  // strtod, since a stream refuses an infinity written as 1e+999.
  fields.darkFactor = std::strtod(dark.c_str(), nullptr);
  fields.boostFactor = std::strtod(boost.c_str(), nullptr);
  return true;
}

// A factor of 0.25 gives "25 %".
std::string percent(double factor) {
  char text[32];
  std::snprintf(text, sizeof text, "%g %%", factor * 100.0);
  return text;
}

std::string rows(long long count) { return std::to_string(count) + (count == 1 ? " row" : " rows"); }

}  // namespace

std::string whyNoBands(const SceneRecord::Bytes& saved) {
  Fields fields;
  if (!readFields(saved, fields)) return {};
  std::string why;
  if (fields.stepSize < 1)
    why = "the line steps are " + std::to_string(fields.stepSize) + " (a band needs steps of 1 or more)";
  // Both reasons can hold at once: steps 0 and thickness 0 are joined by "and" in one sentence.
  if (fields.thickness < 1) {
    if (!why.empty()) why += " and ";
    why += "the line thickness is " + std::to_string(fields.thickness) + " (a band needs at least 1 row)";
  }
  return why;
}

bool bandSizes(const SceneRecord::Bytes& saved, int64_t& steps, int64_t& thickness) {
  Fields fields;
  if (!readFields(saved, fields)) return false;
  steps = fields.stepSize;
  thickness = fields.thickness;
  return true;
}

std::string whatItDraws(const SceneRecord::Bytes& saved) {
  Fields fields;
  if (!readFields(saved, fields)) return {};
  std::string said;
  if (const std::string why = whyNoBands(saved); !why.empty()) {
    said = "no bands: " + why;
  } else {
    said = "a band of " + rows(fields.thickness) + " every " + rows(fields.stepSize);
    // Bands at least as thick as their spacing leave no gap: 4 rows every 4 rows covers
    // everything.
    if (fields.thickness >= fields.stepSize) said += " (every row in a band)";
    const double dark = fields.darkFactor;
    // A NaN factor fails both comparisons and is told as darkened to 0 %.
    said += dark == 1.0 ? ", at its own brightness" : dark > 1.0 ? ", brightened to " + percent(dark)
                                                                 : ", darkened to " + percent(std::isnan(dark) ? 0 : dark);
    switch (fields.softenMode) {
      case 1: said += ", softened above"; break;
      case 2: said += ", softened below"; break;
      case 3: said += ", softened above and below"; break;
      default: said += ", not softened"; break;
    }
  }
  const double boost = fields.boostFactor;
  // A boost of 0 or NaN passes neither test, so nothing is said of it.
  if (boost > 0) said += "; every value raised by " + percent(boost);
  if (boost < 0) said += "; every value lowered by " + percent(-boost);
  return said;
}
