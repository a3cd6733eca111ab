// Batch runs end to end: the command line, the output names, the selected plot, and the
// failures with their messages and exit status.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "dxfcheck.h"
#include "filecalls.h"
#include "dxfconvert/delvor.h"
#include "common/projectinfo.h"
#include "kit/record.h"
#include "kit/resources.h"
#include "runprogram.h"

using namespace dxfconvert;
using namespace dxftest;

namespace {

const std::string kPlot1 = "39\n0,0,0,0,0,0\n6\n1\n3\n0,0\n1\n1,1\n";
std::string plots(int n, const std::string& tail = "9\n") {
  std::string s;
  for (int k = 1; k <= n; ++k) {
    s += "39\n" + std::to_string(k) + ",0,0," + std::to_string(k) + ",0,0\n6\n" + std::to_string(k) + "\n43\n" +
         std::to_string(k) + ",0\n2\n1\n";
    if (k < n) s += "7\n";
  }
  return s + tail;
}

void fixture(const std::string& plot, const ConverterAnswerSet& a, bool scale = true) {
  writeFile("CELL.PLT", plot);
  if (scale) writeFile("CELL.SCL", "0 10 0 10\n");
  writeAnswerFile("DELVOR.ANS", {a}, 1);
}

int run(std::vector<std::string> args) {
  kit::record::reset();
  kit::record::setRootHidden(true);
  return RunDelvor(args);
}

// A message with "@DIR@" standing for the current folder, as a message names it.
std::string inFolder(std::string text) {
  const std::string dir = std::filesystem::current_path().string();
  for (std::size_t p; (p = text.find("@DIR@")) != std::string::npos;) text.replace(p, 5, dir);
  return text;
}

std::string lastBox() {
  const auto& l = kit::record::log();
  for (auto it = l.rbegin(); it != l.rend(); ++it) {
    if (it->rfind("box ", 0) == 0) return *it;
  }
  return "";
}

// The first circle's centre X of a file: tells which plot it holds (plot k has its circle at k,
// offset by k).
std::string firstCircleX(const std::string& path) {
  std::vector<std::string> l = lines(readFile(path));
  for (std::size_t i = 0; i + 5 < l.size(); ++i) {
    if (l[i] == "CIRCLE") {
      for (std::size_t j = i; j + 1 < l.size(); j += 2) {
        if (l[j + 1] == " 10") return l[j + 2];
      }
    }
  }
  return "";
}

}  // namespace

TEST(CommandLine, EveryForm) {
  struct Case {
    std::vector<std::string> args;
    bool batch;
    std::string root, out;
    double scale;
    int plot, x, y;
  } cases[] = {
      {{"batch", "cell"}, true, "cell", "", -1, 0, -1, -1},
      {{"BATCH", "CELL.PLT", "OUT.DXF", "unscaled"}, true, "CELL", "OUT.DXF", -1, 0, -1, -1},
      {{"BATCH", "CELL.PLT", "OUT.DXF", "0"}, true, "CELL", "OUT.DXF", -1, 0, -1, -1},  // not above zero
      {{"BATCH", "CELL.PLT", "OUT.DXF", "250.5"}, true, "CELL", "OUT.DXF", 250.5, 0, -1, -1},
      {{"BATCH", "CELL.PLT", "100.0"}, true, "CELL", "100.0", -1, 0, -1, -1},
      {{"Batch", "cell.plt"}, true, "cell", "", -1, 0, -1, -1},
      {{"BATCH", "a.plt.CELL.Plt"}, true, "a.plt.CELL", "", -1, 0, -1, -1},
      {{"BATCH", "CELL", "O.DXF", "5", "NU=0003", "IX=000120"}, true, "CELL", "O.DXF", 5, 0, 120, -1},
      {{"FN=CELL", "NU=0003", "VK=VKPCFINF.DAT", "IX=000100", "IY=000050"}, false, "CELL", "", -1, 3, 100, 50},
      {{"fn=CELL", "nu=0002", "IX=******", "IY=-12"}, false, "", "", -1, 0, -1, -12},
      {{"FN=A", "FN=B"}, false, "B", "", -1, 0, -1, -1},
  };
  for (const auto& c : cases) {
    CommandLine cl = ParseCommandLine(c.args);
    std::string what = c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "");
    EXPECT_EQ(cl.batch, c.batch) << what;
    EXPECT_EQ(cl.plotRoot, c.root) << what;
    EXPECT_EQ(cl.fileOut, c.out) << what;
    EXPECT_EQ(cl.batchScale, c.scale) << what;
    EXPECT_EQ(cl.selectedPlot, c.plot) << what;
    EXPECT_EQ(cl.x, c.x) << what;
    EXPECT_EQ(cl.y, c.y) << what;
  }
  EXPECT_TRUE(ParseCommandLine({"FN=CELL", "VK=VKPCFINF.DAT"}).unitsGiven);
  EXPECT_EQ(ParseCommandLine({"VK=ABCDEFGHIJKLMNOPQRS"}).unitsFile, "ABCDEFGHIJKLMNO");
}

