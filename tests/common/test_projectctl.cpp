/*
 * Tests VKRPROJN, which reads the fixed-column project control file VK6X0000.PCF, and
 * WriteProjectFile, which writes it. A typical test writes the sample project, may cut or replace
 * lines of the text, and runs VKRPROJN. It then checks the status returned, the loaded
 * gProjectParams, the gProjectInfo block (which only a complete read fills), PlacingLineUnread,
 * PlacingCountRefused and the logged error boxes. A missing file is made from DefaultProjectParams
 * only where no map catalogue names maps. Helpers split text into lines, pad fields to width and
 * compare every parameter, including the 1-based layer tables.
 */
#include <sys/stat.h>

#include <sstream>

#include "common/projectinfo.h"
#include "tests/common/datatest.h"

using namespace datatest;
using common::gProjectParams;

namespace {

class ProjectCtl : public DataTest {
 protected:
  // Runs the base setup first and then clears gProjectInfo. A later check such as NX == 0
  // therefore shows that this test's own read left it unfilled, not that a value survived from an
  // earlier test.
  void SetUp() override {
    DataTest::SetUp();
    common::gProjectInfo = common::ProjectInfo{};
  }
};

// Splits on '\n' only, so "a\nb\n" gives {"a", "b"} with no empty last entry. A '\r' before a line
// end stays in the line, so the 514 expected below is the file's line count.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Pads with spaces or cuts to exactly n characters. For example, pad(" Geology", 17) appends nine
// spaces, giving the width of a layer-name line.
std::string pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// A rotated metric project with names in two layers.
common::ProjectParams sample() {
  // Starting from the defaults keeps every field not set here at its default value. The location
  // name sits in slot 100 while LayerLocCount[2] keeps its default, and the tests still expect
  // that name back after a read.
  common::ProjectParams p = common::DefaultProjectParams();
  p.ProjTitle = "Kestrel Ridge Open Pit";
  p.ProjX0 = 451200.5;
  p.ProjY0 = 6723400.25;
  p.ProjZ0 = 800;
  p.ProjRotation = 32.5;
  p.ProjNX = 120;
  p.ProjNY = 90;
  p.ProjNZ = 30;
  p.ProjDX = 10;
  p.ProjDY = 12.5;
  p.ProjDZ = 15;
  p.ProjUnits = "METERS";
  p.DefaultTopoMap = "SURFACE 2024";
  p.UseTopoMap = 1;
  p.LayerCount = 2;
  p.LayerNames[2] = "Pit";
  p.LayerTraceCount[2] = 1;
  p.LayerTraceNames[2][1] = "CREST";
  p.LayerLocNames[2][100] = "HAUL";
  return p;
}

void expectSame(const common::ProjectParams& a, const common::ProjectParams& b) {
  EXPECT_EQ(a.ProjTitle, b.ProjTitle);
  EXPECT_EQ(a.ProjX0, b.ProjX0);
  EXPECT_EQ(a.ProjY0, b.ProjY0);
  EXPECT_EQ(a.ProjZ0, b.ProjZ0);
  EXPECT_EQ(a.ProjRotation, b.ProjRotation);
  EXPECT_EQ(a.ProjNX, b.ProjNX);
  EXPECT_EQ(a.ProjNY, b.ProjNY);
  EXPECT_EQ(a.ProjNZ, b.ProjNZ);
  EXPECT_EQ(a.ProjDX, b.ProjDX);
  EXPECT_EQ(a.ProjDY, b.ProjDY);
  EXPECT_EQ(a.ProjDZ, b.ProjDZ);
  EXPECT_EQ(a.ProjUnits, b.ProjUnits);
  EXPECT_EQ(a.DefaultTopoMap, b.DefaultTopoMap);
  EXPECT_EQ(a.UseTopoMap, b.UseTopoMap);
  EXPECT_EQ(a.LayerCount, b.LayerCount);
  for (int l = 1; l <= common::kLayers; ++l) {
    EXPECT_EQ(a.LayerNames[l], b.LayerNames[l]);
    EXPECT_EQ(a.LayerTraceCount[l], b.LayerTraceCount[l]);
    EXPECT_EQ(a.LayerLocCount[l], b.LayerLocCount[l]);
    for (int j = 1; j <= common::kLayerNames; ++j) {
      EXPECT_EQ(a.LayerTraceNames[l][j], b.LayerTraceNames[l][j]) << l << " " << j;
      EXPECT_EQ(a.LayerLocNames[l][j], b.LayerLocNames[l][j]) << l << " " << j;
    }
  }
}

// Name rows start at l[14], one per layer and slot, at row 14 + 100 × (layer − 1) + (slot − 1). So
// l[114] is layer 2 slot 1, and l[513] is layer 5 slot 100, the last of 514 lines. l[12] and l[13]
// hold the per-layer trace and location counts: 3 and 2 for layer 1, matching its rows.
TEST_F(ProjectCtl, MissingFileIsCreatedWithTheDefaults) {
  ASSERT_EQ(common::VKRPROJN(), 0);
  const std::string text = fileText("VK6X0000.PCF");
  const auto l = lines(text);
  ASSERT_EQ(l.size(), 514u);
  EXPECT_EQ(l[0], pad(" ", 65));
  EXPECT_EQ(l[1], " " + std::string(9, ' ') + "0.0000" + std::string(9, ' ') + "0.0000" +
                      std::string(9, ' ') + "0.0000" + std::string(9, ' ') + "0.0000");
  EXPECT_EQ(l[2], "        1       1       1");
  EXPECT_EQ(l[3], " " + std::string(8, ' ') + "20.0000" + std::string(8, ' ') + "20.0000" +
                      std::string(8, ' ') + "10.0000");
  EXPECT_EQ(l[4], " FEET  ");
  EXPECT_EQ(l[5], pad(" TOPOGRAPHY", 65));
  EXPECT_EQ(l[6], "        0       0       1");
  EXPECT_EQ(l[7], pad(" Geology", 17));
  EXPECT_EQ(l[8], pad(" ", 17));
  EXPECT_EQ(l[12], "    3   0   0   0   0");
  EXPECT_EQ(l[13], "    2   0   0   0   0");
  EXPECT_EQ(l[14], "    1   1 BORDER           AIR             ");
  EXPECT_EQ(l[15], "    1   2 TOPOLINE         UNA-1           ");
  EXPECT_EQ(l[16], "    1   3 GB                               ");
  EXPECT_EQ(l[114], "    2   1                                  ");
  EXPECT_EQ(l[513], "    5 100                                  ");
  EXPECT_EQ(common::gProjectInfo.DX, 20.0f);

  // A second start reads the file back unchanged and does not rewrite it.
  gProjectParams = common::ProjectParams{};
  // A stale layer name is planted after clearing the parameters, so matching the defaults proves
  // the second read replaced every field. The unchanged text and empty log show the file was
  // neither rewritten nor reported.
  gProjectParams.LayerNames[1] = "stale";
  ASSERT_EQ(common::VKRPROJN(), 0);
  expectSame(gProjectParams, common::DefaultProjectParams());
  EXPECT_EQ(fileText("VK6X0000.PCF"), text);
  EXPECT_TRUE(kit::record::log().empty());
}

// ROTATION and DY are compared as float, and 32.5 and 12.5 are exact in single precision. The
// origin keeps double values such as 6723400.25.
TEST_F(ProjectCtl, WrittenValuesReadBackAndFillTheProjectInformation) {
  const common::ProjectParams p = sample();
  ASSERT_EQ(common::WriteProjectFile("VK6X0000.PCF", p), 0);
  ASSERT_EQ(common::VKRPROJN(), 0);
  expectSame(gProjectParams, p);
  EXPECT_TRUE(common::ProjectIsMetric());
  const auto& i = common::gProjectInfo;
  EXPECT_EQ(i.XORIG, 451200.5);
  EXPECT_EQ(i.YORIG, 6723400.25);
  EXPECT_EQ(i.ZORIG, 800);
  EXPECT_EQ(i.ROTATION, 32.5f);
  EXPECT_EQ(i.NX, 120);
  EXPECT_EQ(i.NZ, 30);
  EXPECT_EQ(i.DY, 12.5f);
  EXPECT_EQ(i.UNITS, "METERS");
}

// The CRLF copy puts '\r' before each '\n'. Checking ProjUnits through view() shows the '\r' that
// ends the units line stays out of the field.
TEST_F(ProjectCtl, CrlfLineEndsReadTheSame) {
  const common::ProjectParams p = sample();
  ASSERT_EQ(common::WriteProjectFile("X.PCF", p), 0);
  std::string text = fileText("X.PCF"), crlf;
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  writeText("vk6x0000.pcf", crlf);  // found case-blind, too
  ASSERT_EQ(common::VKRPROJN(), 0);
  expectSame(gProjectParams, p);
  EXPECT_EQ(gProjectParams.ProjUnits.view(), "METERS");
}

// Only l[0] to l[13] are kept (the header and both count lines), so every name row is missing. The
// read returns 1 with a box, yet values already read stay: 120 blocks in X, a bench height of 15
// and one trace name in layer 2. Names the file never reached come from the defaults, not from
// what gProjectParams held before.
TEST_F(ProjectCtl, EarlyEndKeepsWhatWasReadOverTheDefaults) {
  ASSERT_EQ(common::WriteProjectFile("X.PCF", sample()), 0);
  const auto l = lines(fileText("X.PCF"));
  std::string head;
  for (int i = 0; i < 14; ++i) head += l[i] + "\n";
  writeText("VK6X0000.PCF", head);
  gProjectParams.LayerTraceNames[1][1] = "LEFT OVER";
  EXPECT_EQ(common::VKRPROJN(), 1);
  EXPECT_TRUE(logHas("box *** Project Information Read Error *** | Velkrin could not read the project control file"));
  EXPECT_EQ(gProjectParams.ProjNX, 120);
  EXPECT_EQ(gProjectParams.ProjDZ, 15);
  EXPECT_EQ(gProjectParams.LayerTraceCount[2], 1);
  EXPECT_EQ(gProjectParams.LayerTraceNames[1][1], "BORDER");  // the default, not a stale value
  EXPECT_EQ(gProjectParams.LayerTraceNames[2][1], "");
  EXPECT_FALSE(rt::unitOpen(15));
  EXPECT_EQ(common::gProjectInfo.NX, 0);  // only a complete read fills it
}

// One damaged file: the line to replace, its new text, and the status and block sizes VKRPROJN
// must leave behind.
struct BadFile {
  const char* what;
  int line;  // 0-based line replaced
  const char* text;
  int status;
  double dx, dy, dz;
};
class ProjectCtlBad : public ProjectCtl, public ::testing::WithParamInterface<BadFile> {};

TEST_P(ProjectCtlBad, ValuesAreCheckedAfterReading) {
  const BadFile& c = GetParam();
  ASSERT_EQ(common::WriteProjectFile("X.PCF", sample()), 0);
  auto l = lines(fileText("X.PCF"));
  l[c.line] = c.text;
  std::string text;
  for (const auto& s : l) text += s + "\n";
  writeText("VK6X0000.PCF", text);
  EXPECT_EQ(common::VKRPROJN(), c.status) << c.what;
  EXPECT_EQ(gProjectParams.ProjDX, c.dx) << c.what;
  EXPECT_EQ(gProjectParams.ProjDY, c.dy) << c.what;
  EXPECT_EQ(gProjectParams.ProjDZ, c.dz) << c.what;
  // Every case logs the box, even those that return 0 after replacing a zero size.
  EXPECT_TRUE(logHas("box *** Project Information Read Error *** | ")) << c.what;
}
INSTANTIATE_TEST_SUITE_P(
    Cases, ProjectCtlBad,
    ::testing::Values(
        BadFile{"zero bench height", 3, "         10.0000        12.5000         0.0000", 0, 10, 12.5, 10},
        BadFile{"zero block sizes", 3, "          0.0000         0.0000        15.0000", 0, 20, 20, 15},
        BadFile{"blank sizes line", 3, "", 0, 20, 20, 10},
        BadFile{"unreadable sizes", 3, "   ten          twelve         fifteen", 1, 20, 20, 10},
        BadFile{"unreadable counts", 2, " lots", 1, 20, 20, 10}));

// Only the values that place map points - the origin and rotation (line 2), the block counts
// (3) and sizes (4) - decide whether points may be written: the first of their lines that was
// not read whole is named; a file cut after them (the name lists missing) places every point.
TEST_F(ProjectCtl, TheFirstLineThatPlacesPointsAndWasNotReadIsNamed) {
  ASSERT_EQ(common::WriteProjectFile("X.PCF", sample()), 0);
  const auto l = lines(fileText("X.PCF"));
  auto head = [&](std::size_t n, std::size_t replaced = 99, const std::string& with = "") {
    std::string t;
    for (std::size_t i = 0; i < n; ++i) t += (i == replaced ? with : l[i]) + "\n";
    return t;
  };
  struct Case {
    const char* what;
    std::string text;
    int status, unread;
  } cases[] = {
      {"whole", head(514), 0, 0},
      {"cut after line 14", head(14), 1, 0},
      {"cut after line 4", head(4), 1, 0},
      {"cut after line 3", head(3), 1, 4},
      {"cut after line 2", head(2), 1, 3},
      {"cut after the title", head(1), 1, 2},
      {"empty", "", 1, 2},
      {"origin field blank", head(514, 1, l[1].substr(0, 16)), 1, 2},
      {"block counts not numbers", head(514, 2, " lots"), 1, 3},
      {"a name line not read", head(514, 300, "    3  xx"), 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeText("VK6X0000.PCF", c.text);
    EXPECT_EQ(common::VKRPROJN(), c.status);
    EXPECT_EQ(common::PlacingLineUnread(), c.unread);
    EXPECT_EQ(fileText("VK6X0000.PCF"), c.text);
  }
}

// A project control file that is not there is made with the defaults only in a folder whose
// catalogue names no maps: beside maps placed with the project's own file the defaults would move
// them, so the file is told missing and none is made; one that cannot be opened (a FIFO) is told
// as one that cannot be read.
TEST_F(ProjectCtl, AMissingFileIsMadeOnlyWhereNoMapsAreNamed) {
  struct Case {
    const char* what;
    const char* catalogue;  // bytes of VK6X0000.NMS; nullptr: none
    const char* pcf;        // "loop": a link to itself, "fifo": a FIFO; nullptr: none
    bool made;
  } cases[] = {
      {"no catalogue", nullptr, nullptr, true},
      {"empty catalogue", "", nullptr, true},
      {"catalogue of maps", "one record", nullptr, false},
      {"a link that loops beside maps", "one record", "loop", false},
      {"a FIFO beside maps", "one record", "fifo", false},
      {"a FIFO without maps", nullptr, "fifo", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an emptied folder with a cleared log and gProjectInfo, so it sees no
    // file or box from an earlier case.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    kit::record::reset();
    common::gProjectInfo = common::ProjectInfo{};
    // Any non-empty catalogue is written as 180 bytes, whatever the case's text holds. An empty
    // one is written with no bytes.
    if (c.catalogue) writeText("VK6X0000.NMS", std::string(c.catalogue).empty() ? "" : std::string(180, 'M'));
    // The link is named after itself, so opening the name fails rather than finding or making a
    // file.
    if (c.pcf && std::string(c.pcf) == "loop") fs::create_symlink("VK6X0000.PCF", "VK6X0000.PCF");
    if (c.pcf && std::string(c.pcf) == "fifo") {
      ASSERT_EQ(mkfifo("VK6X0000.PCF", 0644), 0);
    }
    EXPECT_EQ(common::VKRPROJN(), c.made ? 0 : 1);
    EXPECT_EQ(common::PlacingLineUnread(), c.made ? 0 : common::kFileUnopened);
    if (c.made) {
      EXPECT_EQ(lines(fileText("VK6X0000.PCF")).size(), 514u);
      EXPECT_TRUE(kit::record::log().empty());
    } else {
      EXPECT_TRUE(logHas("box *** Project Information Read Error *** | Velkrin could not read the project control file"));
      // symlink_status does not follow links, so these checks show that the link or FIFO still
      // stands and nothing was written in its place.
      EXPECT_EQ(fs::is_symlink(fs::symlink_status("VK6X0000.PCF")), c.pcf && std::string(c.pcf) == "loop");
      EXPECT_EQ(fs::is_fifo(fs::symlink_status("VK6X0000.PCF")), c.pcf && std::string(c.pcf) == "fifo");
      EXPECT_EQ(common::gProjectInfo.NX, 0);  // not filled from defaults
    }
    expectSame(gProjectParams, common::DefaultProjectParams());
  }
}

// These counts fit their fields but pass the array bounds, and they are clamped while the read
// still returns 0. So 9 layers become 5, 250 trace names become 100 and -4 location names become
// 0.
TEST_F(ProjectCtl, CountsOutsideTheArraysAreHeldToThem) {
  common::ProjectParams p = sample();
  p.LayerCount = 9;
  p.LayerTraceCount[1] = 250;
  p.LayerLocCount[3] = -4;
  ASSERT_EQ(common::WriteProjectFile("VK6X0000.PCF", p), 0);
  ASSERT_EQ(common::VKRPROJN(), 0);
  EXPECT_EQ(gProjectParams.LayerCount, 5);
  EXPECT_EQ(gProjectParams.LayerTraceCount[1], 100);
  EXPECT_EQ(gProjectParams.LayerLocCount[3], 0);
}


// Every count of the file at the largest values its field holds (eight columns: 99999999 and
// -9999999; four: 9999 and -999): a count that no project holds is named in one box (the file,
// the line, the field) and replaced, and the rest of the file is read. One of line 3 leaves
// that line in doubt, as one not read, so that nothing is placed by it; the layer counts are
// held to the names the file lists. Nothing is sized by a refused count.
TEST_F(ProjectCtl, CountsAtTheLargestValuesOfTheirFieldsAreRefusedByName) {
  using P = common::ProjectParams;
  struct Case {
    const char* what;
    void (*set)(P&);
    int used;                // the count afterwards
    int (*get)(const P&);
    const char* refusal;     // the box's line; nullptr: no box
  } cases[] = {
      {"blocks in X 99999999", [](P& p) { p.ProjNX = 99999999; }, 99999999, [](const P& p) { return p.ProjNX; }, nullptr},
      {"blocks in Y 99999999", [](P& p) { p.ProjNY = 99999999; }, 99999999, [](const P& p) { return p.ProjNY; }, nullptr},
      {"benches 99999", [](P& p) { p.ProjNZ = 99999; }, 99999, [](const P& p) { return p.ProjNZ; }, nullptr},
      {"benches 0", [](P& p) { p.ProjNZ = 0; }, 0, [](const P& p) { return p.ProjNZ; }, nullptr},
      {"benches 100000", [](P& p) { p.ProjNZ = 100000; }, 1, [](const P& p) { return p.ProjNZ; },
       " line 3, the number of benches, holds 100000 (0 to 99999): 1 is used instead"},
      {"benches 99999999", [](P& p) { p.ProjNZ = 99999999; }, 1, [](const P& p) { return p.ProjNZ; },
       " line 3, the number of benches, holds 99999999 (0 to 99999): 1 is used instead"},
      {"benches -9999999", [](P& p) { p.ProjNZ = -9999999; }, 1, [](const P& p) { return p.ProjNZ; },
       " line 3, the number of benches, holds -9999999 (0 to 99999): 1 is used instead"},
      {"blocks in X -9999999", [](P& p) { p.ProjNX = -9999999; }, 1, [](const P& p) { return p.ProjNX; },
       " line 3, the number of blocks in X, holds -9999999 (0 to 99999999): 1 is used instead"},
      {"blocks in Y -1", [](P& p) { p.ProjNY = -1; }, 1, [](const P& p) { return p.ProjNY; },
       " line 3, the number of blocks in Y, holds -1 (0 to 99999999): 1 is used instead"},
      {"layers 99999999", [](P& p) { p.LayerCount = 99999999; }, 5, [](const P& p) { return p.LayerCount; },
       " line 7, the number of layers, holds 99999999 (1 to 5): 5 is used instead"},
      {"layers -9999999", [](P& p) { p.LayerCount = -9999999; }, 1, [](const P& p) { return p.LayerCount; },
       " line 7, the number of layers, holds -9999999 (1 to 5): 1 is used instead"},
      {"trace names 9999", [](P& p) { p.LayerTraceCount[3] = 9999; }, 100,
       [](const P& p) { return p.LayerTraceCount[3]; },
       " line 13, the number of trace names of layer 3, holds 9999 (0 to 100): 100 is used instead"},
      {"location names -999", [](P& p) { p.LayerLocCount[5] = -999; }, 0,
       [](const P& p) { return p.LayerLocCount[5]; },
       " line 14, the number of location names of layer 5, holds -999 (0 to 100): 0 is used instead"},
  };
  // Refused counts take a bound: benches 100000 or -9999999 and X blocks -9999999 become 1; layers
  // 99999999 become 5 and -9999999 become 1; trace names 9999 become 100; location names -999
  // become 0. Benches 0 or 99999 and X or Y blocks 99999999 are taken as written, with no box.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::record::reset();
    common::gProjectInfo = common::ProjectInfo{};
    P p = sample();
    c.set(p);
    ASSERT_EQ(common::WriteProjectFile("VK6X0000.PCF", p), 0);
    const bool line3 = c.refusal && std::string(c.refusal).rfind(" line 3,", 0) == 0;
    EXPECT_EQ(common::VKRPROJN(), line3 ? 1 : 0);
    EXPECT_EQ(c.get(gProjectParams), c.used);
    EXPECT_EQ(common::PlacingLineUnread(), line3 ? 3 : 0);
    EXPECT_EQ(common::PlacingCountRefused(), line3);
    EXPECT_EQ(common::gProjectInfo.NZ, line3 ? 0 : gProjectParams.ProjNZ);  // filled only from whole values
    // What follows the count is read all the same.
    EXPECT_EQ(gProjectParams.ProjDY, 12.5);
    EXPECT_EQ(gProjectParams.LayerTraceNames[2][1], "CREST");
    EXPECT_EQ(gProjectParams.LayerLocNames[2][100], "HAUL");
    const std::vector<std::string> log = kit::record::log();
    if (c.refusal) {
      // The log must hold exactly one entry: the box naming the file, followed by the case's
      // refusal line.
      EXPECT_EQ(log, std::vector<std::string>{"box *** Project Information Read Error *** | Velkrin could not use every "
                                              "count of the project control file VK6X0000.PCF:\\n" +
                                              std::string(c.refusal) + " | 1"});
    } else {
      EXPECT_TRUE(log.empty());
    }
  }
}

}  // namespace
