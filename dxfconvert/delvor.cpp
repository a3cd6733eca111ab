#include "dxfconvert/delvor.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "common/answerset.h"
#include "common/plotrecord.h"
#include "dxfconvert/answers.h"
#include "common/cpustate.h"
#include "common/numtext.h"
#include "common/ui.h"
#include "dxfconvert/dxfout.h"
#include "dxfconvert/interp.h"
#include "dxfconvert/options.h"
#include "dxfconvert/prescan.h"
#include "common/projectinfo.h"
#include "common/settings.h"
#include "dxfconvert/state.h"
#include "dxfconvert/tables.h"
#include "dxfconvert/ui.h"
#include "kit/os.h"
#include "kit/window.h"
#include "runtime/fmt.h"
#include "runtime/freefmt.h"
#include "runtime/iostat.h"
#include "runtime/openfile.h"
#include "runtime/paths.h"
#include "runtime/units.h"

namespace dxfconvert {

namespace {

constexpr const char* kAnsName = "DELVOR.ANS";
constexpr int kUsageString = 61001;  // string table entries of the program's resources
constexpr int kTitleString = 61002;
constexpr const char* kSelectorTitle = " Convert Plot to AutoCAD DXF Format";

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

std::string cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, std::min(n, s.size()))); }

// Position of the last case-blind occurrence of `what` in s, or npos.
std::size_t findLastNoCase(std::string_view s, std::string_view what) {
  return upper(s).rfind(upper(what));
}

std::string four(int n) {
  char b[16];
  std::snprintf(b, sizeof b, "%04d", n);
  return b;
}

// Root of a plot file name: the name cut before its last ".PLT".
std::string plotRootOf(std::string_view name) {
  std::string s(rt::trimRight(name));
  std::size_t p = findLastNoCase(s, ".PLT");
  if (p != std::string::npos) s.resize(p);
  return s;
}

void setPlotFiles(const std::string& root) {
  gConverterRun.ScaleFilePath = root + ".SCL";
  gConverterRun.PlotFilePath = root + ".PLT";
}

void setPlotLayerName() {
  gConverterRun.PlotLayerName = std::string(gConverterAnswerSet.LayerRoot.trimmed()) + four(gConverterRun.PlotNumber);
}

// Window size from the user's settings file; 1000 x 700 when it is missing or unreadable.
void readWindowSize(int& width, int& height) {
  width = 1000;
  height = 700;
  std::string here = kit::currentFolder();
  std::string folder;
  common::ProgramFolder(folder);
  kit::changeFolder(folder);
  std::string path;
  common::PAppData("WININFO.DAT", path, "QV");
  if (rt::pathExists(path)) {
    int u = rt::firstFreeUnit(10);
    if (rt::openUnit(u, path, rt::FileStatus::Old) == rt::kOk) {
      int w = 0, h = 0;
      if (rt::readFree(u, {w, h}) == rt::kOk) {
        width = w;
        height = h;
      }
      rt::closeUnit(u);
    }
  }
  kit::changeFolder(here);
}

// The root name of a DXF output before its last ".DXF"; ends the run when there is none.
std::string dxfRoot(std::string_view dxfName) {
  std::string s(rt::trimRight(dxfName));
  std::size_t p = findLastNoCase(s, ".DXF");
  if (p == std::string::npos) FailRunBox("Illegal output file chosen.  File MUST have .DXF extension");
  return s.substr(0, p);
}

// Gives the finished output its numbered name. The rename replaces an older file of that name
// in one step, so that one stays whole until the new one takes its place.
void renameNumbered(const std::string& from, const std::string& to) {
  if (!ui::RenameFile(rt::resolveExisting(from), rt::resolveExisting(to)))
    FailRunBox("ERROR: Cannot rename " + from + " to " + to);
  gConverterRun.NumberedOutputs.push_back(to);
}

