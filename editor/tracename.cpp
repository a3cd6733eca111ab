/*
 * Keeps the current polyline name of pit design as a number written as text. The name is read as a
 * real, stepped, set from dialogs, or picked from the project's layer names. Each change writes
 * CurTraceName (through RealName or from a layer list) and reports on status part 1. The two
 * dialogs share field 8002 and help button 8003, both run through SmallDialogLoop, and each is
 * loaded first and unloaded after; when loading fails nothing happens. SetNameInterval refreshes
 * the menu labels through IntervalMenuText after storing a new interval.
 */
#include "editor/tracename.h"

#include <algorithm>
#include <string>

#include "common/numtext.h"
#include "common/projectctl.h"
#include "editor/answerset.h"
#include "editor/bench.h"
#include "editor/commands.h"
#include "editor/menuseams.h"
#include "editor/settingsdialog.h"
#include "editor/smalldialog.h"
#include "kit/dialog.h"
#include "kit/window.h"
#include "runtime/fmt.h"

namespace editor {

namespace {

void status(const char* what) {
  // The trimmed command, the label and the name; trailing blanks are then cut and the text limited
  // to 64 characters.
  std::string s = std::string(gCommandState.CurCommand.trimmed()) + what + gAnswerSet.CurTraceName.str();
  while (!s.empty() && s.back() == ' ') s.pop_back();
  kit::setStatusText(1, s.substr(0, 64));
}

void step(float sign) {
  AnswerSet& a = gAnswerSet;
  // Name "1200" with interval 10: TraceNameDown writes 1190. A name that is no number is stepped
  // from ProjZ0.
  RealName(a.CurTraceName, TraceNameValue() + sign * a.NameInterval);
  status(": New Polyline Name = ");
}

constexpr int kValueField = 8002, kHelpButton = 8003;

// The real of a naming dialog's field, shown again in its own format; false when not a number.
bool readValue(float& v) {
  if (!TakeReal(kValueField, v)) return false;
  PutRealField(kValueField, v);
  return true;
}

}  // namespace

float TraceNameValue() {
  float v = 0;
  // Whatever TextToReal leaves in v on failure is replaced by the base elevation.
  if (!common::TextToReal(gAnswerSet.CurTraceName.view(), v)) v = float(common::gProjectParams.ProjZ0);
  return v;
}

void TraceNameUp() { step(1); }
void TraceNameDown() { step(-1); }

void EnterElevation() {
  if (!kit::loadDialog(kElevationDialog)) return;
  float value = TraceNameValue();
  PutRealField(kValueField, value);
  const bool accepted = SmallDialogLoop(kElevationDialog, kHelpButton,
                                        "Enter the new name of your trace in the field provided.",
                                        [&value](int field) {
                                          // A number is written back in the settings format; bad
                                          // text leaves value at the last good number.
                                          if (field == kValueField) readValue(value);
                                        });
  // The field is read again from the still-loaded dialog; when it holds no number, the name stays
  // unchanged although the dialog was accepted.
  if (accepted && readValue(value)) {
    RealName(gAnswerSet.CurTraceName, value);
    status(": Polyline Name = ");
  }
  kit::unloadDialog(kElevationDialog);
}

void SetNameInterval() {
  if (!kit::loadDialog(kIntervalDialog)) return;
  // The working value: the field's value when the focus last left it.
  float value = gAnswerSet.NameInterval;
  PutRealField(kValueField, value);
  const bool accepted = SmallDialogLoop(kIntervalDialog, kHelpButton,
                                        "Enter the new up/down interval for changing trace names\rin the field provided.",
                                        [&value](int field) {
                                          // Unlike the elevation field, the text is not rewritten;
                                          // bad text keeps the earlier interval.
                                          if (field == kValueField) TakeReal(kValueField, value);
                                        });
  if (accepted) {
    gAnswerSet.NameInterval = value;
    IntervalMenuText();
  }
  kit::unloadDialog(kIntervalDialog);
}

void IntervalMenuText() {
  // Outside pit design the two stepping items are removed; in pit design their texts carry the
  // interval.
  if (!gCommandState.PitMode) {
    kit::deleteMenuItem(40072);
    kit::deleteMenuItem(40073);
    return;
  }
  const float v = gAnswerSet.NameInterval;
  // If the value formats as "10", the item reads "Change Name Up  (10) F12", with two blanks
  // before the parenthesis.
  std::string t = rt::format(common::rfmt(v).trimmed(), {v});
  t.erase(0, t.find_first_not_of(' '));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  const std::string formed = " (" + t + ")";
  kit::setMenuItemText(40072, "Change Name Up " + formed + " F12");
  kit::setMenuItemText(40073, "Change Name Down " + formed + " F11");
}

bool ChooseLayerName(bool location, int n) {
  const common::ProjectParams& p = common::gProjectParams;
  AnswerSet& a = gAnswerSet;
  const CommandState& cs = gCommandState;
  const int L = a.CurLevel;
  // The level must be within both the project's layer count and the array bound.
  if (L < 1 || L > p.LayerCount || L > common::kLayers) {
    kit::beep();
    return false;
  }
  const int count = location ? p.LayerLocCount[std::size_t(L)] : p.LayerTraceCount[std::size_t(L)];
  // Count 5 and n 7 give name 5, n 0 gives name 1, and a count of 0 still gives name 1;
  // kLayerNames caps the count.
  const std::size_t k = std::size_t(std::clamp(n, 1, std::clamp(count, 1, common::kLayerNames)));
  if (location) {
    gLocationInput.ChosenLocName = p.LayerLocNames[std::size_t(L)][k];
    // While LOCATION runs, only ChosenLocName changes.
    if (!(cs.CurCommand == "LOCATION")) a.CurLocName = gLocationInput.ChosenLocName;
    if (cs.CurCommand == "RENAMELOC") kit::setStatusText(1, "RENAMELOC: New Name = " + a.CurLocName.str());
    return true;
  }
  a.CurTraceName = p.LayerTraceNames[std::size_t(L)][k];
  const std::string name = a.CurTraceName.str();
  // Under any other command the name changes without a status text.
  if (cs.CurCommand == "POLYLINE")
    kit::setStatusText(1, "POLYLINE: " + name + " " + "Digitize points.  END/CLOSE/ADJUST/ARC180");
  else if (cs.CurCommand == "RENAMEPOLY")
    kit::setStatusText(1, "RENAMEPOLY: New Name = " + name);
  return true;
}

}  // namespace editor
