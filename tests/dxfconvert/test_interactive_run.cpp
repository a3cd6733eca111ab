// The built program in interactive runs under playback: the answer-set choice, the options
// dialog with its grids, the conversion and the answer file written, the dialog before each
// later plot, cancelling, the single plot of the viewer, and bad file extensions.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include "dxfcheck.h"
#include "runtime/codec.h"

extern char** environ;

using namespace dxfconvert;
using namespace dxftest;

namespace {

// Plot k of a file selects pen 10 + k and draws one line from (k, 0) to (k, 5).
std::string plots(int n) {
  std::string s;
  for (int k = 1; k <= n; ++k) {
    const std::string x = std::to_string(k);
    s += "39\n0,0,0,100,100,0\n6\n" + std::to_string(10 + k) + "\n3\n" + x + ",0\n1\n" + x + ",5\n";
    s += k < n ? "7\n" : "9\n";
  }
  return s;
}

// The ENTITIES section of a DXF text.
std::string entitiesOf(const std::string& path) {
  std::string t = readFile(path);
  std::size_t p = t.find("ENTITIES");
  return p == std::string::npos ? "" : t.substr(p);
}

ConverterAnswerSet readSet(const std::string& path, int set) {
  std::string bytes = readFile(path);
  ConverterAnswerSet a;
  const std::size_t at = std::size_t(set - 1) * kAnsRecl;
  EXPECT_GE(bytes.size(), at + kAnsRecl);
  if (bytes.size() >= at + kAnsRecl) UnpackAnswerSet(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at, a);
  return a;
}

class InteractiveRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("VT_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    program_ = std::string(bin) + "/delvor";
    dir_ = enterScratch(testName());
  }

  // Runs delvor in the scratch folder with the playback script; returns its exit status.
  int delvor(const std::vector<std::string>& args, const std::string& script) {
    writeFile("play.txt", script);
    std::vector<std::string> all{program_};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env{"KIT_PLAYBACK=" + dir_ + "/play.txt", "KIT_LOG=" + dir_ + "/log.txt"};
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program_.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  std::string log() const { return readFile(dir_ + "/log.txt"); }
  std::size_t count(const std::string& line) const {
    std::size_t n = 0;
    for (const std::string& l : lines(log(), false))
      if (l == line) ++n;
    return n;
  }

  // A plot file T.PLT with its scale file, and an answer file of two sets (set 1 current).
  void fixture(int plotCount, const std::function<void(ConverterAnswerSet&)>& second = nullptr) {
    writeFile("T.PLT", plots(plotCount));
    writeFile("T.SCL", "0 100 0 100\n");
    ConverterAnswerSet first = defaultSet();
    first.Title = "First set";
    first.DxfFileName = "OUT.DXF";
    ConverterAnswerSet two = defaultSet();
    two.SetNumber = 2;
    two.Title = "Second set";
    two.DxfFileName = "TWO.DXF";
    if (second) second(two);
    writeAnswerFile("DELVOR.ANS", {first, two}, 1);
  }

  std::string program_, dir_;
};

// Set 2 is chosen, the DXF name, the pen mode and the layer name of a scanned pen are changed:
// the DXF file follows them, and the answer file keeps them in set 2, now the current set.
TEST_F(InteractiveRun, EditsTheChosenSetConvertsAndSavesIt) {
  fixture(1);
  const std::string before = readFile("DELVOR.ANS");
  ASSERT_EQ(delvor({"FN=T"},
                   "field 20001 7001 2\npush 20001 1\n"
                   "field 101 1016 MINE.DXF\nradio 101 2001\npush 101 1007\n"
                   "push 102 1009\ncell 102 1349 11 2 CREST\npush 102 1\n"
                   "push 101 1\n"),
            0)
      << log();
  EXPECT_EQ(log().find("playback ended"), std::string::npos) << log();
  ASSERT_TRUE(exists("MINE.DXF")) << log();
  EXPECT_FALSE(exists("TWO.DXF"));
  expectValidDxf("MINE.DXF");
  const std::string dxf = readFile("MINE.DXF");
  // Layer table mode: the layer of pen 11 stands in the table with its colour.
  EXPECT_NE(dxf.find("LAYER\r\n  2\r\nCREST\r\n"), std::string::npos) << dxf.substr(0, 800);
  EXPECT_NE(entitiesOf("MINE.DXF").find("\r\nCREST\r\n"), std::string::npos);

  ConverterAnswerSet saved = readSet("DELVOR.ANS", 2);
  EXPECT_EQ(saved.DxfFileName.str(), "MINE.DXF");
  EXPECT_EQ(saved.PenMode, 1);
  EXPECT_EQ(saved.PenLayerName[11].str(), "CREST");
  EXPECT_EQ(saved.PenLayerName[12].str(), "QVPEN12");
  EXPECT_EQ(saved.PlotFileName.str(), "T.PLT");
  EXPECT_EQ(saved.Title.str(), "Second set");
  ConverterAnswerSet first = readSet("DELVOR.ANS", 1);
  EXPECT_EQ(first.SetNumber, 2);
  EXPECT_EQ(first.Title.str(), "First set");
  EXPECT_EQ(first.DxfFileName.str(), "OUT.DXF");
  // Nothing but record 1's current set number and set 2 changed.
  std::string after = readFile("DELVOR.ANS");
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.substr(4, kAnsRecl - 4), before.substr(4, kAnsRecl - 4));
}

