// Joining polylines on the recording kit: which pairs join and in what order, the closing
// point, the point limit, types in and out of pit design, the warning shown once, a damaged
// directory, and a join whose append fails.
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>

#include "common/tracefile.h"
#include "edit_fixture.h"
#include "editing/join.h"
#include "editor/commands.h"
#include "kit/record.h"

namespace {

using edittest::EditTest;
using edittest::padded;
using Pts = std::vector<std::pair<double, double>>;

// Before each test a view window is set, and helpers build evenly spaced point lists and convert
// between the double pairs the expected values use and the float points that addTrace takes.
class Join : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    editor::gViewWindow = {0, -10, 20, 10};  // 20 high: the tolerance is 0.5
  }
  // Gives n points from (x0, y0) to (x1, y1) with both ends included, so n must be at least 2. For
  // example, line(3, 0, 0, 10, 0) gives (0,0), (5,0), (10,0).
  static Pts line(int n, double x0, double y0, double x1, double y1) {
    Pts p;
    for (int i = 0; i < n; ++i) p.push_back({x0 + (x1 - x0) * i / (n - 1), y0 + (y1 - y0) * i / (n - 1)});
    return p;
  }
  static drawtest::Points asFloat(const Pts& p) {
    drawtest::Points out;
    for (auto [x, y] : p) out.push_back({float(x), float(y)});
    return out;
  }
  // Used as asDouble(asFloat(p)), so an expected point carries the same float rounding as a stored
  // one. 10.05, for example, does not survive the trip unchanged.
  static Pts asDouble(const drawtest::Points& p) {
    Pts out;
    for (auto [x, y] : p) out.push_back({double(x), double(y)});
    return out;
  }
};

TEST_F(Join, PairsJoinEndToStartIntoANewTrace) {
  struct Case {
    const char* what;
    Pts a, b;
    const char* typeA;
    const char* typeB;
    bool pit;
    float pickX, pickY;
    bool joined;
    bool aFirst;          // the joined trace starts with A's points
    bool closingCopy;
    const char* type;     // of the joined trace
    const char* box;      // the one box expected, or ""
  } cases[] = {
      {"A then B", {{0, 0}, {10, 0}}, {{10.05, 0}, {20, 0}}, "", "", false, 5, 0, true, true, false, "", ""},
      {"picking B", {{0, 0}, {10, 0}}, {{10.05, 0}, {20, 0}}, "", "", false, 15, 0, true, true, false, "", ""},
      {"last to last", {{0, 0}, {10, 0}}, {{20, 0}, {10, 0}}, "", "", false, 5, 0, false, false, false, "",
       "TILK: JOINPOLY Warning | No Trace found to Join!"},
      {"loop halves", {{0, 0}, {10, 0}, {10, 8}}, {{10, 8}, {0, 8}, {0, 0}}, "", "", false, 5, 0, true, true, true, "", ""},
      {"crest and mid outside pit design", {{0, 0}, {10, 0}}, {{10.05, 0}, {20, 0}}, "CREST", "MID", false, 5, 0, true,
       true, false, "MID", ""},
      {"crest and mid in pit design", {{0, 0}, {10, 0}}, {{10.05, 0}, {20, 0}}, "CREST", "MID", true, 5, 0, false,
       false, false, "", "TILK: JOINPOLY Warning | No Trace found to Join!"},
      {"crests in pit design", {{0, 0}, {10, 0}}, {{10.05, 0}, {20, 0}}, "CREST", "CREST", true, 5, 0, true, true,
       false, "CREST", ""},
      {"ramps are not joined", {{0, 0}, {10, 0}}, {{10.05, 0}, {20, 0}}, "RAMP", "RAMP", false, 5, 0, false, false,
       false, "", ""},
  };
  // Each case starts on an empty slot 2 with a fresh log, so the boxes counted belong to this case
  // only.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    common::CloseSlot(2);
    openSlot(2);
    kit::record::takeLog();
    editor::gCommandState.PitMode = c.pit;
    // A's name has a leading blank and B's does not. When they join, the new trace is expected
    // under B's padded "1200".
    const int a = addTrace(" 1200", asFloat(c.a), c.typeA);
    // OTHER lies 0.1 beside A, inside the pick tolerance. In every joined case it stays live,
    // since only A and B are deleted and exactly one record is added.
    addTrace("OTHER", {{0, 0.1f}, {10, 0.1f}});
    const int b = addTrace("1200", asFloat(c.b), c.typeB);
    token("JOINPOLY");
    token("XYPOINT", c.pickX, c.pickY);
    token("FINISH");
    const auto recs = edittest::readPair();
    EXPECT_EQ(editor::gCommandState.CurCommand, "NONE");
    // A refused join rewrites nothing: three records, and both names as they were stored.
    if (!c.joined) {
      ASSERT_EQ(recs.size(), 3u);
      EXPECT_EQ(recs[std::size_t(a - 1)].dirName, padded(" 1200"));
      EXPECT_EQ(recs[std::size_t(b - 1)].dirName, padded("1200"));
    } else {
      // The halves are marked deleted in place, and the joined trace is appended as the fourth
      // record.
      ASSERT_EQ(recs.size(), 4u);
      EXPECT_EQ(recs[std::size_t(a - 1)].dirName, edittest::kDeleted);
      EXPECT_EQ(recs[std::size_t(b - 1)].dirName, edittest::kDeleted);
      const auto& j = recs[3];
      EXPECT_EQ(j.dirName, padded("1200"));
      // An empty expected type means the first attribute field reads as edittest::kDeleted.
      EXPECT_EQ(j.attr[0], *c.type ? padded(c.type) : edittest::kDeleted);
      // The expected points are the leading half, then the other half. In "picking B", A still
      // leads because A's end (10,0) meets B's start (10.05,0). In "loop halves", B ends at A's
      // start, so (0,0) is appended once more, giving seven points.
      Pts want = asDouble(asFloat(c.aFirst ? c.a : c.b));
      for (auto p : asDouble(asFloat(c.aFirst ? c.b : c.a))) want.push_back(p);
      if (c.closingCopy) want.push_back(want.front());
      EXPECT_EQ(j.pts, want);
    }
    const auto shown = boxes();
    EXPECT_EQ(shown.size(), *c.box ? 1u : 0u);
    if (*c.box && !shown.empty()) {
      EXPECT_EQ(shown[0], c.box);
    }
  }
}

