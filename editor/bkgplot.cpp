/*
 * Runs the background plot dialog. A snapshot of the plot settings is taken first, the dialog is
 * filled from the answer set, and the generic settings-dialog runner is given callbacks for help,
 * leaving a field and the Browse button. The file name and scale change as the user leaves their
 * fields; the check boxes are read only on accept, and cancel restores the snapshot. Changed then
 * comes from comparing the set with the snapshot, and a last check clears PlotEnabled when the
 * file is missing.
 */
#include "editor/bkgplot.h"

#include <string>

#include "common/help.h"
#include "common/projectctl.h"
#include "editor/answerset.h"
#include "editor/settingsdialog.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "kit/window.h"
#include "runtime/paths.h"

namespace editor {

namespace {

constexpr int kDialog = 20021;
constexpr int kFileField = 8001;
constexpr int kBrowse = 8004;
constexpr int kScaleLabel = 8012;
constexpr int kScaleField = 8013;
constexpr int kEnable = 8014;
constexpr int kHelp = 8015;
// The order matches partFields: grids, legend, frame, title block, scale bar.
constexpr int kParts[5] = {8005, 8006, 8007, 8008, 8009};

struct Saved {
  int enabled, parts[5];
  float scale;
  rt::Text<512> file;
};

// k must be 0..4.
int* partFields(AnswerSet& a, int k) {
  int* f[5] = {&a.PlotShowGrids, &a.PlotShowLegend, &a.PlotShowFrame, &a.PlotShowTitleBlock, &a.PlotShowScaleBar};
  return f[k];
}

Saved save(AnswerSet& a) {
  // Taken before the dialog loads, so that cancel also undoes file names and scales already stored
  // by leave and browse.
  Saved s{a.PlotEnabled, {}, a.PlotTitleScale, a.PlotFileName};
  for (int k = 0; k < 5; ++k) s.parts[k] = *partFields(a, k);
  return s;
}

void restore(AnswerSet& a, const Saved& s) {
  a.PlotEnabled = s.enabled;
  for (int k = 0; k < 5; ++k) *partFields(a, k) = s.parts[k];
  a.PlotTitleScale = s.scale;
  a.PlotFileName = s.file;
}

bool same(AnswerSet& a, const Saved& s) {
  for (int k = 0; k < 5; ++k)
    if (*partFields(a, k) != s.parts[k]) return false;
  return a.PlotEnabled == s.enabled && a.PlotTitleScale == s.scale && a.PlotFileName.view() == s.file.view();
}

std::string trimmedName(const AnswerSet& a) { return std::string(a.PlotFileName.trimmed()); }

void missingFile(std::string_view text) {
  kit::beep();
  kit::messageBox(kit::BoxOk, kit::IconExclamation, text, "Velkrin Error", 1);
}

// The plot cannot stay enabled without its file.
void disable(AnswerSet& a) {
  a.PlotEnabled = 0;
  kit::selectDialog(kDialog);
  kit::putCheck(kEnable, false);
}

void browse(AnswerSet& a) {
  std::string path = kit::getText(kFileField);
  // Cancelling the file picker changes nothing.
  if (!kit::selectFile(0, path, "QV PLOT file (*.PLT)|*.PLT|All Files|*.*|", "Select Plot File To Display as Background"))
    return;
  common::StripCurDir(path);
  a.PlotFileName = path;
  kit::selectDialog(kDialog);
  kit::putText(kFileField, trimmedName(a));
  if (!rt::pathExists(trimmedName(a))) {
    missingFile(" WARNING: The Plot file you specified does not Exist!");
    disable(a);
  }
}

void leave(AnswerSet& a, int field) {
  if (field == kScaleField) {
    // The scale is stored as soon as the user leaves its field.
    TakeReal(kScaleField, a.PlotTitleScale);
  } else if (field == kFileField) {
    a.PlotFileName = kit::getText(kFileField);
    const std::string name = trimmedName(a);
    // A name of 4 characters or fewer, an empty field for example, is not checked here.
    if (name.size() > 4 && !rt::pathExists(name)) {
      missingFile(" ERROR: The Plot file you specified does not Exist!");
      disable(a);
    }
  }
}

}  // namespace

void BackgroundPlotDialog(int& Changed) {
  AnswerSet& a = gAnswerSet;
  Changed = 0;
  const Saved before = save(a);
  // If the dialog cannot be loaded, the call returns with Changed 0 and nothing altered.
  if (!kit::loadDialog(kDialog)) return;
  if (common::ProjectIsMetric()) kit::putText(kScaleLabel, "Scale 1M = ??? M");
  kit::putText(kFileField, trimmedName(a));
  kit::putCheck(kEnable, a.PlotEnabled == 1);
  for (int k = 0; k < 5; ++k) kit::putCheck(kParts[k], *partFields(a, k) == 1);
  PutRealField(kScaleField, a.PlotTitleScale);

  SettingsDialog d;
  d.dialog = kDialog;
  d.help = kHelp;
  d.onHelp = [] { common::HELPEDIT("SETBKG", "VK"); };
  d.onLeave = [&](int field) { leave(a, field); };
  d.onButton = [&](int button) {
    if (button == kBrowse) browse(a);
  };
  const bool accepted = RunSettingsDialog(d);
  if (accepted) {
    a.PlotEnabled = kit::getCheck(kEnable) ? 1 : 0;
    for (int k = 0; k < 5; ++k) *partFields(a, k) = kit::getCheck(kParts[k]) ? 1 : 0;
    // A name of 3 characters or fewer cannot leave the plot enabled.
    if (trimmedName(a).size() < 4) a.PlotEnabled = 0;
  } else {
    restore(a, before);
  }
  kit::unloadDialog(kDialog);
  // After a cancel the restored values equal the snapshot, so Changed is 0. The existence check
  // below runs after this comparison, so a plot it disables does not change Changed.
  Changed = same(a, before) ? 0 : 1;
  if (a.PlotEnabled == 1 && !rt::pathExists(trimmedName(a))) {
    missingFile(" ERROR: The Plot file " + trimmedName(a) + " does not Exist!");
    a.PlotEnabled = 0;
  }
}

}  // namespace editor