// A layer name holding a control character would break the line structure of the DXF file: it
// is refused with a message naming it (its control characters shown in caret form), and the run
// goes on without it, ending with status 1.
void refuseControlCharacterLayers(ConverterAnswerSet& a) {
  std::string shown;
  for (int k = 1; k <= kPens; ++k) {
    if (!HoldsDxfControl(a.PenLayerName[std::size_t(k)].view())) continue;
    ShowDelvorMessage("WARNING: The layer name \"" + std::string(DxfTextValue(a.PenLayerName[std::size_t(k)].view(), shown)) +
                      "\" of pen " + std::to_string(k) + " in " + kAnsName +
                      " holds a control character.  It is not used: the entities of the pen go to layer 0.");
    a.PenLayerName[std::size_t(k)] = "";
    gConverterRun.InputWarned = true;
  }
  if (HoldsDxfControl(a.LayerRoot.view())) {
    ShowDelvorMessage("WARNING: The layer root \"" + std::string(DxfTextValue(a.LayerRoot.view(), shown)) + "\" in " +
                      kAnsName + " holds a control character.  It is not used: the plot layers are named LAYER0001 on.");
    a.LayerRoot = "LAYER";
    gConverterRun.InputWarned = true;
  }
}

// The name the output of plot `plot` will bear once the run is done, when it is not the output
// name itself: with one file per plot of a file of several plots, the output name numbered with
// the plot's number. "" otherwise.
std::string numberedName(const std::string& name, int plot) {
  const ConverterRun& run = gConverterRun;
  if (run.SelectedPlot != 0 || gConverterAnswerSet.SingleDxf != 0 || run.ScanPlotCount < 2) return "";
  const std::size_t p = findLastNoCase(name, ".DXF");
  return p == std::string::npos ? "" : name.substr(0, p) + "_" + four(plot) + ".DXF";
}

// What a close of the output of plot `plot` that did not end in place and lasting left on disk.
// An output that could not be written is named as the user will look for it (the numbered name
// of its plot), with the system's reason and, for a full disk, what to do; the files of the
// plots before it are kept.
std::string closeFailure(const DxfFile::Closed& c, int plot) {
  using rt::Committed;
  if (c.file == Committed::Nothing) {
    const std::string numbered = numberedName(c.fileName, plot);
    const std::string dxf = numbered.empty() ? c.fileName : numbered;
    std::string t = "ERROR: Could not write ";
    t += c.failed != c.fileName || numbered.empty() ? c.failed : numbered + " (the DXF file of plot " + std::to_string(plot) + ")";
    if (c.error != 0) t += ": " + rt::causeIn(c.error, c.failed);
    t += ".";
    // The older files of those names, which stay as they were.
    const bool older = rt::pathExists(dxf), olderScript = c.scripted && rt::pathExists(c.scriptName);
    if (older && olderScript) t += "  " + dxf + " and " + c.scriptName + " were left as they were.";
    else if (older || olderScript) t += "  The older " + (older ? dxf : c.scriptName) + " was left as it was.";
    const std::vector<std::string>& done = gConverterRun.NumberedOutputs;
    if (done.empty() && !older) t += "  No DXF file was written.";
    if (done.size() == 1) t += "  That of plot 1 is " + done.front() + ".";
    if (done.size() > 1)
      t += "  Those of plots 1 to " + std::to_string(done.size()) + " are " + done.front() + " to " + done.back() + ".";
    if (c.error == ENOSPC || c.error == EDQUOT)
      t += "  Make room on that disk, or name an output file on another disk, and convert again.";
    return t;
  }
  const bool both = c.scripted && c.script != Committed::Nothing;
  std::string t = "ERROR: " + c.fileName + (both ? " and " + c.scriptName + " were written" : " was written");
  if (c.scripted && !both) {
    t += ", but its layer script " + c.scriptName + " could not be put in place";
    switch (c.olderScript) {
      case DxfFile::Closed::OlderScript::None: t += "."; break;
      case DxfFile::Closed::OlderScript::Removed:
        t += ": the older " + c.scriptName + ", which belonged to the older DXF file, was removed.";
        break;
      case DxfFile::Closed::OlderScript::Kept:
        t += ": the older " + c.scriptName + " beside it belongs to the older DXF file and could not be removed.";
        break;
    }
    if (c.file == Committed::NotDurable)
      t += "  The folder could not be synced: " + c.fileName + " may not outlast a power loss.";
    return t;
  }
  return t + ", but the folder could not be synced: " + (both ? "they" : "it") + " may not outlast a power loss.";
}