// 12000 + 8001 = 20001 points is refused with a box. 12000 + 8000 = 20000 points joins. B ends at
// (0.1,0.1), near A's start, yet the stored count stays 20000, so no closing point is added past
// the limit.
TEST_F(Join, TwentyThousandPointsAtMostAndNoClosingPointBeyond) {
  const auto a = line(12000, 0, 0, 10, 0);
  for (int nb : {8001, 8000}) {
    SCOPED_TRACE(nb);
    common::CloseSlot(2);
    openSlot(2);
    kit::record::takeLog();
    addTrace("1200", asFloat(a));
    addTrace("1200", asFloat(line(nb, 10.1, 0, 0.1, 0.1)));  // ends near A's start
    token("JOINPOLY");
    token("XYPOINT", 5, 0);
    token("FINISH");
    const auto recs = edittest::readPair();
    if (nb == 8001) {
      EXPECT_EQ(recs.size(), 2u);
      EXPECT_EQ(boxes(), std::vector<std::string>{"TILK: JOINPOLY Warning | Cannot Join Traces...too many combined points!"});
    } else {
      ASSERT_EQ(recs.size(), 3u);
      EXPECT_EQ(recs[2].pts.size(), 20000u);
      EXPECT_TRUE(boxes().empty());
    }
  }
}

// Three picks of a trace with no partner show one box, not three, and store nothing.
TEST_F(Join, NoPartnerIsReportedOnceForTheSameTrace) {
  addTrace("1200", {{0, 0}, {10, 0}});
  token("JOINPOLY");
  for (int i = 0; i < 3; ++i) token("XYPOINT", 5, 0);
  token("FINISH");
  EXPECT_EQ(boxes(), std::vector<std::string>{"TILK: JOINPOLY Warning | No Trace found to Join!"});
  EXPECT_EQ(edittest::readPair().size(), 1u);
}

// The count is raised to 3 while only two entries exist, and the current pick is pointed at record
// 3. The second pick then reads past the directory's end.
TEST_F(Join, AMissingEntryEndsTheCommandWithNothingChanged) {
  addTrace("1200", {{0, 0}, {10, 0}});
  addTrace("1200", {{10, 0}, {20, 0}});
  token("JOINPOLY");
  token("XYPOINT", 5, 0);
  common::gTraceBuffer.SlotCount[2] = 3;  // a directory shorter than its count
  editor::gPickList.PickRec[std::size_t(editor::gPickList.CurPick)] = 3;
  token("XYPOINT", 5, 0);
  EXPECT_EQ(boxes(), std::vector<std::string>{"TILK: JOINPOLY Error | Unexpected End of File in S/R JoinRec!"});
  EXPECT_EQ(editor::gCommandState.CurCommand, "NONE");
  EXPECT_EQ(status1(), "(No Current Command)");
  const auto recs = edittest::readPair();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].dirName, padded("1200"));
  EXPECT_EQ(recs[1].dirName, padded("1200"));
}

// Each two-point trace takes 8 records of 16 bytes, so the limit leaves room for 2 * 8 * 16 bytes:
// the two rewrites as deleted, but not the appended join. SIGXFSZ is ignored so the write fails
// instead of ending the process.
TEST_F(Join, AFailedAppendPutsBothHalvesBack) {
  const Pts a = {{0, 0}, {10, 0}}, b = {{10.05, 0}, {20, 0}};
  addTrace("1200", asFloat(a));
  addTrace("1200", asFloat(b), "CREST");
  // The block file may grow by the two rewrites as deleted, not by the joined trace.
  const auto size = std::filesystem::file_size("TILK.TR2");
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, SIG_IGN);
  rlimit lim = old;
  lim.rlim_cur = size + 2 * 8 * 16;
  setrlimit(RLIMIT_FSIZE, &lim);
  token("JOINPOLY");
  token("XYPOINT", 5, 0);
  token("FINISH");
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_TRUE(drawtest::logHas("TR1/TR2 FILE WRITE ERROR"));
  const auto recs = edittest::readPair();
  ASSERT_GE(recs.size(), 2u);
  EXPECT_EQ(recs[0].dirName, padded("1200"));
  EXPECT_EQ(recs[0].pts, a);
  EXPECT_EQ(recs[1].dirName, padded("1200"));
  EXPECT_EQ(recs[1].attr[0], padded("CREST"));
  EXPECT_EQ(recs[1].pts, asDouble(asFloat(b)));
  // Whatever was written beyond the two restored traces must read as deleted.
  for (std::size_t i = 2; i < recs.size(); ++i) EXPECT_EQ(recs[i].dirName, edittest::kDeleted);
}

}  // namespace
