/*
 * Runs the expansion parameters dialog on the current answer set and supplies help texts for its
 * controls. SETEXPAN loads the dialog, copies the whole answer set, fills every control and hands
 * the dialog to RunSettingsDialog. Each typed field is written into the answer set as it is left.
 * Radios and check boxes are read only when the dialog is accepted. On cancel the typed values,
 * the template and the ramp option are written back from the copy.
 */
#include "pitdesign/setexpan.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/numtext.h"
#include "editor/answerset.h"
#include "editor/designsets.h"
#include "editor/menustate.h"
#include "editor/settingsdialog.h"
#include "editor/smalldialog.h"
#include "kit/dialog.h"

namespace pitdesign {

namespace {

constexpr int kDialog = 20029;
constexpr int kCount = 8011, kInterval = 8024, kAngle = 8025, kOffset = 8026, kDensifyStep = 8030;
// The three road grade fields map to RoadGrade[1..3].
constexpr int kGrade1 = 8013;  // 8013..8015
// Template radios run from kTemplate1 to kTemplate1 + 4, with kDumpRadio (kTemplate1 + 5) as the
// sixth choice; the ramp radios are kRamp0..kRamp0 + 2.
constexpr int kRoads = 8016, kTemplate1 = 8017, kDumpRadio = 8022, kUseTemplate = 8023, kDoOffset = 8027,
              kDensify = 8031, kRamp0 = 1036, kHelp = 8012;


}  // namespace

// Grouped controls are matched by id ranges; any other id gets the unknown-request text.
std::string_view ExpandHelpText(int field) {
  if (field == kCount)
    return "The number of expansions controls how many expansions are made\r"
           "in succession.  Normally, expansions are performed one at\r"
           "a time.  However, you can elect to do as many as 29 expansions\r"
           "in a row.";
  if (field >= kGrade1 && field <= kGrade1 + 2)
    return "Selete the road grade (in percent) to use for each expansion\r"
           "with roads.  Normally, only a single road will be chosen,\r"
           "but up to three roads can be expanded at once.";
  if (field == kRoads)
    return "If you wish to do an expansion with up to three roads, then\r"
           "check this box.  Otherwise, the program will expand the\r"
           "contour assuming no road segment exists.";
  // This range covers all six template radios, including the dump choice.
  if (field >= kTemplate1 && field <= kDumpRadio)
    return "Select the template you wish to use to control expansion.  You\r"
           "can choose from one of five rock model templates, or the\r"
           "last choice allows you to control the expansion based on\r"
           "the current waste dump parameters.  Note that you must also\r"
           "enable the \"Use Slope Template to Expand\" check box!";
  if (field == kUseTemplate)
    return "Check this box to use slope templates to control expansion.\r"
           "If this box is not checked, then a fixed slope is used\r"
           "for expansion.";
  if (field == kInterval)
    return "Enter the distance to expand upwards or downwards here.  Normally,\r"
           "the value entered here is equal to the height of one bench.";
  if (field == kAngle)
    return "Enter the fixed slope angle to use in controlling your expansion.\r"
           "This value is normally in the range of 30 to 55 degrees.";
  if (field == kOffset)
    return "You may perform a simple horizontal offset of a contour line\r"
           "by specifying the horizontal distance here.  You must also\r"
           "check the \"Check to Enable Offset\" check box.";
  if (field == kDoOffset)
    return "Check this box to perform a horizontal offset of a trace, instead\r"
           "of a normal expansion.";
  if (field == kDensifyStep)
    return "Enter the target maximum distance between points along a polyline\r"
           "before expansion.  Gaps between original points that are\r"
           "wider than this will be filled in at regular intervals.  You\r"
           "must also have the Densify Check Box checked to enable this feature.";
  if (field == kDensify)
    return "If you wish to densify your polyline before performing an expansion,\r"
           "then check this box.  Otherwise, the program will expand the\r"
           "polyline without densifying.  Densifying will cause the expansion\r"
           "to take longer, but it may solve problems with the solid/air\r"
           "interface.  It may also solve problems when expanding downward\r"
           "around tight corners.";
  if (field >= kRamp0 && field <= kRamp0 + 2)
    return "Select the option for generating ramp lines. The first choice\r"
           "is for generating pit lines without generating ramps. The\r"
           "second choice is for generating both pit lines and ramp\r"
           "lines. The third choice is for adding ramp lines only.";
  return "Unknown Help Request - S/R SETEXPAN";
}

void SETEXPAN() {
  editor::AnswerSet& a = editor::gAnswerSet;
  const editor::DesignSets& sets = editor::gDesignSets;
  // If the dialog cannot be loaded, the answer set stays unchanged.
  if (!kit::loadDialog(kDialog)) return;
  // The copy is taken before the clamps below, so Cancel restores RampOption and SlopeTemplate as
  // they were before clamping.
  const editor::AnswerSet saved = a;

  kit::putInt(kCount, a.ExpandCount);
  kit::putCheck(kUseTemplate, a.UseTemplate != 0);
  kit::putCheck(kDoOffset, a.DoOffset != 0);
  kit::putCheck(kRoads, a.RoadExpansion != 0);
  kit::putCheck(kDensify, a.Densify != 0);
  // Ramp option 0..2 selects radio kRamp0..kRamp0 + 2.
  a.RampOption = std::clamp(a.RampOption, 0, 2);
  kit::putRadio(kRamp0 + a.RampOption);
  // Values 1..5 select a rock template and 6 selects the dump template.
  a.SlopeTemplate = std::clamp(a.SlopeTemplate, 1, 6);
  for (int k = 1; k <= 5; ++k) {
    const bool avail = sets.TemplateAvail[k];
    // A template whose file is unavailable shows "(Not Available)" and its radio is disabled.
    kit::putText(kTemplate1 - 1 + k, avail ? sets.TemplateName[k].trimmed() : "(Not Available)");
    kit::setFieldEnabled(kTemplate1 - 1 + k, avail);
  }
  const int pair = std::clamp(a.CurrentDumpPair, 1, 5);  // an index outside the table reads nothing
  // The dump radio's label is cut to 79 characters.
  kit::putText(kDumpRadio, ("Dump Template: " + sets.DumpPairName[pair].str()).substr(0, 79));
  // Template k selects control kTemplate1 - 1 + k, so 6 selects kDumpRadio.
  kit::putRadio(kTemplate1 - 1 + a.SlopeTemplate);
  editor::PutRealField(kAngle, a.ExpandAngle);
  editor::PutRealField(kOffset, a.OffsetDistance);
  editor::PutRealField(kInterval, a.ExpandInterval);
  editor::PutRealField(kDensifyStep, a.DensifyInterval);
  for (int k = 1; k <= 3; ++k) editor::PutRealField(kGrade1 - 1 + k, a.RoadGrade[k]);

  editor::SettingsDialog d;
  d.dialog = kDialog;
  d.help = kHelp;
  d.closeAccepts = true;
  d.onFieldHelp = [](int focus) { editor::HelpBox(ExpandHelpText(focus)); };
  d.onLeave = [&](int field) {
    if (field == kCount) {
      int v = 0;
      // The count is taken only when the field reads as an integer; otherwise the previous count
      // stays.
      if (kit::getInt(kCount, v)) a.ExpandCount = v;
    } else if (field >= kGrade1 && field <= kGrade1 + 2) {
      editor::TakeReal(field, a.RoadGrade[field - kGrade1 + 1]);
    } else if (field == kInterval) {
      editor::TakeReal(field, a.ExpandInterval);
    } else if (field == kAngle) {
      editor::TakeReal(field, a.ExpandAngle);
    } else if (field == kOffset) {
      editor::TakeReal(field, a.OffsetDistance);
    } else if (field == kDensifyStep) {
      // A densify step that reads is raised to at least 1, e.g. 0.2 becomes 1.0.
      if (editor::TakeReal(field, a.DensifyInterval)) a.DensifyInterval = std::max(a.DensifyInterval, 1.0f);
    }
  };
  const bool ok = editor::RunSettingsDialog(d);
  if (ok) {
    // Radio positions are counted from 1; a position outside the range leaves the stored choice
    // unchanged. Ramp positions 1..3 are stored as 0..2.
    const int t = kit::getRadio(kTemplate1);
    if (t >= 1 && t <= 6) a.SlopeTemplate = t;
    const int r = kit::getRadio(kRamp0);
    if (r >= 1 && r <= 3) a.RampOption = r - 1;
    a.UseTemplate = kit::getCheck(kUseTemplate) ? 1 : 0;
    a.DoOffset = kit::getCheck(kDoOffset) ? 1 : 0;
    a.RoadExpansion = kit::getCheck(kRoads) ? 1 : 0;
    a.Densify = kit::getCheck(kDensify) ? 1 : 0;
  } else {
    // Radios and check boxes were never written while the dialog ran, so restoring the typed
    // fields, plus the two clamped values, undoes every change.
    a.ExpandCount = saved.ExpandCount;
    a.SlopeTemplate = saved.SlopeTemplate;
    a.ExpandAngle = saved.ExpandAngle;
    a.OffsetDistance = saved.OffsetDistance;
    a.DoOffset = saved.DoOffset;
    a.ExpandInterval = saved.ExpandInterval;
    a.RoadExpansion = saved.RoadExpansion;
    a.RampOption = saved.RampOption;
    a.DensifyInterval = saved.DensifyInterval;
    a.RoadGrade = saved.RoadGrade;
  }
  kit::unloadDialog(kDialog);
  // The menu is refreshed only after OK, once the dialog has been unloaded.
  if (ok) editor::MenuRefresh();
}

}  // namespace pitdesign