// Puts the finished output of plot `plot` (and its script) in place; a failure says what is on
// disk.
void closeOutput(DxfFile& out, int plot) {
  if (!out.close()) FailRunBox(closeFailure(out.closed(), plot));
}

bool hasDxfExtension(std::string_view name) { return findLastNoCase(rt::trimRight(name), ".DXF") != std::string::npos; }

constexpr const char* kNoDxfExtension = "Illegal output file chosen.  File MUST have .DXF extension";

// True when the output name is one of the files the run reads: writing it would destroy them.
bool namesAnInput(const std::string& out, const std::vector<std::string>& inputs) {
  for (const auto& in : inputs) {
    if (!in.empty() && ui::SameFile(rt::resolveExisting(out), rt::resolveExisting(in))) return true;
  }
  return false;
}

// An output name that would replace an input is refused before anything is written.
void checkOutputName(const std::string& out, const std::vector<std::string>& inputs) {
  if (namesAnInput(out, inputs))
    FailRunBox("ERROR: The output file " + out + " is an input of this run.  Nothing was written.");
}

// Reads the answer set of a batch run: record 1 names the set used last.
bool loadBatchSet(int recl) {
  int u = rt::firstFreeUnit(10);
  // A folder in the file's place reads no record: it is refused as a FIFO is.
  const std::string notAFile = rt::notAFile(rt::resolveExisting(kAnsName));
  errno = 0;
  if (const int st = notAFile.empty() ? rt::openUnit(u, kAnsName, rt::FileStatus::Old, rt::Access::Direct, recl)
                                       : int(rt::kNotAFile);
      st != rt::kOk) {
    const int cause = st == rt::kNotFound ? ENOENT : errno != 0 ? errno : EIO;
    const std::string why = notAFile.empty() ? rt::causeIn(cause, kAnsName) : notAFile + ", in the folder " + rt::folderOf(kAnsName);
    ShowDelvorMessage(std::string("Error: Could not open ") + kAnsName + ": " + why +
                      ".\rA batch run converts with the answer set used last in " + kAnsName +
                      ": an interactive run (delvor FN=root) makes the file and keeps the set it converts with, and "
                      "vt-demo FOLDER lays out a project that has one.");
    throw RunEnd{1};
  }
  std::vector<std::uint8_t> rec(static_cast<std::size_t>(recl));
  auto readError = [&](int st) {
    rt::closeUnit(u);
    char num[16];
    std::snprintf(num, sizeof num, "%8d", st);
    ShowDelvorMessage(std::string("Error: Could not read ") + kAnsName + " " + std::string(rt::trimRight(num)));
    throw RunEnd{1};
  };
  int st = rt::readRecord(u, 1, rec.data());
  if (st != rt::kOk) readError(st);
  // Records of another length (a version the upgrade does not know, or an upgrade that could
  // not be made) would be taken apart at the wrong places.
  if (rt::getI4(rec.data(), 68) != kAnsRecl) {
    rt::closeUnit(u);
    ShowDelvorMessage(std::string("There is a problem with answer file ") + kAnsName + "\r" +
                      " The file size is not compatable with this version.");
    throw RunEnd{1};
  }
  int set = rt::getI4(rec.data(), 0);
  if (set <= 0) {
    rt::closeUnit(u);
    return false;
  }
  st = rt::readRecord(u, set, rec.data());
  if (st != rt::kOk) readError(st);
  UnpackAnswerSet(rec.data(), gConverterAnswerSet);
  rt::closeUnit(u);
  return true;
}

// The answer set of an interactive run, chosen in the selector; false when none was chosen.
bool loadInteractiveSet(int recl, int& unit, int& set) {
  unit = rt::firstFreeUnit(10);
  int holds = 0;
  common::ANSLST(unit, kAnsName, recl, set, holds, kSelectorTitle);
  if (set == 0) return false;
  std::vector<std::uint8_t> rec(static_cast<std::size_t>(recl));
  if (holds != 0 && rt::readRecord(unit, set, rec.data()) == rt::kOk) {
    UnpackAnswerSet(rec.data(), gConverterAnswerSet);
  } else {
    DefaultAnswerSet(gConverterAnswerSet);
    gConverterRun.PenUsed.fill(false);
  }
  return true;
}

