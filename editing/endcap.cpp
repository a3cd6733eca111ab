#include <cmath>
#include <string>

#include "common/numtext.h"
#include "editing/tielines.h"
#include "editor/smalldialog.h"
#include "kit/dialog.h"
#include "kit/window.h"

namespace editing {
namespace {

constexpr int kHelp = 1014;
constexpr int kDistanceField = 1016, kPercentField = 1018;
constexpr int kBehind = 2000, kFront = 2001, kNone = 2002;

void putDistance(float d) { kit::putReal(kDistanceField, d, common::rfmt(d).trimmed()); }

}  // namespace

bool EndCapDialog(float& capDistance, int& capPercent) {
  const int side = capDistance < 0 ? kBehind : capDistance == 0 ? kNone : kFront;
  int percent = capPercent > 100 ? 100 : capPercent;
  if (percent < 2) percent = 1;
  float distance = std::fabs(capDistance);
  if (!kit::loadDialog(kEndCapDialog)) return false;
  putDistance(distance);
  kit::putInt(kPercentField, percent);
  kit::putRadio(side);
  // A value that is not a number or lies outside the field's range is not taken; the field keeps
  // the user's text, and the kit refuses OK with a box that names it.
  // Cancel and the close box end the dialog as OK does: the cap takes the values that were read
  // when their fields were left, and the side chosen.
  editor::SmallDialogLoop(
      kEndCapDialog, kHelp, "Select Direction to Extend Cap, Distance to Extend, and Shrink Factor",
      [&distance, &percent](int field) {
        if (field == kDistanceField) {
          double d = 0;
          if (kit::getReal(kDistanceField, d)) distance = float(d);
        } else if (field == kPercentField) {
          int p = 0;
          if (kit::getInt(kPercentField, p)) percent = p;
        }
      });
  const int chosen = kBehind - 1 + kit::getRadio(kBehind);
  if (chosen == kBehind) distance = -distance;
  else if (chosen == kNone) distance = 0;
  capDistance = distance;
  capPercent = percent;
  kit::unloadDialog(kEndCapDialog);
  return true;
}

}  // namespace editing