TEST_F(InteractiveRun, OkToAllShowsTheDialogOnce) {
  fixture(3);
  ASSERT_EQ(delvor({"FN=T"}, "push 20001 1\npush 101 1030\n"), 0) << log();
  EXPECT_EQ(count("dialog show 101"), 1u) << log();
  for (const char* f : {"OUT_0001.DXF", "OUT_0002.DXF", "OUT_0003.DXF"}) expectValidDxf(f);
  EXPECT_FALSE(exists("OUT.DXF"));
  EXPECT_NE(entitiesOf("OUT_0002.DXF").find("QVPEN12"), std::string::npos);
}

// "&OK" brings the dialog back before each later plot; a change there reaches the next plot.
TEST_F(InteractiveRun, OkShowsTheDialogBeforeEachLaterPlot) {
  fixture(3);
  ASSERT_EQ(delvor({"FN=T"}, "push 20001 1\npush 101 1\npush 101 1\nfield 101 1036 1\npush 101 1\n"), 0) << log();
  EXPECT_EQ(count("dialog show 101"), 3u) << log();
  for (const char* f : {"OUT_0001.DXF", "OUT_0002.DXF", "OUT_0003.DXF"}) expectValidDxf(f);
  EXPECT_EQ(log().find("playback ended"), std::string::npos) << log();
}

TEST_F(InteractiveRun, CancelEndsWithNothingWritten) {
  fixture(2);
  const std::string before = readFile("DELVOR.ANS");
  ASSERT_EQ(delvor({"FN=T"}, "push 20001 1\nfield 101 1016 NEW.DXF\npush 101 2\n"), 0) << log();
  EXPECT_EQ(readFile("DELVOR.ANS"), before);
  for (const auto& e : std::filesystem::directory_iterator("."))
    EXPECT_NE(e.path().extension().string(), ".DXF") << e.path();
}

TEST_F(InteractiveRun, QuittingTheSelectorEndsWithNothingWritten) {
  fixture(1);
  const std::string before = readFile("DELVOR.ANS");
  ASSERT_EQ(delvor({"FN=T"}, "push 20001 2\n"), 0) << log();
  EXPECT_EQ(count("dialog show 101"), 0u);
  EXPECT_EQ(readFile("DELVOR.ANS"), before);
  EXPECT_FALSE(exists("OUT.DXF"));
}

// As the viewer starts it: only plot 2 is converted, into the set's DXF name, without numbering.
TEST_F(InteractiveRun, TheViewersPlotNumberConvertsOnlyThatPlot) {
  fixture(3);
  ASSERT_EQ(delvor({"FN=T", "NU=0002", "IX=000010", "IY=000020"}, "push 20001 1\npush 101 1\n"), 0) << log();
  EXPECT_EQ(count("dialog show 101"), 1u) << log();
  expectValidDxf("OUT.DXF");
  const std::string e = entitiesOf("OUT.DXF");
  EXPECT_NE(e.find("QVPEN12"), std::string::npos);
  EXPECT_EQ(e.find("QVPEN11"), std::string::npos);
  EXPECT_EQ(e.find("QVPEN13"), std::string::npos);
  EXPECT_FALSE(exists("OUT_0001.DXF"));
  EXPECT_FALSE(exists("OUT_0002.DXF"));
}

// FN= alone converts the file it names, not the plot file stored in the set.
TEST_F(InteractiveRun, TheFileNamedOnTheCommandLineIsConverted) {
  fixture(1);
  writeFile("CELL.PLT", "39\n0,0,0,100,100,0\n6\n40\n3\n0,0\n1\n9,9\n9\n");
  writeFile("CELL.SCL", "0 100 0 100\n");
  ASSERT_EQ(delvor({"FN=T"}, "push 20001 1\npush 101 1\n"), 0) << log();
  expectValidDxf("OUT.DXF");
  EXPECT_NE(entitiesOf("OUT.DXF").find("QVPEN11"), std::string::npos);
  EXPECT_EQ(entitiesOf("OUT.DXF").find("QVPEN40"), std::string::npos);
  EXPECT_EQ(readSet("DELVOR.ANS", 1).PlotFileName.str(), "T.PLT");
}