// Writes the chosen set back and makes it the current set of record 1.
void saveInteractiveSet(int unit, int set, int recl) {
  std::vector<std::uint8_t> rec(static_cast<std::size_t>(recl));
  gConverterAnswerSet.RecordLength = kAnsRecl;
  // A record holds its own number in its first field (record 1 then gets the current set's): a
  // set started from the defaults has none yet.
  gConverterAnswerSet.SetNumber = set;
  PackAnswerSet(gConverterAnswerSet, rec.data());
  bool saved = rt::writeRecord(unit, set, rec.data()) == rt::kOk;
  if (saved && rt::readRecord(unit, 1, rec.data()) == rt::kOk) {
    rt::putI4(rec.data(), 0, set);
    saved = rt::writeRecord(unit, 1, rec.data()) == rt::kOk;
  }
  // After a failed write the record on disk is not the edited set: the run goes on with the
  // set as edited, and the user is told it was not kept.
  if (saved && rt::readRecord(unit, set, rec.data()) == rt::kOk) UnpackAnswerSet(rec.data(), gConverterAnswerSet);
  rt::closeUnit(unit);
  if (!saved) {
    ErrorBox("ERROR: Could not save answer set " + std::to_string(set) + " in " + kAnsName);
    gConverterRun.InputWarned = true;
  }
}

void readUnitsFile(const std::string& name) {
  int u = rt::firstFreeUnit(10);
  if (rt::openUnit(u, name, rt::FileStatus::Old) != rt::kOk) {
    ShowDelvorMessage("Error: Could not open " + name);
    throw RunEnd{1};
  }
  std::string line;
  if (rt::readLine(u, line) == rt::kOk) common::gProjectInfo.UNITS = line;
  rt::closeUnit(u);
}

void checkScaleFile() {
  std::string name = gConverterRun.ScaleFilePath.str();
  if (!rt::pathExists(name)) {
    // Where it was looked for, and whether the plot file is missing too.
    const std::string plot = gConverterRun.PlotFilePath.str();
    FailRunBox("Could not find scale file " + name + " in the folder " + rt::folderOf(name) +
               (rt::pathExists(plot) ? "." : "; the plot file " + plot + " is missing too."));
  }
  int u = rt::firstFreeUnit(10);
  double v[4];
  if (rt::openUnit(u, name, rt::FileStatus::Old) != rt::kOk) FailRunBox("Could not read scale file " + name);
  int st = rt::readFree(u, {v[0], v[1], v[2], v[3]});
  rt::closeUnit(u);
  if (st != rt::kOk) FailRunBox("Could not read scale file " + name);
}

// Opens the real output of a plot, with its tables and the ENTITIES section start.
void openOutput(DxfFile& out) {
  std::string name = gConverterAnswerSet.DxfFileName.str();
  if (!out.create(name)) {
    const std::string numbered = numberedName(name, gConverterRun.PlotNumber);
    FailRunBox("ERROR: Cannot open DXF output file " + name + ": " + rt::causeIn(out.error(), name) + "." +
               (numbered.empty() ? ""
                                 : "  It is the file of plot " + std::to_string(gConverterRun.PlotNumber) +
                                       ", to be named " + numbered + "."));
  }
  ResetLayerColourCache();
  out.setKeepPolylines(gConverterRun.ScanSawXdata);
  WriteDxfTables(out);
  WriteEntitiesStart(out);
}

void openNullOutput(DxfFile& out) {
  if (!out.openNull()) FailRunBox("ERROR: Cannot open the null device");
  ResetLayerColourCache();
  WriteDxfTables(out);
  WriteEntitiesStart(out);
}

}  // namespace

std::string UsageText() { return kit::resourceString(kUsageString); }

