#include "dxfconvert/optionsdialog.h"

#include "common/boxes.h"
#include "common/help.h"
#include "common/numtext.h"
#include "dxfconvert/answers.h"
#include "dxfconvert/pengrids.h"
#include "common/projectinfo.h"
#include "dxfconvert/state.h"
#include "dxfconvert/ui.h"
#include "kit/dialog.h"
#include "kit/events.h"
#include "kit/msgbox.h"
#include "runtime/text.h"

namespace dxfconvert {

namespace {

using namespace opt;

// Fields that the run fixes after the first plot.
constexpr int kLockedLaterPasses[] = {DxfFile, PlotFile, NoRotation, OnePerPlot, AllInOne, PenPerEntity,
                                      PenInTable, PenByScript, Scale, DxfAccess, PlotAccess};

struct Pass {
  std::string_view caption;
  int pass = 1;
  int selectedPlot = 0;
  std::string shownScale;  // the scale text as put into field 1018
  bool reshown = false;    // the last event put the dialog back at its default place
};

void build(Pass& p) {
  ConverterAnswerSet& a = gConverterAnswerSet;
  kit::loadDialog(kOptionsDialog);
  kit::selectDialog(kOptionsDialog);
  kit::setDialogTitle(rt::Text<64>(p.caption).view());
  if (common::gProjectInfo.UNITS == "METERS") kit::putText(ScaleUnit, "Meters/Meter");
  kit::putReal(Scale, a.PlotScale, common::rfmt(a.PlotScale).trimmed());
  p.shownScale = kit::getText(Scale);
  kit::putText(Title, a.Title.view());
  if (p.pass <= 1) {
    kit::putText(DxfFile, a.DxfFileName.view());
  } else {
    kit::putText(DxfFile, gConverterRun.NumberedDxfName.view());
    for (int f : kLockedLaterPasses) kit::setFieldEnabled(f, false);
  }
  if (a.HasXdata != 1) a.HasXdata = 0;
  if (a.Force2D != 1) a.Force2D = 0;
  kit::putCheck(Xdata, a.HasXdata == 1);
  kit::putCheck(Force2D, a.Force2D == 1);
  if (p.selectedPlot != 0) {
    kit::setFieldEnabled(OnePerPlot, false);
    kit::setFieldEnabled(AllInOne, false);
  }
  kit::putText(PlotFile, a.PlotFileName.view());
  kit::putText(LayerRoot, a.LayerRoot.view());
  // A mode outside its radio group would leave no button chosen: it is shown, and taken, as the
  // first choice.
  if (a.SingleDxf != 1) a.SingleDxf = 0;
  if (a.PenMode < 0 || a.PenMode > 2) a.PenMode = 0;
  kit::setFieldEnabled(LayerRoot, a.SingleDxf == 1);
  kit::putCheck(NoRotation, a.NoPlanRotation == 1);
  kit::putRadio(OnePerPlot + a.SingleDxf);
  kit::putRadio(PenPerEntity + a.PenMode);
  kit::showDialog(kit::ShowModeless, -1, -1, 0);
  kit::setEventDelivery(kit::FieldChanged, true);
  kit::setEventDelivery(kit::FramePress, true);
}

// Takes the value of one field into the set. Text fields are put back at once, so that a name
// cut to its field's length shows as it is kept.
void readField(Pass& p, int field) {
  ConverterAnswerSet& a = gConverterAnswerSet;
  // A locked field keeps what the run has fixed.
  if (!kit::fieldEnabled(field)) return;
  switch (field) {
    case Scale: {
      // Only a changed text is read: reading back the shown text would round the stored scale.
      std::string t = kit::getText(Scale);
      double v = 0;
      if (t != p.shownScale && kit::getReal(Scale, v)) {
        a.PlotScale = float(v);
        p.shownScale = t;
      }
      break;
    }
    case Title:
      a.Title = kit::getText(Title);
      kit::putText(Title, a.Title.view());
      break;
    case DxfFile:
      // In later passes the field shows the plot's numbered name, which is not the set's.
      if (p.pass > 1) break;
      a.DxfFileName = kit::getText(DxfFile);
      kit::putText(DxfFile, a.DxfFileName.view());
      break;
    case LayerRoot:
      a.LayerRoot = kit::getText(LayerRoot);
      kit::putText(LayerRoot, a.LayerRoot.view());
      break;
    case PlotFile:
      a.PlotFileName = kit::getText(PlotFile);
      kit::putText(PlotFile, a.PlotFileName.view());
      break;
    default:
      break;
  }
}

// The two radio groups, as far as they are not locked; true when a choice changed.
bool readRadios() {
  ConverterAnswerSet& a = gConverterAnswerSet;
  bool changed = false;
  if (kit::fieldEnabled(OnePerPlot)) {
    const int single = kit::getRadio(OnePerPlot) - 1;
    if (single >= 0 && single != a.SingleDxf) {
      a.SingleDxf = single;
      changed = true;
    }
  }
  if (kit::fieldEnabled(PenPerEntity)) {
    const int penMode = kit::getRadio(PenPerEntity) - 1;
    if (penMode >= 0 && penMode != a.PenMode) {
      a.PenMode = penMode;
      changed = true;
    }
  }
  return changed;
}

// Before the dialog closes or is rebuilt: every field is taken, whether or not its field-change
// event came, then the dialog is unloaded.
void takeFieldsAndUnload(Pass& p) {
  ConverterAnswerSet& a = gConverterAnswerSet;
  kit::selectDialog(kOptionsDialog);
  a.HasXdata = kit::getCheck(Xdata) ? 1 : 0;
  a.Force2D = kit::getCheck(Force2D) ? 1 : 0;
  if (kit::fieldEnabled(NoRotation)) a.NoPlanRotation = kit::getCheck(NoRotation) ? 1 : 0;
  // A radio button gives no event of its own: a choice made just before closing is taken here.
  readRadios();
  for (int f : {Title, DxfFile, Scale, LayerRoot, PlotFile}) readField(p, f);
  kit::hideDialog(kOptionsDialog);
  kit::unloadDialog(kOptionsDialog);
}

void close(Pass& p) {
  takeFieldsAndUnload(p);
  kit::setEventDelivery(kit::FieldChanged, false);
  kit::setEventDelivery(kit::FramePress, false);
}

void chooseFile(int field, int flags, std::string_view filter, std::string_view title, rt::Text<512>& target) {
  std::string work = rt::Text<512>(kit::getText(field)).str();
  if (!kit::selectFile(flags, work, filter, title)) return;
  common::StripCurDir(work);
  target = work;
  kit::putText(field, target.view());
}

// Help of the dialog for the field that had the focus; the focus goes back to it.
void DxfOptionsHelp(int field) {
  kit::messageBox(kit::BoxOk, kit::IconInformation, OptionsHelpText(field), "Braxenhold Help");
  kit::selectDialog(kOptionsDialog);
  if (field) kit::setFocus(field);
}

enum class After { Stay, Refresh, Closed };

After handle(Pass& p, const kit::Event& e) {
  ConverterRun& run = gConverterRun;
  ConverterAnswerSet& a = gConverterAnswerSet;
  switch (e.kind) {
    case kit::FieldChanged:
      if (e.dialog == kOptionsDialog && e.value1 != e.value2) readField(p, e.value1);
      return After::Stay;
    case kit::PushButton:
      if (e.dialog != kOptionsDialog) return After::Stay;
      switch (e.value1) {
        case Ok:
          close(p);
          return After::Closed;
        case OkToAll:
          run.OkToAll = 1;
          close(p);
          return After::Closed;
        case Cancel:
          run.OptionsCancelled = -1;
          close(p);
          return After::Closed;
        case PlotAccess:
          chooseFile(PlotFile, kit::FileConfirmOverwrite, "QV PLOT file (*.PLT)|*.PLT|All Files|*.*|",
                     "Select name of Input File", a.PlotFileName);
          return After::Stay;
        case DxfAccess:
          chooseFile(DxfFile, kit::FileSave | kit::FileConfirmOverwrite,
                     "AutoCAD DXF File (*.DXF)|*.dxf|All Files|*.*|", "Select name of Output File", a.DxfFileName);
          return After::Stay;
        case Help:
          DxfOptionsHelp(e.value2);
          return After::Stay;
        case LayerNames:
        case PenColours:
          // The grids may scan the plot file of the dialog: the fields are taken first.
          takeFieldsAndUnload(p);
          if (e.value1 == LayerNames) LayerNameGrid();
          else PenColourGrid();
          return After::Refresh;
        case kit::CloseBoxButton:
          return After::Refresh;  // the dialog is left only through its buttons
        default:
          return After::Stay;
      }
    case kit::Resize:
    case kit::FramePress:
      // Showing the dialog again moves it, which the window system may report as one more
      // frame event: that one is not answered, or the dialog would never settle.
      if (p.reshown) return After::Stay;
      kit::selectDialog(kOptionsDialog);
      kit::hideDialog(kOptionsDialog);
      common::ShowDialogDefault();
      p.reshown = true;
      return After::Stay;
    case kit::CloseRequest:
      return After::Refresh;
    default:
      return After::Stay;
  }
}

}  // namespace

std::string OptionsHelpText(int field) {
  switch (field) {
    case Title:
      return JoinLines({"The description of the answer set will be stored along",
                        " with the answers you specify.  It is only used to identify",
                        " your set of answers, and will not appear anywhere on your", " plot output."});
    case LayerNames:
      return JoinLines({"Press this button to change the names of the AutoCAD layers that", "be written."});
    case PenColours:
      return JoinLines({"Press this button to change the values of the AutoCAD pens that", "will be used for each layer."});
    case DxfFile:
      return JoinLines({"Enter the name of the file that will contain the AutoCAD DXF",
                        "commands.  You may press the \"Access Files\" button to", "access your computer directories."});
    case Scale:
      return JoinLines({"Enter the scale at which you wish to plot this file.  For English",
                        "projects, this scale is in Feet/Inch.  For Metric projects,",
                        "this scale is in Meters/Meter.  The scale factor only affects",
                        "the size of the title block relative to the main plot, as all",
                        "coordinates are written to the DXF file unscaled."});
    case Help:
      return JoinLines({"To get help on an item, highlight that item by clicking it with",
                        "the mouse, and then press this button."});
    case NoRotation:
      return JoinLines({"Check this box when plotting cumulative frequency curves,", "variograms, etc."});
    case Xdata:
      return JoinLines({"Check this box if your plot contains XDATA information.  Note that",
                        "ParaViewGeo CANNOT read a DXF containing the XDATA header info"});
    case Ok:
      return "Press this button to create the DXF output file(s)";
    case Cancel:
      return "Press this button to quit the program";
    default:
      return "Unknown Help Request";
  }
}

void ShowOptionsDialog(std::string_view caption, int pass, int selectedPlot) {
  Pass p;
  p.caption = caption;
  p.pass = pass;
  p.selectedPlot = selectedPlot;
  for (;;) {
    build(p);
    After after = After::Stay;
    while (after == After::Stay) {
      kit::Event e;
      kit::waitEvent(e);
      const bool wasReshown = p.reshown;
      after = handle(p, e);
      if (wasReshown) p.reshown = false;
      if (after != After::Stay) break;
      // A changed radio choice rebuilds the dialog (the layer root field follows the choice).
      kit::selectDialog(kOptionsDialog);
      if (readRadios()) after = After::Refresh;
    }
    if (after == After::Closed) return;
    if (kit::dialogLoaded(kOptionsDialog)) takeFieldsAndUnload(p);
  }
}

}  // namespace dxfconvert