TEST(CommandLine, NoArgumentsShowsTheUsageAndWritesNothing) {
  enterScratch(testName());
  kit::record::reset();
  kit::addResources(readFile(std::string(std::getenv("VT_SOURCE_DIR")) + "/resources/delvor/strings.txt"));
  EXPECT_EQ(RunDelvor({}), 0);
  EXPECT_NE(lastBox().find("box DELVOR | AutoCAD DXF Plotter Driver\\nBatch Useage is as follows: "), std::string::npos)
      << lastBox();
  for (const auto& e : std::filesystem::directory_iterator(".")) {
    EXPECT_TRUE(e.is_directory()) << e.path();  // only the settings folder
  }
}

struct NamingCase {
  const char* name;
  std::string plot;
  std::vector<std::string> files;   // DXF files the run leaves, in order of their plots
  std::vector<std::string> absent;
};

class OutputNames : public ::testing::TestWithParam<NamingCase> {};

TEST_P(OutputNames, FollowThePlots) {
  const NamingCase& c = GetParam();
  enterScratch(testName());
  writeFile("OUT_0002.DXF", "older file");
  fixture(c.plot, defaultSet());
  ASSERT_EQ(run({"BATCH", "CELL", "OUT.DXF"}), 0) << lastBox();
  for (std::size_t k = 0; k < c.files.size(); ++k) {
    expectValidDxf(c.files[k]);
    std::string x = firstCircleX(c.files[k]);
    if (!x.empty()) {
      EXPECT_EQ(x, "        " + std::to_string(2 * (k + 1)) + ".00000") << c.files[k];  // circle k at 2k
    }
  }
  for (const auto& f : c.absent) EXPECT_FALSE(exists(f)) << f;
}