// The longest file name of the command line, in characters.
constexpr std::size_t kFileNameLimit = 256;

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine c;
  c.noArguments = args.empty();
  for (const auto& a0 : args) {
    std::string a = cut(a0, 128);
    if (a.rfind("IX=", 0) == 0 || a.rfind("IY=", 0) == 0) {
      int v = 0;
      if (rt::readFreeText(a.substr(3), {v}) == rt::kOk) (a[1] == 'X' ? c.x : c.y) = v;
    }
  }
  if (!args.empty() && upper(rt::trimRight(cut(args[0], 128))) == "BATCH") {
    c.batch = true;
    if (args.size() >= 2) {
      c.plotRoot = plotRootOf(rt::toSlashes(cut(args[1], kFileNameLimit)));
      c.plotGiven = true;
    }
    if (args.size() >= 3) c.fileOut = rt::toSlashes(rt::trimRight(cut(args[2], kFileNameLimit)));
    for (std::size_t k = 1; k <= 2 && k < args.size(); ++k)
      if (c.tooLong.empty() && rt::trimRight(args[k]).size() > kFileNameLimit) c.tooLong = std::string(rt::trimRight(args[k]));
    if (args.size() >= 4) {
      std::string s = upper(rt::trimRight(cut(args[3], 128)));
      double v = 0;
      if (s != "UNSCALED") {
        if (rt::parseReal(s, v) && v > 0) c.batchScale = v;
        else c.badScale = std::string(rt::trimRight(cut(args[3], 128)));
      }
    }
    return c;
  }
  for (const auto& a0 : args) {
    std::string a = cut(a0, 128);
    std::string rest = a.size() > 3 ? std::string(rt::trimRight(a.substr(3))) : std::string();
    if (a.rfind("FN=", 0) == 0) {
      c.plotRoot = rt::toSlashes(rest);
      c.plotGiven = true;
    } else if (a.rfind("VK=", 0) == 0) {
      c.unitsFile = rt::toSlashes(cut(rest, 15));
      c.unitsGiven = true;
    } else if (a.rfind("NU=", 0) == 0) {
      std::string_view t = rest;
      while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
      rt::parseInt(t, c.selectedPlot);
    }
  }
  return c;
}

namespace {

// What one run works with besides the program's blocks. Made per run: it first puts the blocks
// back to the program's initial state, since a process may run DELVOR more than once (tests do).
struct DelvorRun {
  explicit DelvorRun(const std::vector<std::string>& args) {
    gConverterRun = ConverterRun{};
    gConverterAnswerSet = ConverterAnswerSet{};
    common::gProjectInfo = common::ProjectInfo{};
    gPlotState = PlotState{};
    gPlotGeometryTable = PlotGeometryTable{};
    cl = ParseCommandLine(args);
  }

  // The files the run reads: no output may take the place of one of them.
  std::vector<std::string> inputs() const {
    const ConverterRun& run = gConverterRun;
    return {run.PlotFilePath.str(), run.ScaleFilePath.str(), kAnsName, "PROJINFO.DAT", "PROJINFO",
            run.UnitsFileName.str()};
  }

