/*
 * Reads the leading numbers of the record's text and gives a reason for each of step size and
 * thickness below 1.
 */
#include "bandless_settings.h"

#include <sstream>

std::string whyNoBands(const SceneRecord::Bytes& saved) {
  std::istringstream text(SceneRecord(saved).text());
  long long stepSize = 0, softenMode = 0, thickness = 0;
  // The soften mode is read only to reach the thickness behind it.
  if (!(text >> stepSize >> softenMode >> thickness)) return std::string();
  std::string why;
  if (stepSize < 1) why = "the line steps are " + std::to_string(stepSize) + " (a band needs steps of 1 or more)";
  if (thickness < 1) {
    if (!why.empty()) why += " and ";
    why += "the line thickness is " + std::to_string(thickness) + " (a band needs at least 1 row)";
  }
  return why;
}