INSTANTIATE_TEST_SUITE_P(
    Batch, OutputNames,
    ::testing::Values(
        NamingCase{"OnePlotKeepsThePlainName", plots(1), {"OUT.DXF"}, {"OUT_0001.DXF"}},
        NamingCase{"ThreePlotsAreNumbered", plots(3), {"OUT_0001.DXF", "OUT_0002.DXF", "OUT_0003.DXF"}, {"OUT.DXF"}},
        NamingCase{"FinalEndOfPlotGivesAnEmptyFile", plots(3, "7\n9\n"),
                   {"OUT_0001.DXF", "OUT_0002.DXF", "OUT_0003.DXF", "OUT_0004.DXF"}, {"OUT.DXF"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A plot file deep in a folder tree: its scale file path is as long as the plot file path.
TEST(CommandLine, LongPlotPathFindsItsScaleFile) {
  enterScratch(testName());
  std::string folder;
  for (int k = 0; k < 6; ++k) folder += "a-rather-long-folder-name/";
  std::filesystem::create_directories(folder);
  writeFile(folder + "CELL.PLT", plots(1));
  writeFile(folder + "CELL.SCL", "0 10 0 10\n");
  writeAnswerFile("DELVOR.ANS", {defaultSet()}, 1);
  const std::string plot = folder + "CELL.PLT";  // within the 256 characters of Filein
  ASSERT_GT(plot.size(), 150u);
  ASSERT_EQ(run({"BATCH", plot, "OUT.DXF"}), 0) << lastBox();
  expectValidDxf("OUT.DXF");
}

// An end of plot right before the end of the file leaves one more numbered file: the head the
// other files have (tables or not, by the colour mode and XDATA) and an empty ENTITIES section.
TEST(OutputNames, EmptyLastPlotHoldsOnlyTheTablesAndTheSectionFrame) {
  struct Case {
    int penMode, hasXdata;
    bool tables;  // the head holds a TABLES section
  } cases[] = {{0, 0, false}, {1, 0, true}, {0, 1, true}, {2, 1, false}};
  const std::string frame = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
  const std::string end = "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "PenMode " << c.penMode << " HasXdata " << c.hasXdata);
    enterScratch(testName() + std::to_string(c.penMode) + std::to_string(c.hasXdata));
    ConverterAnswerSet a = defaultSet();
    a.PenMode = c.penMode;
    a.HasXdata = c.hasXdata;
    fixture(plots(2, "7\n9\n"), a);
    ASSERT_EQ(run({"BATCH", "CELL", "OUT.DXF"}), 0) << lastBox();
    const std::string first = readFile("OUT_0001.DXF");
    const std::size_t head = first.find(frame);
    ASSERT_NE(head, std::string::npos);
    // Without tables the file starts with its ENTITIES section.
    EXPECT_EQ(head == 0, !c.tables);
    EXPECT_EQ(first.find("TABLES") < head, c.tables);
    EXPECT_EQ(readFile("OUT_0003.DXF"), first.substr(0, head) + frame + end);
    EXPECT_FALSE(exists("OUT_0004.DXF"));
    EXPECT_EQ(exists("OUT_0003.SCR"), c.penMode == 2);
  }
}

TEST(OutputNames, BatchArgumentsOverrideTheSetForThisRunOnly) {
  enterScratch(testName());
  ConverterAnswerSet a = defaultSet();
  a.DxfFileName = "FROMSET.DXF";
  a.PlotScale = 2;
  fixture("39\n0,0,0,0,0,0\n6\n1\n28\n1\n4\n0,0\n0\nT\n9\n", a);
  std::string before = readFile("DELVOR.ANS");
  struct Case {
    std::vector<std::string> args;
    std::string file, height;
    int status;  // a scale not above zero is reported: the set's scale is used, and the status is 1
  } cases[] = {
      {{"BATCH"}, "FROMSET.DXF", "        2.00000", 0},  // the set's plot file, CELL.PLT
      {{"BATCH", "CELL.PLT"}, "FROMSET.DXF", "        2.00000", 0},
      {{"BATCH", "cell.plt", "MINE.DXF", "UNSCALED"}, "MINE.DXF", "        2.00000", 0},
      {{"BATCH", "CELL.PLT", "ZERO.DXF", "0"}, "ZERO.DXF", "        2.00000", 1},
      {{"BATCH", "CELL.Plt", "BIG.DXF", "100.0"}, "BIG.DXF", "      100.00000", 0},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(run(c.args), c.status) << c.file;
    std::string t = readFile(c.file);
    EXPECT_NE(t.find(" 40\r\n" + c.height + "\r\n"), std::string::npos) << c.file;
  }
  EXPECT_EQ(readFile("DELVOR.ANS"), before);  // a batch run never writes the set
}

struct FailureCase {
  const char* name;
  std::string plot;        // "" for no plot file
  bool scale;
  std::string answers;     // "-" for the standard answer file, "none" for none, else its bytes
  std::string message;     // part of the last message
};

class Failures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(Failures, EndTheRunWithAMessageAndStatusOne) {
  const FailureCase& c = GetParam();
  enterScratch(testName());
  fixture(c.plot, defaultSet(), c.scale);
  if (c.plot.empty()) std::filesystem::remove("CELL.PLT");
  if (c.answers == "none") {
    std::filesystem::remove("DELVOR.ANS");
  } else if (c.answers != "-") {
    writeFile("DELVOR.ANS", c.answers);
  }
  EXPECT_EQ(run({"BATCH", "CELL", "OUT.DXF"}), 1);
  EXPECT_NE(lastBox().find(inFolder(c.message)), std::string::npos) << lastBox();
}

INSTANTIATE_TEST_SUITE_P(
    Batch, Failures,
    ::testing::Values(
        FailureCase{"MissingScaleFile", kPlot1 + "9\n", false, "-", "Could not find scale file CELL.SCL in the folder @DIR@. |"},
        FailureCase{"MissingPlotAndScaleFile", "", false, "-",
                    "Could not find scale file CELL.SCL in the folder @DIR@; the plot file CELL.PLT is missing too. |"},
        FailureCase{"MissingPlotFile", "", true, "-", "ERROR: CELL.PLT does not exist"},
        FailureCase{"MissingAnswerFile", kPlot1 + "9\n", true, "none",
                    "Error: Could not open DELVOR.ANS: No such file or directory, in the folder @DIR@.\\nA batch "
                    "run converts with the answer set used last in DELVOR.ANS: an interactive run (delvor FN=root) "
                    "makes the file and keeps the set it converts with, and vt-demo FOLDER lays out a project that "
                    "has one."},
        FailureCase{"ShortAnswerFile", kPlot1 + "9\n", true, std::string(100, '\1'), "Error: Could not read DELVOR.ANS "},
        FailureCase{"UnreadablePair", kPlot1 + "1\nabc,1\n9\n", true, "-", "ERROR in reading plot input file PLTDATA.DAT"},
        FailureCase{"UnknownCode", kPlot1 + "47\n9\n", true, "-", " Error in plot file \"PLTDATA.DAT\"."},
        FailureCase{"BadCodeAfterStartPoint", kPlot1 + "3\n1,1\n0\n9\n", true, "-", " Error in plot file \"PLTDATA.DAT\"."},
        FailureCase{"ReservedCode", kPlot1 + "24\n9\n", true, "-", "Error in plot file, Routine DELVOR, Bad code ICODE"},
        FailureCase{"ScaledAbsoluteCode", kPlot1 + "21\n1,1\n9\n", true, "-", "Bad code ICODE"},
        FailureCase{"StopCode", kPlot1 + "17\n9\n", true, "-", "Bad code ICODE"},
        // The plot file and where reading stopped (kPlot1 is 8 lines).
        FailureCase{"NoEndOfFileCode", kPlot1, true, "-",
                    "ERROR reading plot file CELL.PLT: the file ends after line 8, before its end-of-file code (9).  No "
                    "DXF file was written. |"},
        FailureCase{"NotACodeLine", kPlot1 + "x\n9\n", true, "-",
                    "ERROR reading plot file CELL.PLT: line 9 does not hold a plot code.  No DXF file was written. |"},
        FailureCase{"CutPolyfillCount", kPlot1 + "16\n", true, "-", "ERROR"},
        FailureCase{"CutPolyfillPoints", kPlot1 + "16\n4\n0,0\n1,0\n", true, "-",
                    "ERROR reading plot file CELL.PLT: the record of code 16 at line 9 is cut short: the file ends after "
                    "line 12.  No DXF file was written. |"},
        FailureCase{"CutGeometry", "39\n0,0,0\n", true, "-", "ERROR in reading plot input file PLTDATA.DAT"},
        FailureCase{"CutCodeAfterCode10", kPlot1 + "10\n", true, "-", "ERROR"},
        FailureCase{"CutMarkerCount", kPlot1 + "5\n1,1\n2\n", true, "-", "ERROR"},
        FailureCase{"TooWideReal", "39\n0,0,0,0,0,0\n6\n1\n43\n1234567890,0\n2\n1\n9\n", true, "-",
                    "ERROR: Value 1.23457E+09 is too large for its DXF field.  No DXF file was written."}),
    [](const auto& info) { return std::string(info.param.name); });

// A run broken off by an error leaves no cut file: an older output stays as it was, a new one is
// not made, the earlier plots' files are kept, no temporary file is left, and the message says
// what is there.
TEST(Failures, BrokenOffOutputLeavesTheOlderFile) {
  const std::string tooWide = "43\n1e12,0\n2\n1\n";
  const std::string onePlot = "39\n0,0,0,0,0,0\n6\n1\n43\n1,0\n2\n1\n" + tooWide + "9\n";
  const std::string threePlots = "39\n0,0,0,0,0,0\n6\n1\n43\n1,0\n2\n1\n7\n43\n2,0\n2\n1\n7\n" + tooWide + "9\n";
  struct Case {
    const char* name;
    std::string plot;
    bool older;  // an older OUT.DXF is there
    const char* message;
    std::set<std::string> dxf;  // the DXF files left
  } cases[] = {
      {"NoOlderFile", onePlot, false, "too large for its DXF field.  No DXF file was written.", {}},
      {"OlderFile", onePlot, true,
       "too large for its DXF field.  No DXF file was written.  The older OUT.DXF is left as it was.", {"OUT.DXF"}},
      {"EarlierPlots", threePlots, false,
       "too large for its DXF field.  The DXF file of plot 3 was not written; those of plots 1 to 2 are OUT_0001.DXF to "
       "OUT_0002.DXF.",
       {"OUT_0001.DXF", "OUT_0002.DXF"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    enterScratch(testName() + "_" + c.name);
    fixture(c.plot, defaultSet());
    if (c.older) writeFile("OUT.DXF", "older file");
    EXPECT_EQ(run({"BATCH", "CELL", "OUT.DXF"}), 1);
    EXPECT_NE(lastBox().find(c.message), std::string::npos) << lastBox();
    if (c.older) {
      EXPECT_EQ(readFile("OUT.DXF"), "older file");
    }
    std::set<std::string> files = {"CELL.PLT", "CELL.SCL", "DELVOR.ANS", "PROJINFO.DAT"};
    files.insert(c.dxf.begin(), c.dxf.end());
    expectOnlyFiles(files);
    for (const auto& f : c.dxf) {
      if (f != "OUT.DXF") expectValidDxf(f);
    }
  }
}

TEST(Failures, RecordOneNamingNoSetEndsSilently) {
  enterScratch(testName());
  fixture(kPlot1 + "9\n", defaultSet());
  writeAnswerFile("DELVOR.ANS", {defaultSet()}, 0);
  EXPECT_EQ(run({"BATCH", "CELL", "OUT.DXF"}), 1);
  EXPECT_EQ(lastBox(), "");
  EXPECT_FALSE(exists("OUT.DXF"));
}

TEST(Warnings, OversizedPolyfillIsSkippedAndTheRunGoesOnToStatusOne) {
  enterScratch(testName());
  std::string fill = "16\n2049\n";
  for (int k = 0; k < 2049; ++k) fill += std::to_string(k) + ",0\n";
  fixture("39\n0,0,0,0,0,0\n6\n1\n" + fill + "43\n0,0\n2\n1\n9\n", defaultSet());
  EXPECT_EQ(run({"BATCH", "CELL", "OUT.DXF"}), 1);
  EXPECT_NE(lastBox().find("Warning: Maximum ACAD Polyfill points exceeded!"), std::string::npos);
  expectValidDxf("OUT.DXF");
  EXPECT_NE(readFile("OUT.DXF").find("CIRCLE"), std::string::npos);
}

// Started by the viewer with a plot number: the answer-set selector is answered through playback.
class SelectedPlot : public ::testing::Test {
 protected:
  int runSelected(int plot, int plotsInFile) {
    enterScratch(testName());
    writeFile("OUT_0002.DXF", "older file");
    fixture(plots(plotsInFile), defaultSet());
    kit::record::reset();
    const char* src = std::getenv("VT_SOURCE_DIR");
    kit::addResources(readFile(std::string(src) + "/resources/common/anslst.txt"), "anslst.txt");
    kit::addResources(readFile(std::string(src) + "/resources/common/boxes.txt"), "boxes.txt");
    kit::addResources(readFile(std::string(src) + "/resources/delvor/dialogs.txt"), "dialogs.txt");
    kit::record::playback("push 20001 1\npush 101 1\n");
    char nu[16];
    std::snprintf(nu, sizeof nu, "NU=%04d", plot);
    return RunDelvor({"FN=CELL", nu, "IX=000010", "IY=000020"});
  }
};

TEST_F(SelectedPlot, OnlyThatPlotReachesTheOutput) {
  ASSERT_EQ(runSelected(3, 5), 0);
  expectValidDxf("QVPLOT.DXF");
  EXPECT_EQ(firstCircleX("QVPLOT.DXF"), "        6.00000");
  EXPECT_FALSE(exists("QVPLOT_0001.DXF"));
  EXPECT_EQ(readFile("OUT_0002.DXF"), "older file");
}

TEST_F(SelectedPlot, NegativeNumberIsRefusedBeforeAnythingIsWritten) {
  EXPECT_EQ(runSelected(-1, 3), 1);
  EXPECT_FALSE(exists("QVPLOT.DXF"));
  EXPECT_NE(lastBox().find("NU=-1 names no plot"), std::string::npos) << lastBox();
}

TEST_F(SelectedPlot, BeyondTheLastPlotIsReported) {
  EXPECT_EQ(runSelected(9, 3), 1);
  EXPECT_FALSE(exists("QVPLOT.DXF"));
  EXPECT_NE(lastBox().find("Plot # 0009"), std::string::npos) << lastBox();
}

namespace {

// Every message box of the last run, one per line.
std::string allBoxes() {
  std::string t;
  for (const auto& l : kit::record::log()) {
    if (l.rfind("box ", 0) == 0) t += l + "\n";
  }
  return t;
}

// The data-base files whose presence keeps the project file as it is.
const std::set<std::string> kDataBase = {"SAMP", "SHED", "COMP", "CHED", "DBINFO"};

// A project file. The run rewrites it when a data base is missing: the sample data-base flag
// set says so; without `rewritten` the data bases are all there.
void projectFile(bool rewritten = true) {
  using namespace common;
  if (!rewritten) {
    for (const auto& f : kDataBase) writeFile(f, "data");
  }
  ProjectInfo p;
  DefaultProjInfo(p);
  p.SAMPFLAG = rewritten ? 1 : 0;
  std::string text;
  for (const auto& l : ProjInfoLines(p)) text += l + "\n";
  writeFile("PROJINFO.DAT", text);
}

// Runs with the files the process writes limited to `bytes` (a full disk), or -1 for none.
int runLimited(const std::vector<std::string>& args, long long bytes) {
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  auto previous = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
  if (bytes >= 0) {
    struct rlimit lim = old;
    lim.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  int status = run(args);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  return status;
}

// Runs in the current folder made unwritable; false when it cannot be made so. The superuser
// writes into any folder: the run then goes to a child process that sees the folder through a
// read-only mount of its own, or else runs as an unprivileged user; its status and message
// boxes come back through a pipe.
bool runUnwritable(const std::vector<std::string>& args, int& status, std::string& boxes) {
  namespace fs = std::filesystem;
  if (geteuid() != 0) {
    fs::permissions(".", fs::perms::owner_write, fs::perm_options::remove);
    status = run(args);
    fs::permissions(".", fs::perms::owner_write, fs::perm_options::add);
    boxes = allBoxes();
    return true;
  }
  int fd[2];
  if (pipe(fd) != 0) return false;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    close(fd[0]);
    const std::string dir = fs::current_path().string();
    bool readOnly = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                    mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                    mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0 &&
                    chdir(dir.c_str()) == 0;
    if (!readOnly && (setgid(65534) != 0 || setuid(65534) != 0 || chdir(dir.c_str()) != 0)) _exit(77);
    const int st = run(args);
    const std::string text = allBoxes();
    if (write(fd[1], text.data(), text.size()) != ssize_t(text.size())) _exit(78);
    _exit(st);
  }
  close(fd[1]);
  boxes.clear();
  char buf[4096];
  for (ssize_t n; (n = read(fd[0], buf, sizeof buf)) > 0;) boxes.append(buf, std::size_t(n));
  close(fd[0]);
  int ws = 0;
  if (waitpid(pid, &ws, 0) != pid || !WIFEXITED(ws) || WEXITSTATUS(ws) == 77) return false;
  status = WEXITSTATUS(ws);
  return true;
}

}  // namespace

// A run that cannot write its output (a full disk, a folder that cannot be written) keeps the
// DXF file, its script and the project file as they were, leaves no temporary file, names the
// file it could not write (a file it could not make with the cause and the folder, once) and
// ends with status 1.
TEST(FullDisk, OlderFilesStayWholeAndTheFailureIsReported) {
  struct Case {
    const char* name;
    long long limit;       // bytes a file may grow to; -1 for a folder that cannot be written
    bool rewritten;        // the run rewrites the project file
    const char* message;   // the first failure
    bool cause;            // it gives the cause and the folder
  } cases[] = {
      {"NothingFits", 0, true, "ERROR: Cannot write project information file PROJINFO.DAT: File too large", true},
      {"OnlyTheScriptFits", 60, true, "ERROR: Cannot write project information file PROJINFO.DAT: File too large",
       true},
      {"OnlyTheScriptFitsOfAnUnchangedProject", 60, false,
       "ERROR: Could not write OUT.DXF: File too large, in the folder ", true},
      {"ReadOnlyFolder", -1, true, "ERROR: Cannot write project information file PROJINFO.DAT: ", true},
      {"ReadOnlyFolderOfAnUnchangedProject", -1, false, "ERROR: Cannot open DXF output file OUT.DXF: ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    enterScratch(testName() + "_" + c.name);
    ConverterAnswerSet a = defaultSet();
    a.PenMode = 2;
    fixture(plots(1), a);
    projectFile(c.rewritten);
    writeFile("OUT.DXF", "older DXF file");
    writeFile("OUT.SCR", "older script");
    const std::string project = readFile("PROJINFO.DAT");
    int status = 0;
    std::string boxes;
    if (c.limit >= 0) {
      status = runLimited({"BATCH", "CELL", "OUT.DXF"}, c.limit);
      boxes = allBoxes();
    } else if (!runUnwritable({"BATCH", "CELL", "OUT.DXF"}, status, boxes)) {
      std::fprintf(stderr, "%s: skipped, the folder cannot be made unwritable here\n", c.name);
      continue;
    }
    EXPECT_EQ(status, 1);
    EXPECT_NE(boxes.find(c.message), std::string::npos) << boxes;
    EXPECT_NE(boxes.find("OUT."), std::string::npos) << boxes;
    if (c.cause) {
      EXPECT_NE(boxes.find(inFolder(", in the folder @DIR@.")), std::string::npos) << boxes;
    }
    const std::size_t first = boxes.find("project information file");
    EXPECT_TRUE(first == std::string::npos || boxes.find("project information file", first + 1) == std::string::npos)
        << "told twice: " << boxes;
    EXPECT_EQ(readFile("OUT.DXF"), "older DXF file");
    EXPECT_EQ(readFile("OUT.SCR"), "older script");
    EXPECT_EQ(readFile("PROJINFO.DAT"), project);
    std::set<std::string> files = {"CELL.PLT", "CELL.SCL", "DELVOR.ANS", "PROJINFO.DAT", "OUT.DXF", "OUT.SCR"};
    if (!c.rewritten) files.insert(kDataBase.begin(), kDataBase.end());
    expectOnlyFiles(files);
  }
}

// No file in place of one the run reads or writes: a FIFO (its open would wait), a link to a
// memory device (/dev/zero and /dev/full read without end or take no bytes). The run names the
// file and what stands there, leaves it as it is and ends with status 1.
TEST(NoFile, WhatStandsInPlaceOfAFileIsNamedAndLeftAlone) {
  struct Case {
    const char* file;
    const char* by;       // "": a FIFO, else the device linked to
    const char* message;  // "@": what stands there
  } cases[] = {
      {"OUT.DXF", "", "ERROR: Cannot open DXF output file OUT.DXF: @, in the folder @DIR@."},
      {"OUT.DXF", "/dev/zero", "ERROR: Cannot open DXF output file OUT.DXF: @, in the folder @DIR@."},
      {"OUT.SCR", "", "ERROR: Cannot open layer colour script OUT.SCR: @, in the folder @DIR@."},
      {"OUT.SCR", "/dev/full", "ERROR: Cannot open layer colour script OUT.SCR: @, in the folder @DIR@."},
      {"PROJINFO.DAT", "", "Unexpected error reading project information file PROJINFO.DAT (@)"},
      {"PROJINFO.DAT", "/dev/zero", "Unexpected error reading project information file PROJINFO.DAT (@)"},
      {"DELVOR.ANS", "", "Could not open DELVOR.ANS: @, in the folder @DIR@."},
      {"DELVOR.ANS", "/dev/null", "Could not open DELVOR.ANS: @, in the folder @DIR@."},
  };
  ConverterAnswerSet a = defaultSet();
  a.PenMode = 2;  // with a layer colour script
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.by);
    enterScratch(testName() + "_" + std::to_string(&c - cases));
    fixture(plots(1), a);
    projectFile();
    ASSERT_TRUE(vt_test::placeNoFile(c.file, c.by));
    alarm(10);  // an open that waits, or a read without end, fails the test here
    const int status = run({"BATCH", "CELL", "OUT.DXF"});
    alarm(0);
    EXPECT_EQ(status, 1);
    std::string message = inFolder(c.message);
    message.replace(message.find('@'), 1, vt_test::noFileText(c.by));
    EXPECT_NE(allBoxes().find(message), std::string::npos) << message << "\n" << allBoxes();
    EXPECT_TRUE(vt_test::noFileLeft(c.file, c.by));
  }
}

// One call of a file's commit made to fail: its write (a full disk), the sync of its contents,
// its rename into place, or the sync of the folder after its rename. The box then says what is
// on disk, a DXF file never stands beside a script of another run, and the run ends with
// status 1.
TEST(Commit, EveryFailingStepIsToldAsItLeavesTheDisk) {
  enum Step { Write, Sync, Rename, FolderSync };
  enum Left { Old, New, None };  // a file after the run: the older one, the run's own, none
  struct Case {
    const char* name;
    const char* file;  // the file whose call fails
    Step step;
    bool removalFails;  // and every removal fails too
    const char* message;
    Left dxf, scr, project;
  } cases[] = {
      // The cause of the failed step and the folder (@DIR@) follow the file's name.
      {"DxfWrite", "OUT.DXF", Write, false,
       "ERROR: Could not write OUT.DXF: File too large, in the folder @DIR@.  OUT.DXF and OUT.SCR were left as they "
       "were. |",
       Old, Old, Old},
      {"DxfSync", "OUT.DXF", Sync, false,
       "ERROR: Could not write OUT.DXF: Input/output error, in the folder @DIR@.  OUT.DXF and OUT.SCR were left as "
       "they were. |",
       Old, Old, New},
      {"DxfRename", "OUT.DXF", Rename, false,
       "ERROR: Could not write OUT.DXF: Input/output error, in the folder @DIR@.  OUT.DXF and OUT.SCR were left as "
       "they were. |",
       Old, Old, New},
      {"DxfFolderSync", "OUT.DXF", FolderSync, false,
       "ERROR: OUT.DXF and OUT.SCR were written, but the folder could not be synced: they may not outlast a power loss.",
       New, New, New},
      {"ScriptSync", "OUT.SCR", Sync, false,
       "ERROR: Could not write OUT.SCR: Input/output error, in the folder @DIR@.  OUT.DXF and OUT.SCR were left as "
       "they were. |",
       Old, Old, New},
      {"ScriptRename", "OUT.SCR", Rename, false,
       "ERROR: OUT.DXF was written, but its layer script OUT.SCR could not be put in place: the older OUT.SCR, which "
       "belonged to the older DXF file, was removed.",
       New, None, New},
      {"ScriptRenameAndRemoval", "OUT.SCR", Rename, true,
       "ERROR: OUT.DXF was written, but its layer script OUT.SCR could not be put in place: the older OUT.SCR beside it "
       "belongs to the older DXF file and could not be removed.",
       New, Old, New},
      {"ProjectWrite", "PROJINFO.DAT", Write, false,
       "ERROR: Cannot write project information file PROJINFO.DAT: File too large, in the folder @DIR@.  The file "
       "was left as it was.",
       Old, Old, Old},
      {"ProjectSync", "PROJINFO.DAT", Sync, false,
       "ERROR: Cannot write project information file PROJINFO.DAT: Input/output error, in the folder @DIR@.  The "
       "file was left as it was.",
       New, New, Old},
      {"ProjectRename", "PROJINFO.DAT", Rename, false,
       "ERROR: Cannot write project information file PROJINFO.DAT: Input/output error, in the folder @DIR@.  The "
       "file was left as it was.",
       New, New, Old},
      {"ProjectFolderSync", "PROJINFO.DAT", FolderSync, false,
       "ERROR: The project information file PROJINFO.DAT was written, but the folder could not be synced: it may not "
       "outlast a power loss.",
       New, New, New},
  };
  ConverterAnswerSet a = defaultSet();
  a.PenMode = 2;
  // The files of a run without a failure.
  enterScratch(testName());
  fixture(plots(1), a);
  projectFile();
  const std::string oldProject = readFile("PROJINFO.DAT");
  ASSERT_EQ(run({"BATCH", "CELL", "OUT.DXF"}), 0) << allBoxes();
  const std::string files[3] = {"OUT.DXF", "OUT.SCR", "PROJINFO.DAT"};
  const std::string olds[3] = {"older DXF file", "older script", oldProject};
  std::string news[3];
  for (int f = 0; f < 3; ++f) news[f] = readFile(files[f]);
  ASSERT_NE(news[2], oldProject);

  static const Case* now;
  static bool renamed;  // the failing file has had its rename
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    enterScratch(testName() + "_" + c.name);
    fixture(plots(1), a);
    projectFile();
    for (int f = 0; f < 3; ++f) writeFile(files[f], olds[f]);
    now = &c;
    renamed = false;
    int status = 0;
    {
      vt_test::FileCalls calls;
      calls.fault([](const vt_test::FileCallRecord& r) {
        const std::string base = r.path.substr(r.path.rfind('/') + 1);
        const bool ours = base.rfind("." + std::string(now->file) + ".", 0) == 0;  // its temporary file
        const bool folder = r.call == rt::FileCall::Sync && std::filesystem::is_directory(r.path);
        if (r.call == rt::FileCall::Remove && now->removalFails) return EIO;
        if (r.call == rt::FileCall::Sync && !folder && ours && now->step == Sync) return EIO;
        if (r.call == rt::FileCall::Rename && ours) {
          renamed = true;
          if (now->step == Rename) return EIO;
        }
        if (folder && renamed && now->step == FolderSync) {
          renamed = false;  // only the folder sync right after it
          return EIO;
        }
        return 0;
      });
      if (c.step == Write) {
        // A full disk: the script fits, the DXF file does not; nothing fits when the project
        // file is the one.
        status = runLimited({"BATCH", "CELL", "OUT.DXF"}, c.file == files[2] ? 0 : 60);
      } else {
        status = run({"BATCH", "CELL", "OUT.DXF"});
      }
    }
    EXPECT_EQ(status, 1);
    const std::string boxes = allBoxes();
    EXPECT_NE(boxes.find(inFolder(c.message)), std::string::npos) << boxes;
    const Left left[3] = {c.dxf, c.scr, c.project};
    for (int f = 0; f < 3; ++f) {
      SCOPED_TRACE(files[f]);
      if (left[f] == None) {
        EXPECT_FALSE(exists(files[f]));
      } else {
        EXPECT_EQ(readFile(files[f]), left[f] == Old ? olds[f] : news[f]);
      }
    }
    std::set<std::string> want = {"CELL.PLT", "CELL.SCL", "DELVOR.ANS", "PROJINFO.DAT", "OUT.DXF"};
    if (c.scr != None) want.insert("OUT.SCR");
    // A temporary file that could not be removed stays (the removals fail in that row).
    if (!c.removalFails) expectOnlyFiles(want);
  }
}

// An output name that names one of the run's inputs is refused before anything is written: the
// input stays as it was.
TEST(OutputNames, AnInputIsNeverOverwritten) {
  struct Case {
    const char* out;
    int singleDxf;
    const char* message;
  } cases[] = {
      {"cell.plt", 0, "MUST have .DXF extension"},
      {"DELVOR.ANS", 0, "MUST have .DXF extension"},
      {"PROJINFO.DAT", 0, "MUST have .DXF extension"},
      {"CELL.SCL", 0, "MUST have .DXF extension"},
      {"CELL.PLT", 1, "is an input of this run"},
      {"projinfo.dat", 1, "is an input of this run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    enterScratch(testName());
    ConverterAnswerSet a = defaultSet();
    a.SingleDxf = c.singleDxf;
    fixture(plots(2), a);
    projectFile();
    std::map<std::string, std::string> before;
    for (const char* f : {"CELL.PLT", "CELL.SCL", "DELVOR.ANS", "PROJINFO.DAT"}) before[f] = readFile(f);
    EXPECT_EQ(run({"BATCH", "CELL", c.out}), 1);
    EXPECT_NE(lastBox().find(c.message), std::string::npos) << lastBox();
    for (const auto& [f, text] : before) EXPECT_EQ(readFile(f), text) << f;
    expectOnlyFiles({"CELL.PLT", "CELL.SCL", "DELVOR.ANS", "PROJINFO.DAT"});
  }
}

// The built program: messages that let the run go on still end it with status 1, a path with
// backslashes is read with slashes, a message names a file without the blanks of its field, and
// a lower-case layer name of the script is upper-cased.
TEST(BuiltProgram, StatusAndNamesAsTheUserMeetsThem) {
  const std::string program = std::string(std::getenv("VT_BIN_DIR")) + "/delvor";
  struct Case {
    const char* name;
    std::function<void()> setUp;
    std::vector<std::string> args;
    int status;
    std::string message;   // in the log ("" for none; @DIR@ the run's folder)
    const char* output;    // the DXF file made
  } cases[] = {
      {"DamagedProjectFile", [] { writeFile("PROJINFO.DAT", " North Pit\n 1.0 2.0\n"); },
       {"BATCH", "CELL", "OUT.DXF"}, 1, "Unexpected error reading project information file", "OUT.DXF"},
      {"UnknownRecordLength",
       [] {
         std::string ans = readFile("DELVOR.ANS");
         ans[68] = char(0xE8);  // 1000
         ans[69] = char(0x03);
         ans[70] = ans[71] = 0;
         writeFile("DELVOR.ANS", ans);
       },
       {"BATCH", "CELL", "OUT.DXF"}, 1, "The file size is not compatable with this version.", ""},
      {"BackslashedOutput", [] { std::filesystem::create_directory("sub"); }, {"BATCH", "CELL", "sub\\OUT.DXF"}, 0, "",
       "sub/OUT.DXF"},
      // The name comes from a fixed-length field: the message gives it without its blanks, then
      // the cause and the folder; the first plot of several is told the name it would end with.
      {"OutputInAMissingFolder", [] {}, {"BATCH", "CELL", "nofolder/OUT.DXF"}, 1,
       "ERROR: Cannot open DXF output file nofolder/OUT.DXF: No such file or directory, in the folder "
       "@DIR@/nofolder. | 1\n",
       ""},
      {"OutputOfSeveralPlotsInAMissingFolder", [] { writeFile("CELL.PLT", kPlot1 + "7\n" + kPlot1 + "9\n"); },
       {"BATCH", "CELL", "nofolder/OUT.DXF"}, 1,
       "ERROR: Cannot open DXF output file nofolder/OUT.DXF: No such file or directory, in the folder "
       "@DIR@/nofolder.  It is the file of plot 1, to be named nofolder/OUT_0001.DXF. | 1\n",
       ""},
      {"LowerCaseScriptLayer",
       [] {
         ConverterAnswerSet a = defaultSet();
         a.PenMode = 2;
         a.PenLayerName[1] = "crest";
         writeAnswerFile("DELVOR.ANS", {a}, 1);
       },
       {"BATCH", "CELL", "OUT.DXF"}, 0, "", "OUT.DXF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = enterScratch(testName() + "_" + c.name);
    fixture(kPlot1 + "9\n", defaultSet());
    c.setUp();
    const std::string ans = readFile("DELVOR.ANS");
    EXPECT_EQ(vt_test::runIn(dir, program, c.args, {"KIT_LOG=" + dir + "/log.txt", "APPDATA=" + dir + "/appdata"}),
              c.status);
    const std::string log = readFile("log.txt");
    if (!c.message.empty()) {
      EXPECT_NE(log.find(inFolder(c.message)), std::string::npos) << log;
    }
    if (*c.output) {
      expectValidDxf(c.output);
    } else {
      EXPECT_FALSE(exists("OUT.DXF"));
    }
    EXPECT_EQ(readFile("DELVOR.ANS"), ans);  // a batch run never writes the answer file
    EXPECT_FALSE(exists("sub\\OUT.DXF"));
  }
  EXPECT_EQ(readFile("OUT.SCR"), "LAYER COLOR 7 CREST\r\n\r\n");
}