  CommandLine cl;
  int recl = kAnsRecl;
  int ansUnit = 0, set = 0;  // interactive: the answer file's unit and the chosen set
  std::string caption;       // of the options dialog
};

// The main window (hidden in batch) and the command line's plot, units and plot number. A
// status when the run ends here.
std::optional<int> openWindow(DelvorRun& r) {
  ConverterRun& run = gConverterRun;
  const CommandLine& cl = r.cl;
  kit::RootWindowSpec spec;
  spec.style = kit::StyleCaption | kit::StyleMinimise;
  spec.x = cl.x;
  spec.y = cl.y;
  spec.title = kit::resourceString(kTitleString);
  readWindowSize(spec.width, spec.height);

  run.OkToAll = 0;
  run.BatchMode = cl.batch;
  if (cl.batch) {
    spec.style |= kit::StyleHidden;
    if (cl.plotGiven) setPlotFiles(cl.plotRoot);
  }
  kit::openRootWindow(spec);
  // A name cut to the length a file name may have would name another file.
  if (!cl.tooLong.empty())
    FailRunBox("ERROR: The file name " + cl.tooLong + " is too long: " + std::to_string(cl.tooLong.size()) +
               " characters, at most " + std::to_string(kFileNameLimit) + ".  Nothing was written.");
  if (cl.batch) return std::nullopt;
  if (cl.noArguments) {
    ShowDelvorMessage(UsageText());
    return 0;
  }
  if (cl.plotGiven) setPlotFiles(cl.plotRoot);
  if (cl.unitsGiven) run.UnitsFileName = cl.unitsFile;
  run.SelectedPlot = cl.selectedPlot;
  // A negative plot number selects no plot, yet would write every plot under the one output
  // name, each replacing the one before: it is refused before anything is written.
  if (run.SelectedPlot < 0) {
    ShowDelvorMessage("ERROR: NU=" + std::to_string(run.SelectedPlot) + " names no plot.  No DXF file was written.");
    return 1;
  }
  return std::nullopt;
}

// The answer file, upgraded when it is of an older version, and the set of the run: in batch
// the set used last, else the one chosen in the selector. A status when the run ends here.
std::optional<int> chooseAnswerSet(DelvorRun& r) {
  int status = 0, foundRecl = 0;
  CheckAnsFile(kAnsName, status, foundRecl);
  if (status == 0) {
    std::array<rt::Text<12>, 5> backups = {rt::Text<12>("DELVORV1.ANS"), rt::Text<12>("DELVORV2.ANS"), {}, {}, {}};
    UpdateVn("DELVOR", kAnsName, foundRecl, backups, {kAnsReclV1, kAnsReclV2, -1, -1, -1}, kAnsRecl);
  }
  r.recl = kAnsRecl;
  common::RoundRecl(r.recl);
  if (r.cl.batch) {
    if (!loadBatchSet(r.recl)) return 1;  // record 1 names no set: nothing is converted
  } else {
    if (!loadInteractiveSet(r.recl, r.ansUnit, r.set)) return 0;
  }
  refuseControlCharacterLayers(gConverterAnswerSet);
  return std::nullopt;
}

// Batch, before the units are read: the plot file of the set unless the command line names
// one, and the output name checked before anything is written.
void checkBatchOutput(const DelvorRun& r) {
  ConverterRun& run = gConverterRun;
  const ConverterAnswerSet& a = gConverterAnswerSet;
  if (run.PlotFilePath.blank()) setPlotFiles(plotRootOf(a.PlotFileName.view()));
  // With one file per plot the name must end in ".DXF" to be numbered: a name without it is
  // refused before anything is written (it might name one of the inputs).
  std::string out = r.cl.fileOut.empty() ? a.DxfFileName.str() : r.cl.fileOut;
  if (a.SingleDxf == 0 && !hasDxfExtension(out)) FailRunBox(kNoDxfExtension);
  checkOutputName(out, r.inputs());
}

// The length units: from the VK= file, else from the project information.
void readUnits(const DelvorRun& r) {
  if (r.cl.unitsGiven) {
    readUnitsFile(gConverterRun.UnitsFileName.str());
    return;
  }
  int st = common::ReadProjInfo();
  if (st == 1) throw RunEnd{1};
  if (st == 2) gConverterRun.InputWarned = true;  // the run goes on with what was read, and ends with status 1
}

// Batch: the command line's output name and scale replace the set's.
void applyBatchArguments(const DelvorRun& r) {
  ConverterAnswerSet& a = gConverterAnswerSet;
  const CommandLine& cl = r.cl;
  if (!cl.fileOut.empty()) a.DxfFileName = cl.fileOut;
  if (cl.batchScale > 0) a.PlotScale = float(cl.batchScale);
  // A scale that does not read as a number above zero is reported; the run goes on with the
  // set's scale and ends with status 1.
  if (!cl.badScale.empty()) {
    std::string used = rt::format(std::string(common::rfmt(a.PlotScale).trimmed()), {double(a.PlotScale)});
    used.erase(0, used.find_first_not_of(' '));
    ShowDelvorMessage("WARNING: The scale " + cl.badScale + " is not a number above zero.  The scale " + used +
                      " of the answer set is used.");
    gConverterRun.InputWarned = true;
  }
}

// The caption of the options dialog; a selected plot goes to one file.
void setCaption(DelvorRun& r) {
  ConverterRun& run = gConverterRun;
  ConverterAnswerSet& a = gConverterAnswerSet;
  r.caption = "Convert File " + run.PlotFilePath.str() + " to ACAD DXF";
  if (run.SelectedPlot != 0) {
    r.caption = "Convert File " + run.PlotFilePath.str() + " Plot # " + four(run.SelectedPlot) + " to ACAD DXF";
    a.PlotFileName = run.PlotFilePath;
    a.SingleDxf = 0;
  } else if (!r.cl.batch && r.cl.plotGiven) {
    // The file named by FN= is the one to convert: it fills the dialog's plot file field.
    a.PlotFileName = run.PlotFilePath;
  }
  r.caption = cut(r.caption, 64);
}

// Interactive: the options dialog until its entries can be used, then the plot and scale files
// it names, the output name checked, and the set saved. A status when the run ends here.
std::optional<int> interactiveOptions(DelvorRun& r) {
  ConverterRun& run = gConverterRun;
  ConverterAnswerSet& a = gConverterAnswerSet;
  // With one file per plot the DXF name must end in ".DXF" to be numbered: a name without it
  // is refused before any plot is written under it, and the dialog comes again with the
  // user's entries.
  for (;;) {
    DxfOptionsDialog(r.caption, run.PlotNumber, run.SelectedPlot);
    if (run.OptionsCancelled != 0) {
      rt::closeUnit(r.ansUnit);
      return run.InputWarned ? 1 : 0;
    }
    if (a.SingleDxf != 0 || run.SelectedPlot != 0 || hasDxfExtension(a.DxfFileName.view())) break;
    ErrorBox(kNoDxfExtension);
  }
  std::string plotName = a.PlotFileName.str();
  std::size_t p = findLastNoCase(plotName, ".PLT");
  if (p == std::string::npos) {
    rt::closeUnit(r.ansUnit);
    FailRunBox("Illegal plot file chosen.  File MUST have .PLT extension");
  }
  run.ScaleFilePath = plotName.substr(0, p + 1) + "SCL";
  run.PlotFilePath = plotName;
  if (namesAnInput(a.DxfFileName.str(), r.inputs())) {
    rt::closeUnit(r.ansUnit);
    checkOutputName(a.DxfFileName.str(), r.inputs());
  }
  ui::BusyCursor(true);
  if (a.PenColour[kPens] < 0) a.PenColour[kPens] = 5;
  saveInteractiveSet(r.ansUnit, r.set, r.recl);
  return std::nullopt;
}

// What every plot of the run shares: the layer names, the text width and the scale factor.
void setRunSettings() {
  ConverterRun& run = gConverterRun;
  ConverterAnswerSet& a = gConverterAnswerSet;
  // Layer names of the script are upper case, as the pen grid enters them; an older or
  // upgraded set may still hold lower-case ones.
  if (a.PenMode == 2) {
    for (auto& name : a.PenLayerName) name = upper(name.view());
  }
  setPlotLayerName();
  run.NumberedDxfName = a.DxfFileName;
  run.TextWidthFactor = 0.857142866f;
  gPlotState.CurrentElevation = kElevationNone;
  run.PlotScaleFactor = a.PlotScale;
  if (common::gProjectInfo.UNITS == "METERS") run.PlotScaleFactor = run.PlotScaleFactor / 39.37;
}

// Converts the plot file, plot by plot, into the DXF outputs; the run's status.
int convert(const DelvorRun& r) {
  ConverterRun& run = gConverterRun;
  ConverterAnswerSet& a = gConverterAnswerSet;
  checkScaleFile();
  std::string plotPath = run.PlotFilePath.str();
  if (!rt::pathExists(plotPath)) {
    ShowDelvorMessage("ERROR: " + plotPath + " does not exist");
    throw RunEnd{1};
  }
  common::PlotStream in;
  if (in.open(plotPath) != common::PlotStatus::Ok) FailRun("ERROR: Cannot read plot file " + plotPath);

  DxfFile out;
  std::string dxfName = a.DxfFileName.str();
  SetupRunGeometry();
  for (;;) {
    common::ClearVectorUpperState();
    ResetPlotState();
    if (run.PlotNumber == 1) {
      run.PenUsed.fill(false);
      ScanPlotFile(in, gPlotGeometryTable);
      in.rewind();
    } else if (run.SelectedPlot == 0 && a.SingleDxf == 0) {
      std::string root = dxfRoot(dxfName);
      renameNumbered(dxfName, root + "_" + four(run.PlotNumber - 1) + ".DXF");
      run.NumberedDxfName = root + "_" + four(run.PlotNumber) + ".DXF";
      std::string cap = cut("Convert File " + run.PlotFilePath.str() + " to ACAD DXF, plot #" + four(run.PlotNumber), 64);
      if (!r.cl.batch && run.OkToAll != 1) {
        ui::BusyCursor(false);
        DxfOptionsDialog(cap, run.PlotNumber, run.SelectedPlot);
        if (run.OptionsCancelled != 0) return run.InputWarned ? 1 : 0;
        ui::BusyCursor(true);
        dxfName = a.DxfFileName.str();
      }
    }
    SetupPlotGeometry(run.PlotNumber);
    const bool skipped = run.SelectedPlot > 0 && run.PlotNumber != run.SelectedPlot;
    if (skipped && a.SingleDxf == 0) {
      openNullOutput(out);
    } else if (!skipped && (a.SingleDxf == 0 || run.PlotNumber == 1)) {
      openOutput(out);
    }
    PlotEnd end = InterpretPlot(in, out);
    if (end == PlotEnd::EndOfPlot) {
      ++run.PlotNumber;
      setPlotLayerName();
      if (a.SingleDxf == 1) continue;
      WriteDxfEnd(out);
      closeOutput(out, run.PlotNumber - 1);
      continue;
    }
    WriteDxfEnd(out);
    closeOutput(out, run.PlotNumber);
    if (run.SelectedPlot == 0 && a.SingleDxf == 0) {
      std::string root = dxfRoot(dxfName);
      if (run.PlotNumber >= 2) renameNumbered(dxfName, root + "_" + four(run.PlotNumber) + ".DXF");
    }
    if (run.SelectedPlot > run.PlotNumber) {
      ShowDelvorMessage("ERROR: Plot # " + four(run.SelectedPlot) + " is not in the plot file " + plotPath +
                        ", which holds " + std::to_string(run.PlotNumber) + " plot(s).  No DXF file was written.");
      return 1;
    }
    break;
  }
  ui::BusyCursor(false);
  return run.InputWarned ? 1 : 0;
}

int runDelvor(const std::vector<std::string>& args) {
  DelvorRun r(args);
  if (std::optional<int> ended = openWindow(r)) return *ended;
  if (std::optional<int> ended = chooseAnswerSet(r)) return *ended;
  if (r.cl.batch) checkBatchOutput(r);
  readUnits(r);
  if (r.cl.batch) applyBatchArguments(r);
  setCaption(r);
  gConverterRun.PlotNumber = 1;
  if (!r.cl.batch) {
    if (std::optional<int> ended = interactiveOptions(r)) return *ended;
  }
  setRunSettings();
  return convert(r);
}

}  // namespace

