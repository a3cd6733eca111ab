// The title-block scale dialog and its answer file "MIRRANE.ANS" in the current folder.
#include <string>

#include "common/numtext.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "kit/window.h"
#include "runtime/fmt.h"
#include "runtime/freefmt.h"
#include "runtime/openfile.h"
#include "runtime/paths.h"
#include "runtime/units.h"
#include "viewer/output.h"

namespace viewer {

namespace {

constexpr int kScaleDialog = 102;
constexpr int kScaleHelpDialog = 103;
constexpr int kScaleField = 1004;
constexpr int kOkButton = 1;
constexpr int kHelpButton = 1002;
constexpr double kScaleMin = 0.5;
constexpr double kScaleMax = 100000.0;

const char* const kAnswerFile = "MIRRANE.ANS";

// What stands in place of the answer file when it is no file (a FIFO, a device, a folder): told
// once a run, the first time the file is opened, and neither waited on nor read or written.
bool refusedTold = false;
void tellRefused() {
  if (refusedTold) return;
  const std::string what = rt::notAFile(rt::resolveExisting(kAnswerFile));
  if (what.empty()) return;
  refusedTold = true;
  kit::messageBox(kit::BoxOk, kit::IconExclamation,
                  std::string("The answer file ") + kAnswerFile + " cannot be used (" + what + ", in the folder " +
                      rt::folderOf(kAnswerFile) + "): the scale entered is not remembered for the next plot.",
                  "PLOT FILE Error", 1);
}

// The last scale entered; the scale stays as it is when the file is missing or unreadable.
void ReadLastScale(float& scale) {
  if (!rt::pathExists(kAnswerFile)) return;
  int unit = rt::firstFreeUnit();
  if (unit < 0) return;
  if (rt::openUnit(unit, kAnswerFile, rt::FileStatus::Old) != rt::kOk) return tellRefused();
  float value = scale;
  if (rt::readFree(unit, {value}) == rt::kOk) scale = value;
  rt::closeUnit(unit);
}

// One free-format real on one line. A folder that cannot be written only loses the remembered
// value; the scale of this run is used all the same.
void WriteLastScale(float scale) {
  int unit = rt::firstFreeUnit();
  if (unit < 0) return;
  if (rt::openUnit(unit, kAnswerFile, rt::FileStatus::Unknown) != rt::kOk) return tellRefused();
  rt::writeLine(unit, rt::writeFree({scale}));
  rt::closeUnit(unit);
}

}  // namespace

void READSC(float& scale, int plot, bool& skip) {
  skip = false;
  float stored = 200.0f;
  ReadLastScale(stored);
  scale = stored;

  for (;;) {
    kit::loadDialog(kScaleDialog);
    kit::selectDialog(kScaleDialog);
    kit::setDialogTitle("Select Scale for Plot Number " + rt::format("(I3.3)", {plot}));
    kit::setRealRange(kScaleField, kScaleMin, kScaleMax);
    kit::putReal(kScaleField, stored, common::rfmt(stored).view());
    kit::showDialog(kit::ShowModal, kit::windowInfo(kit::InfoLeft) + 50,
                    kit::windowInfo(kit::InfoTop) + 50, kOkButton);
    int button = kit::dialogInfo(kit::InfoExitButton);
    if (button == kOkButton) {
      double value = 0;
      // The field holds only values of its range; anything else (a value the field let through
      // unchecked) leaves the dialog up with the last stored scale.
      if (!kit::getReal(kScaleField, value) || !(value >= kScaleMin && value <= kScaleMax)) {
        kit::beep();
        continue;
      }
      scale = static_cast<float>(value);
      kit::setCursor(kit::CursorBusy);
      break;
    }
    if (button == kHelpButton) {
      kit::loadDialog(kScaleHelpDialog);
      kit::selectDialog(kScaleHelpDialog);
      kit::showDialog(kit::ShowModal, 50, 50);
      kit::unloadDialog(kScaleHelpDialog);
      continue;
    }
    skip = true;  // the close box or Escape
    break;
  }
  kit::unloadDialog(kScaleDialog);
  WriteLastScale(skip ? stored : scale);
  if (skip) scale = stored;
}

}  // namespace viewer