// A plot file name without ".PLT" ends the run with the error box (its text is checked on the
// recording kit) before anything is converted or saved.
TEST_F(InteractiveRun, ABadPlotExtensionEndsTheRunBeforeAnythingIsWritten) {
  fixture(2);
  const std::string before = readFile("DELVOR.ANS");
  EXPECT_EQ(delvor({"FN=T"}, "push 20001 1\nfield 101 1033 T.TXT\npush 101 1\npush 10520 1\n"), 1) << log();
  EXPECT_EQ(count("dialog show 10520"), 1u) << log();
  EXPECT_EQ(log().find("playback ended"), std::string::npos) << log();
  EXPECT_EQ(readFile("DELVOR.ANS"), before);
  EXPECT_FALSE(exists("OUT.DXF"));
}

// A DXF name without ".DXF" is refused with the error box and the dialog comes again with every
// entry of the user kept: mending the name is enough, and the set saved holds all the edits.
TEST_F(InteractiveRun, ABadDxfExtensionShowsTheDialogAgainWithTheEdits) {
  fixture(2);
  EXPECT_EQ(delvor({"FN=T"}, "push 20001 1\nfield 101 1002 Edited title\nfield 101 1016 OUT.TXT\n"
                             "field 101 1018 250\npush 101 1\npush 10520 1\n"
                             "field 101 1016 NEW.DXF\npush 101 1\npush 101 1\n"),
            0)
      << log();
  EXPECT_EQ(count("dialog show 10520"), 1u) << log();
  EXPECT_EQ(log().find("playback ended"), std::string::npos) << log();
  EXPECT_FALSE(exists("OUT.TXT"));
  expectValidDxf("NEW_0001.DXF");
  expectValidDxf("NEW_0002.DXF");
  ConverterAnswerSet saved = readSet("DELVOR.ANS", 1);
  EXPECT_EQ(saved.Title.str(), "Edited title");
  EXPECT_EQ(saved.DxfFileName.str(), "NEW.DXF");
  EXPECT_EQ(saved.PlotScale, 250.0f);
}

// A set started from the selector, from the defaults (its new-set line) or as a copy of another,
// is record 3 and holds its own number 3 in its first field; record 1 names it as the current set,
// and nothing else of the two sets there before changes.
TEST_F(InteractiveRun, ANewSetHoldsItsOwnNumber) {
  struct Case {
    const char* what;
    const char* choice;  // in the selector
    const char* dxf;     // the DXF name the set converts to
  } cases[] = {
      {"new-set line", "field 20001 7001 3\npush 20001 1\n", "QVPLOT.DXF"},
      {"copy of set 2", "field 20001 7001 2\nradio 20001 7003\npush 20001 1\n", "TWO.DXF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir_ = enterScratch(testName() + "_" + std::to_string(&c - cases));
    fixture(1);
    const std::string before = readFile("DELVOR.ANS");
    ASSERT_EQ(delvor({"FN=T"}, std::string(c.choice) + "push 101 1\n"), 0) << log();
    expectValidDxf(c.dxf);
    const std::string after = readFile("DELVOR.ANS");
    ASSERT_EQ(after.size(), 3 * kAnsRecl);
    EXPECT_EQ(rt::getI4(reinterpret_cast<const std::uint8_t*>(after.data()) + 2 * kAnsRecl, 0), 3);
    EXPECT_EQ(rt::getI4(reinterpret_cast<const std::uint8_t*>(after.data()), 0), 3);
    EXPECT_EQ(after.substr(4, 2 * kAnsRecl - 4), before.substr(4, 2 * kAnsRecl - 4));
  }
}

// A new set starts from the defaults; with no answer file the selector makes one.
TEST_F(InteractiveRun, WithoutAnAnswerFileANewSetIsSaved) {
  writeFile("T.PLT", plots(1));
  writeFile("T.SCL", "0 100 0 100\n");
  ASSERT_EQ(delvor({"FN=T"}, "field 101 1002 Made here\npush 101 1\n"), 0) << log();
  expectValidDxf("QVPLOT.DXF");
  ConverterAnswerSet a = readSet("DELVOR.ANS", 1);
  EXPECT_EQ(a.SetNumber, 1);
  EXPECT_EQ(a.Title.str(), "Made here");
  EXPECT_EQ(a.RecordLength, kAnsRecl);
  EXPECT_EQ(a.PenColour[1], 7);
}

}  // namespace