int RunDelvor(const std::vector<std::string>& args) {
  int status = 0;
  try {
    status = runDelvor(args);
  } catch (const RunEnd& e) {
    status = e.status;
  }
  rt::closeAllUnits();
  return status;
}

// What the printed usage adds to the usage text: the scale keyword and the interactive start.
constexpr const char* kMoreUsage =
    "  Scale UNSCALED (or none) keeps the plot scale of the answer set.\n"
    "A batch run converts with the answer set used last in DELVOR.ANS of the current folder.\n"
    "\n"
    "Interactive use (answer-set choice, options dialog and pen grids):\n"
    "DELVOR [FN=root] [NU=n] [VK=file] [IX=x] [IY=y]\n"
    "  FN=root   converts root.PLT with its scale file root.SCL (the options dialog shows it)\n"
    "  NU=n      converts only plot n of the file, into the answer set's DXF file\n"
    "  VK=file   takes the length units from the first line of file instead of PROJINFO.DAT\n"
    "  IX=, IY=  place the window\n"
    "An interactive run makes DELVOR.ANS when it is missing and keeps the set it converts with.\n";

int DelvorMain(int argc, char** argv) {
  kit::start(argc, argv, "delvor");
  common::ui::TellOverlongLines();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  // "--help", and a bare start where no window could show the usage box, print the usage text.
  const bool help = std::find(args.begin(), args.end(), "--help") != args.end();
  if (help || (args.empty() && !kit::canShowWindows())) {
    std::string text = UsageText();
    std::replace(text.begin(), text.end(), '\r', '\n');
    std::printf("%s\n%s", text.c_str(), kMoreUsage);
    if (help) std::printf("Window system module: %s\n", kit::windowModule().c_str());
    return kit::finish(0);
  }
  return kit::finish(RunDelvor(args));
}

}  // namespace dxfconvert
