#include "viewer/mirrane.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/palette.h"
#include "common/plotrecord.h"
#include "common/ui.h"
#include "kit/dialog.h"
#include "kit/os.h"
#include "kit/window.h"
#include "runtime/freefmt.h"
#include "runtime/paths.h"
#include "runtime/units.h"
#include "viewer/displaylist.h"
#include "viewer/interpreter.h"
#include "viewer/navigation.h"
#include "viewer/output.h"
#include "viewer/projinfo.h"
#include "viewer/readout.h"
#include "viewer/stop.h"
#include "viewer/ui.h"

namespace viewer {

namespace {

constexpr int kMainMenu = 30001;
constexpr const char* kUsage =
    "MIRRANE, the plot-file viewer and printer\n"
    "Usage: mirrane [FN=root[.PLT]] [PREVIEW] [VK=any] [IX=x] [IY=y]\n"
    "  FN=root   shows root.PLT; without it a file dialog asks for a plot file\n"
    "  PREVIEW   skips the title-block scale dialog (scale 1.0)\n"
    "  VK=any    the DXF conversion (F10) starts DELVOR with VK=VKPCFINF.DAT\n"
    "  IX=, IY=  place the window\n"
    "It needs a display (DISPLAY or WAYLAND_DISPLAY), or KIT_PLAYBACK for an unattended run.\n";
constexpr std::string_view kFilter = "Braxenhold PLOT file (*.PLT)|*.PLT|All Files|*.*|";
constexpr std::string_view kDialogTitle = " Select Plot File to Display on Screen";

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// An "IX=" or "IY=" value; an unreadable one leaves the position as it is.
void readPosition(std::string_view arg, int& v) {
  int value = v;
  if (rt::readFreeText(arg.substr(3), {value}) == rt::kOk) v = value;
}

// The plot file that "FN=" names: the root with ".PLT" added, unless the name ends in it already
// (in any case), as DELVOR's batch takes it.
std::string plotFileOf(std::string_view name) {
  std::string n(name);
  if (n.size() >= 4) {
    std::string tail = n.substr(n.size() - 4);
    for (char& c : tail) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (tail == ".PLT") return n;
  }
  return n + ".PLT";
}

void scanFileArguments() {
  MainState& m = gMainState;
  for (int i = 1; i <= m.argCount; ++i) {
    m.ARGNAME = kit::argument(i);
    std::string_view a = m.ARGNAME.view();
    if (startsWith(a, "FN=")) {
      m.FILEDAT = plotFileOf(rt::trimRight(a.substr(3)));
    } else if (startsWith(a, "VK=")) {
      m.VK = true;
    } else if (startsWith(a, "PREVIEW")) {
      m.PREVIEW = true;
    }
  }
}

// The plot file looked for is not there: the box names it, and the program ends.
[[noreturn]] void NOPLOTFILE(const std::string& path) {
  WarnBox(path.empty() ? std::string("No plot file is named.") : path + " does not exist.", "PLOT FILE Error");
  StopProgram(1);
}

// One plot file: false when the program is to end.
bool oneFile() {
  MainState& m = gMainState;
  DisplayList& d = gDisplayList;
  PlotReaderState& s = gPlotReaderState;

  gWindowFlags.FIRSTVIEW = true;
  m.VK = false;
  m.PREVIEW = false;
  if (m.argCount < 1) {
    std::string name = m.dialogName;
    if (!kit::selectFile(0, name, kFilter, kDialogTitle)) return false;
    m.dialogName = name;
    m.FILEDAT = name;
  } else {
    scanFileArguments();
  }

  // The read-outs and the measure keep room for their widest texts; the plot name takes what is
  // left.
  const std::array<std::string, 6> readout = WidestReadoutTexts();
  std::vector<std::string> widest(readout.begin(), readout.end());
  widest.push_back(WidestMeasure());
  kit::setStatusParts({700, 700, 700, 600, 600, 600, 2700, 2000}, widest);
  common::ReadScreenPal();
  d.PXMIN = d.PYMIN = 999999;
  d.PXMAX = d.PYMAX = -999999;
  gViewerProject.PROJTITLE = "NP";
  GETPROJINFO(gViewerProject.PROJTITLE, gViewerProject.values);

  std::string path = rt::toSlashes(m.FILEDAT.trimmed());
  if (m.FILEDAT.blank() || !rt::pathExists(path)) NOPLOTFILE(m.FILEDAT.blank() ? std::string() : path);

  common::PlotStream in;
  bool opened = in.open(path) == common::PlotStatus::Ok;
  if (!opened) {
    // Present but unreadable (locked, no permission, a folder): the file is skipped.
    WarnBox("The plot file " + path + " cannot be opened.", "PLOT FILE Error");
  } else {
    kit::setWindowTitle(m.FILEDAT.trimmed());
    m.IUNITS = gViewerProject.values.UNITS;

    m.skip = false;
    if (m.PREVIEW || m.noTitleBlock)
      s.SCOLD = 1.0f;
    else
      READSC(s.SCOLD, 1, m.skip);
    if (!m.skip) {
      // The entered scale of a metric project is metres per metre; title blocks are in inches.
      if (!(m.IUNITS == "FEET  ")) s.SCOLD = s.SCOLD / 100 * 2.54f;
      for (int i = 1; i <= kMergedPlots; ++i) d.SHOWMERGE[std::size_t(i)] = true;
      d.ITEMTAG = 0;
      INITDISPLAY();
      ResetFileState();
      s.X = s.Y = 0;
      BusyCursor(true);
      InterpretPlotFile(in);
      BusyCursor(false);
    }
    in.close();
  }

  DeleteWorkFiles();
  ResetPlotRanges();
  s.N = 1;

  // Another file follows: the menu as loaded, without the plot window's changes. A run that ends
  // here leaves the menu as it is.
  if (m.argCount != 0) {
    if (!gWindowFlags.NEWPLOT) return false;
    gWindowFlags.NEWPLOT = false;
    m.argCount = 0;
  }
  kit::loadMenu(kMainMenu);
  return true;
}

int run() {
  MainState& m = gMainState;
  // The text display starts off unless the window left the flag file at its last exit.
  gWindowFlags.TEXTOFF = !rt::pathExists("PREVIEW.FLG");
  m.noTitleBlock = rt::pathExists("QV_NoTitleBlockFlagFile.FLG");
  ResetFileState();
  ResetPlotRanges();

  m.IX = m.IY = -1;
  for (int i = 1; i <= kit::argumentCount(); ++i) {
    m.ARGNAME = kit::argument(i);
    std::string_view a = m.ARGNAME.view();
    if (startsWith(a, "IX=")) readPosition(a, m.IX);
    if (startsWith(a, "IY=")) readPosition(a, m.IY);
  }
  kit::RootWindowSpec spec;
  spec.style = kit::StyleCaption | kit::StyleMinimise | kit::StyleMaximise | kit::StyleMaximised |
               kit::StyleStatusBar;
  spec.menu = kMainMenu;
  spec.x = m.IX;
  spec.y = m.IY;
  kit::openRootWindow(spec);
  kit::loadAccelerators(kMainMenu);  // F10: "Convert Current Plot to DXF"
  m.argCount = kit::argumentCount();

  while (oneFile()) {
  }
  return 0;
}

}  // namespace

int MirraneMain(int argc, char** argv) {
  kit::start(argc, argv, "mirrane");
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--help") {
      std::fputs(kUsage, stdout);
      std::printf("Window system module: %s\n", kit::windowModule().c_str());
      return kit::finish(0);
    }
  common::ui::TellOverlongLines();
  int status = 0;
  try {
    status = run();
  } catch (const ProgramStop& stop) {
    status = stop.status;
  }
  RemoveWorkFolder();
  rt::closeAllUnits();
  return kit::finish(status);
}

}  // namespace viewer
