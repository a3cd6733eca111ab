#include "editor/mainprogram.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "common/mapcatalog.h"
#include "common/mapcoord.h"
#include "common/palette.h"
#include "common/projectctl.h"
#include "common/tracefile.h"
#include "common/ui.h"
#include "common/workcopy.h"
#include "editor/answerset.h"
#include "editor/audit.h"
#include "editor/commandloop.h"
#include "editor/commands.h"
#include "editor/designsets.h"
#include "editor/displays.h"
#include "editor/dxfmap.h"
#include "editor/grades.h"
#include "editor/draw.h"
#include "editor/font.h"
#include "editor/phases.h"
#include "editor/plotlist.h"
#include "editor/plotread.h"
#include "editor/registry.h"
#include "editor/seams.h"
#include "editor/sectionorder.h"
#include "editor/sessionend.h"
#include "kit/msgbox.h"
#include "kit/os.h"
#include "kit/window.h"
#include "runtime/filelock.h"
#include "runtime/openfile.h"
#include "runtime/paths.h"
#include "runtime/units.h"

namespace editor {

namespace {

using common::gMapRecordBuffer;
using common::gTraceBuffer;

constexpr int kMainMenu = 30001;
constexpr int kAccelerators = 30001;
constexpr int kToolbarPit = 30101;
constexpr int kToolbarPlain = 30102;
constexpr int kToolbarTie = 30103;
// Two TILKs in one folder would share the working pair "TILK.TR1/TR2".
constexpr const char* kLockFile = "TILK.LCK";

// OK and Cancel, the exclamation icon, OK the default.
void fileErrorBox(std::string_view text) {
  kit::messageBox(kit::BoxOkCancel, kit::IconExclamation, text, "FILE Error", 1);
}

// The integer after "IX=" or "IY=" (list-directed: blanks around it, a comma or blank ends it);
// -1 when it does not read as one.
int positionArgument(std::string_view rest) {
  std::size_t b = rest.find_first_not_of(' ');
  if (b == std::string_view::npos) return -1;
  rest.remove_prefix(b);
  std::size_t e = rest.find_first_of(" ,/");
  std::string_view num = rest.substr(0, e);
  if (!num.empty() && num[0] == '+') num.remove_prefix(1);
  int v = 0;
  auto [p, ec] = std::from_chars(num.data(), num.data() + num.size(), v);
  if (ec != std::errc() || p != num.data() + num.size() || num.empty()) return -1;
  return v;
}

void openRootWindow() {
  kit::RootWindowSpec spec;
  spec.style = kit::StyleCaption | kit::StyleMinimise | kit::StyleMaximise | kit::StyleMaximised | kit::StyleStatusBar;
  spec.title = " ";
  spec.menu = kMainMenu;
  for (int i = 1; i <= kit::argumentCount(); ++i) {
    std::string a = kit::argument(i).substr(0, 128);
    if (a.rfind("IX=", 0) == 0) spec.x = positionArgument(std::string_view(a).substr(3));
    if (a.rfind("IY=", 0) == 0) spec.y = positionArgument(std::string_view(a).substr(3));
  }
  kit::openRootWindow(spec);
  kit::loadAccelerators(kAccelerators);
}

// Titles of maps without data, and of section maps, are marked for the map lists of the phase
// and DXF map dialogs.
void markMapList() {
  common::MapList& l = common::gMapList;
  if (common::MapNamesFile(3) != common::kMapOk) return;
  for (int i = 1; i <= l.MapCount; ++i) {
    gMapRecordBuffer.MapRecNo = l.MapOrder[std::size_t(i)];
    if (common::MapNamesFile(1) != common::kMapOk) break;
    if (gMapRecordBuffer.T1 == 0)
      l.MapTitles[std::size_t(i)] = std::string(38, '-') + "(No Data Exists)";
    else if (gMapRecordBuffer.MapType != 1)
      l.MapTitles[std::size_t(i)] = std::string(38, '-') + "(Not a Plan Map)";
  }
  common::MapNamesFile(6);
}

void readModeSwitches() {
  CommandState& c = gCommandState;
  for (int i = 1; i <= kit::argumentCount(); ++i) {
    std::string a = kit::argument(i).substr(0, 64);
    for (char& ch : a) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    if (a.rfind("FL=DOPITS", 0) == 0) {
      c.PitMode = true;
      gSession.AnswerFileName = "PITDIG.ANS";
    }
    if (a.rfind("FL=DOTIES", 0) == 0) {
      c.TieMode = true;
      int error = 0;
      OpenTieDB(kTieUnit, error);
      if (error != 0) StopTilk(1);
    }
  }
}

// Reads the current set. A missing file, a current set outside the file or a short record is a
// "FILE Error" and ends the run: a set that is not in the file is never edited or written.
void readAnswerSet() {
  const std::string name(gSession.AnswerFileName.trimmed());
  std::vector<std::uint8_t> rec(kAnswerRecl);
  bool ok = rt::openUnit(kAnswerUnit, name, rt::FileStatus::Old, rt::Access::Direct, kAnswerRecl) == rt::kOk;
  if (ok) {
    const long long records = rt::recordCount(kAnswerUnit);
    ok = records >= 1 && rt::readRecord(kAnswerUnit, 1, rec.data()) == rt::kOk;
    if (ok) {
      UnpackAnswerSet(rec.data(), gAnswerSet);
      gSession.CurrentSet = gAnswerSet.SetNumber;
      if (gSession.CurrentSet != 1) {
        ok = gSession.CurrentSet >= 1 && gSession.CurrentSet <= records &&
             rt::readRecord(kAnswerUnit, gSession.CurrentSet, rec.data()) == rt::kOk;
        if (ok) UnpackAnswerSet(rec.data(), gAnswerSet);
      }
    }
  }
  rt::closeUnit(kAnswerUnit);
  if (!ok) {
    // The folder on a line of its own; where the file is missing, how a project is laid out.
    const std::string folder = kit::currentFolder();
    std::string text = "Error in opening answer file - PLYDIG.ANS/PITDIG.ANS\r";
    if (const std::string what = rt::notAFile(rt::resolveExisting(name)); !what.empty())
      text += name + " in the folder\r" + folder + "\rcould not be read (" + what + ").";
    else if (common::FileExists(name) == 1)
      text += name + " in the folder\r" + folder + "\rcould not be read.";
    else
      text += name + " is not in the folder\r" + folder +
              "\r\rA project is one folder, and TILK is started in it: the map catalogue " +
              std::string(common::kMapNamesFile) + ", the control file " + std::string(common::kProjectFile) +
              ", a trace file pair for each map and the answer files PLYDIG.ANS and PITDIG.ANS lie there. "
              "No command makes a project: vt-demo FOLDER lays out the demo project in a new folder, to "
              "start one of your own from.";
    fileErrorBox(text);
    StopTilk(1);
  }
}

void writeAnswerSet() {
  const std::string name(gSession.AnswerFileName.trimmed());
  if (rt::openUnit(kAnswerUnit, name, rt::FileStatus::Old, rt::Access::Direct, kAnswerRecl) != rt::kOk) return;
  std::vector<std::uint8_t> rec(kAnswerRecl);
  PackAnswerSet(gAnswerSet, rec.data());
  rt::writeRecord(kAnswerUnit, gSession.CurrentSet, rec.data());
  rt::syncUnit(kAnswerUnit);
  rt::closeUnit(kAnswerUnit);
}

void modeSettings() {
  AnswerSet& a = gAnswerSet;
  if (a.AspectGiven == 0) a.AspectFactor = 1.0f;
  if (gCommandState.TieMode) {
    kit::showToolbar(kToolbarTie);
    gCommandState.TieName = a.TieNameAns;
    a.SingleLevelView = 0;
    a.Bullseye = 0;
    a.PlotEnabled = 0;
    a.CapPercent = std::min(std::max(a.CapPercent, 1), 100);
    a.CapDistance = std::min(std::max(a.CapDistance, -10000.0f), 10000.0f);
  } else {
    kit::showToolbar(gCommandState.PitMode ? kToolbarPit : kToolbarPlain);
  }
  if (a.OrderSections == 1) SectionOrder(a.CurMap);
  gSession.PlotText = a.PlotTextHiddenOn();
}

bool pitMode() { return gCommandState.PitMode; }
bool tieMode() { return gCommandState.TieMode; }

// Azimuth of the frame line P2 to P3 of an angled section, minus 90.
float sectionAngle() {
  const auto& c = gMapRecordBuffer.MapCorners;
  double dx = c[2][0] - c[1][0], dy = c[2][1] - c[1][1];
  const double len = std::sqrt(dx * dx + dy * dy);
  if (len > 0) {
    dx /= len;
    dy /= len;
  }
  const double a = std::fabs(dy) <= 0.001 ? 90.0 : std::atan(std::fabs(dx / dy)) * 57.29578;
  double az;
  if (dx > 0 && dy >= 0)
    az = a;
  else if (dx > 0)
    az = 180 - a;
  else if (dy <= 0)
    az = 180 + a;
  else
    az = 360 - a;
  return float(az - 90);
}

// Step 1 of a session: the map's record. A map that is not in the catalogue cannot be edited.
void readSessionMap() {
  const int map = gAnswerSet.CurMap;
  if (!common::ReadMapRecord(map)) {
    const std::string file(common::kMapNamesFile);
    // What stands in the file's place, when it is not a file (a link that loops, a folder).
    const std::string why = rt::notAFile(rt::resolveExisting(file));
    if (common::FileExists(file) != 1 && why.empty())
      fileErrorBox("ERROR: The map names file " + file + " is not in the folder\r" + kit::currentFolder());
    else if (common::FileExists(file) != 1)
      fileErrorBox("ERROR: The map names file " + file + " in the folder\r" + kit::currentFolder() +
                   "\rcannot be read: " + why);
    else
      fileErrorBox("ERROR: Map " + std::to_string(map) + " cannot be read from the map names file " + file +
                   (why.empty() ? std::string() : " (" + why + ")"));
    StopTilk(1);
  }
  gSession.SessionTitle = gMapRecordBuffer.MapTitle;
  if (!gCommandState.PitMode && gMapRecordBuffer.MapType == 6) gSession.SectionAngle = sectionAngle();
}

void setStatusBar() {
  if (kit::windowInfo(kit::InfoWidth) <= 800)
    kit::setStatusParts({5200, 950, 950, 900, 500, 500, 500});
  else
    kit::setStatusParts({6000, 700, 700, 680, 400, 400, 400});
}

// Steps 5 and 6: the working pair "TILK" from the map's own pair (TU pair in tie mode).
bool makeWorkingCopy(int mapType) {
  common::TraceBuffer& t = gTraceBuffer;
  gSession.MapStem = common::MapFileStem(gAnswerSet.CurMap);
  t.ReadSlot = 1;
  t.WriteSlot = 2;
  t.KeepAttrs = 1;
  t.SlotMapType[1] = mapType;
  t.SlotMapType[2] = mapType;
  const int st = common::copyit(gSession.MapStem, gSession.WorkStem, true, false, &gSession.Damage);
  common::CloseSlot(1);
  gRunLength = RunLengthState{};
  t.KeepAttrs = 0;
  t.ReadSlot = 2;
  return st == common::kCopyOk;
}

void openDisplays() {
  OPENPHAS();
  OpenDxfMap();
  if (gCommandState.PitMode) {
    BlockGradeOpen();
    ScanDesignSets();
  }
}

// Step 11: the home view and the map's frame.
void setHomeLimits() {
  float xmin, ymin, xmax, ymax;
  common::MapExtents(xmin, ymin, xmax, ymax);
  auto& h = gSession.HomeLimits;
  const int type = gMapRecordBuffer.MapType;
  if (type == 1) {
    const common::ProjectParams& p = common::gProjectParams;
    h = {0, float(p.ProjNX * p.ProjDX), 0, float(p.ProjNY * p.ProjDY)};
  } else if (type == 2 || type == 5) {
    h = {-xmin, -xmax, ymin, ymax};
  } else {
    h = {xmin, xmax, ymin, ymax};
  }
  common::SetMapGeometry();
}

void loadBackgroundPlot() {
  AnswerSet& a = gAnswerSet;
  if (a.PlotFileName.blank() || !rt::pathExists(a.PlotFileName.trimmed())) {
    a.PlotEnabled = 0;
    a.ShowPlot = 0;
    a.PlotFileName = " ";
  }
  if (a.PlotEnabled == 1) {
    PlotReset();
    PlotRead(1);
    PlotFit();
  }
}

// A session whose project control file did not give the values that place map points has every
// point converted with a wrong origin, or the map in a wrong frame: its map is not written back,
// and the session goes on. The name lists of the file do not place points. True when the save
// may go.
bool projectAllowsSave() {
  const int line = common::PlacingLineUnread();
  if (line == 0) return true;
  const std::string file(common::kProjectFile);
  std::string why;
  if (line == common::kFileUnopened)
    why = "the project control file " + file +
          " is missing or cannot be opened, and without its origin every point of the map would move.";
  else if (line == 2)
    why = "the project control file " + file +
          " could not be read at line 2, the origin and rotation, and without them every point of the map "
          "would move.";
  else if (line == 3 && common::PlacingCountRefused())
    why = "the project control file " + file +
          " holds at line 3, the block counts, a count that no project holds, and without them the map's frame "
          "would be wrong.";
  else
    why = "the project control file " + file + " could not be read at line " + std::to_string(line) +
          (line == 3 ? ", the block counts" : ", the block sizes") +
          ", and without them the map's frame would be wrong.";
  kit::messageBox(kit::BoxOk, kit::IconExclamation,
                  "The map is not saved: " + why +
                      "\rLeave with \"Exit, do NOT Save\", mend the file and edit the map again.",
                  "Map Not Saved", 1);
  return false;
}

// When the working copy could not take every entry of the map, the map's pair as it was is kept
// byte for byte before the save replaces it. True when the save may go.
bool keepDamagedPair() {
  const common::PairDamage& d = gSession.Damage;
  if (!d.any()) return true;
  std::string kept1, kept2;
  if (!common::KeepDamagedPair(gSession.MapStem, kept1, kept2)) {
    kit::messageBox(kit::BoxOk, kit::IconExclamation,
                    std::string("The map is not saved: ") +
                        (d.unread > 0 ? "some of its entries could not be read" : "its files were found damaged") +
                        ", and a copy of its files as they are could not be kept.",
                    "Map Not Saved", 1);
    return false;
  }
  const std::string dir(common::StemExt(gSession.MapStem, 'T', 'R', '1').trimmed());
  const std::string blocks(common::StemExt(gSession.MapStem, 'T', 'R', '2').trimmed());
  std::string what;
  if (d.cutAt >= 0) what += dir + " was found cut short at " + std::to_string(d.cutAt) + " bytes.\r";
  if (d.unread > 0) what += "Entries of the map that could not be read, left out of the save: " + std::to_string(d.unread) + ".\r";
  // The blocks are counted, not the entries the directory file lost, which its files do not tell.
  if (d.unreached > 0)
    what += "Blocks of " + blocks + " that no entry of " + dir + " reaches, their traces left out of the save: " +
            std::to_string(d.unreached) + ".\r";
  if (d.renamed > 0)
    what += "Entries whose names differed from their blocks', taken with the names of the blocks: " +
            std::to_string(d.renamed) + ".\r";
  if (d.unchecked) what += "The map's files could not be checked whole at the start of the session.\r";
  kit::messageBox(kit::BoxOk, kit::IconInformation,
                  what + "The map's files as they were are kept as " + kept1 + " and " + kept2 + ".", "Damaged Map Kept", 1);
  gSession.Damage = {};
  return true;
}

// Step 15: the working pair back into the map's own pair, and the save time. False when the
// copy failed: the map's files are as they were, and the session goes on on its working pair.
bool saveBack() {
  common::TraceBuffer& t = gTraceBuffer;
  if (!gCommandState.TieMode && (!projectAllowsSave() || !keepDamagedPair())) return false;
  t.ReadSlot = 2;
  t.WriteSlot = 1;
  t.KeepAttrs = 1;
  int st = common::kCopyOk;
  if (!gCommandState.TieMode) st = common::copyit(gSession.WorkStem, gSession.MapStem, true, true);
  // Tie mode keeps its work in the tie line database, appended in place.
  if (gCommandState.TieMode) rt::syncUnit(kTieUnit);
  common::CloseSlot(1);
  t.KeepAttrs = 0;
  if (st != common::kCopyOk) {
    t.ReadSlot = 2;
    t.WriteSlot = 2;
    return false;
  }
  gMapRecordBuffer.MapRecNo = gAnswerSet.CurMap;
  if (!gCommandState.TieMode) common::StampMap();
  return true;
}

// One editing session per map; returns when no move to a neighbouring map is asked for.
// False when the working copy could not be made.
bool runSessions() {
  for (;;) {
    readSessionMap();
    const int mapType = gMapRecordBuffer.MapType;
    kit::beep("ON");
    setStatusBar();
    if (!makeWorkingCopy(mapType)) return false;
    EditingSessionStart();
    openDisplays();
    // The table set-up of the previous map does not fit this one.
    ForgetTableFit();
    if (gAnswerSet.DigitizerInUse == 1) DIGSETUP();
    kit::setWindowTitle("Digitize " + gSession.SessionTitle.str());
    INITMENU(true);
    setHomeLimits();
    LoadCharset();
    loadBackgroundPlot();
    bool save = false;
    for (;;) {
      gSession.GoBack = false;
      gSession.GoFront = false;
      CommandLoop(save);
      if (!save || saveBack()) break;
    }
    common::CloseSlot(gTraceBuffer.ReadSlot);
    const int cur = gAnswerSet.CurMap;
    int next = -1;
    if (save && gSession.GoBack) next = gMapNeighbours.BackMap[std::size_t(cur)];
    if (save && gSession.GoFront) next = gMapNeighbours.FrontMap[std::size_t(cur)];
    if (next <= 0) return true;
    gAnswerSet.CurMap = next;
    gPlotTable.PlotChosen = 0;
    common::CloseSlot(3);
    common::CloseSlot(4);
    gSession.FirstView = false;
  }
}

void shutdown() {
  PlotDeleteSpillFiles();
  if (gCommandState.TieMode) {
    DropDuplicateTies(kTieUnit);
    rt::syncUnit(kTieUnit);
    rt::closeUnit(kTieUnit);
  }
  writeAnswerSet();
  kit::deleteFile("MINEDOUT.DEL");
}

int run() {
  openRootWindow();
  // Before any file of the project is read or written.
  int cause = 0;
  const rt::LockResult lock = rt::lockForProcess(kLockFile, &cause);
  if (lock == rt::LockResult::Held) {
    kit::messageBox(kit::BoxOk, kit::IconStop,
                    "Another TILK is working in this folder.\rOnly one TILK at a time can edit a project's maps.",
                    "TILK", 1);
    return 1;
  }
  if (lock != rt::LockResult::Taken) {
    kit::messageBox(kit::BoxOk, kit::IconStop,
                    std::string("TILK cannot take the lock of this folder, the file ") + kLockFile + ": " +
                        rt::causeIn(cause, kLockFile) + ".\rTILK needs " + kLockFile +
                        " there, readable by you: ask whoever may write the folder to make it (an empty file, "
                        "readable by all) or to let you write the folder, or work on a copy of the project in a "
                        "folder of your own.",
                    "TILK", 1);
    return 1;
  }
  common::VKRPROJN();
  common::LoadMapList();
  // A save cut short in an earlier run: each map's pair is made wholly old or wholly new before
  // any pair is read, or left as it is and not opened.
  common::RecoverPairs(common::gMapList.MapCount);
  markMapList();
  if (std::string why; !AuditOpen(&why))
    kit::messageBox(kit::BoxOk, kit::IconExclamation,
                    "The audit file " + std::string(kAuditFile) + " cannot be written (" + why + ", in the folder " +
                        rt::folderOf(kAuditFile) + "): the input of this run is not logged in it.",
                    "TILK Warning", 1);
  common::ReadScreenPal();
  int tablet = 0;
  ReadDigAnswers(tablet);
  if (tablet == 1) {
    int status = 0;
    TabletOpen(status);
  }
  gSession.FirstView = true;
  gSession.AnswerFileName = "PLYDIG.ANS";
  gCommandState.PitMode = false;
  gCommandState.TieMode = false;
  readModeSwitches();
  readAnswerSet();
  modeSettings();
  const bool ok = runSessions();
  shutdown();
  return ok ? 0 : 1;
}

}  // namespace

int MainProgram() {
  common::gDataHooks.Initmap = Initmap;
  common::gDataHooks.PitMode = pitMode;
  common::gDataHooks.TieMode = tieMode;
  InstallEditorCommands();
  common::ui::TellOverlongLines();
  InstallDrawHooks();
  int status = 0;
  try {
    status = run();
  } catch (const ProgramStop& stop) {
    status = stop.status;
  }
  rt::closeAllUnits();
  return status;
}

}  // namespace editor
