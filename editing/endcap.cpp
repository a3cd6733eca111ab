#include <cmath>
#include <string>

#include "common/numtext.h"
#include "editing/tielines.h"
#include "kit/dialog.h"
#include "kit/events.h"
#include "kit/msgbox.h"
#include "kit/window.h"

namespace editing {
namespace {

constexpr int kOk = 1, kCancel = 2, kHelp = 1014;
constexpr int kDistanceField = 1016, kPercentField = 1018;
constexpr int kBehind = 2000, kFront = 2001, kNone = 2002;

void putDistance(float d) { kit::putReal(kDistanceField, d, common::rfmt(d).trimmed()); }

}  // namespace

bool EndCapDialog(float& capDistance, int& capPercent) {
  // The dialog works on copies: only an accepted dialog changes the caller's values.
  const int side = capDistance < 0 ? kBehind : capDistance == 0 ? kNone : kFront;
  int percent = capPercent > 100 ? 100 : capPercent;
  if (percent < 2) percent = 1;
  float distance = std::fabs(capDistance);
  if (!kit::loadDialog(kEndCapDialog)) return false;
  putDistance(distance);
  kit::putInt(kPercentField, percent);
  kit::putRadio(side);
  const bool fieldEvents = kit::eventDelivery(kit::FieldChanged);
  const bool frameEvents = kit::eventDelivery(kit::FramePress);
  kit::setEventDelivery(kit::FieldChanged, true);
  kit::setEventDelivery(kit::FramePress, true);
  kit::showDialog(kit::ShowSemiModeless, kit::windowInfo(kit::InfoLeft) + 100, kit::windowInfo(kit::InfoTop) + 100);

  bool accepted = false;
  for (bool done = false; !done;) {
    kit::Event e;
    kit::waitEvent(e);
    switch (e.kind) {
      case kit::PushButton:
        if (e.dialog != kEndCapDialog) break;
        if (e.value1 == kOk || e.value1 == kCancel || e.value1 == kit::CloseBoxButton) {
          accepted = e.value1 == kOk;
          done = true;
        } else if (e.value1 == kHelp) {
          kit::messageBox(kit::BoxOk, kit::IconInformation,
                          "Select Direction to Extend Cap, Distance to Extend, and Shrink Factor", "Braxenhold Help",
                          kit::AnswerOk);
          kit::selectDialog(kEndCapDialog);
          kit::setFocus(e.value2 != 0 ? e.value2 : kDistanceField);
        }
        break;
      case kit::Resize:
      case kit::CloseRequest:
        accepted = true;
        done = true;
        break;
      case kit::FieldChanged: {
        if (e.dialog != kEndCapDialog || e.value1 == e.value2) break;
        // A value that is not a number or lies outside the field's range is not taken: the
        // field shows the value in use again.
        if (e.value1 == kDistanceField) {
          double d = 0;
          if (kit::getReal(kDistanceField, d)) distance = float(d);
          else putDistance(distance);
        } else if (e.value1 == kPercentField) {
          int p = 0;
          if (kit::getInt(kPercentField, p)) percent = p;
          else kit::putInt(kPercentField, percent);
        }
        break;
      }
      default:
        break;
    }
  }
  if (accepted) {
    const int chosen = kBehind - 1 + kit::getRadio(kBehind);
    if (chosen == kBehind) distance = -distance;
    else if (chosen == kNone) distance = 0;
    capDistance = distance;
    capPercent = percent;
  }
  kit::hideDialog(kEndCapDialog);
  kit::unloadDialog(kEndCapDialog);
  kit::setEventDelivery(kit::FieldChanged, fieldEvents);
  kit::setEventDelivery(kit::FramePress, frameEvents);
  return accepted;
}

}  // namespace editing
