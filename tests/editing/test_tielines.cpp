// The tie line commands and the tie display on the recording kit: an edited section (map 5,
// type 3, in trace slot 2) between the section behind (map 4, slot 3) and the one in front (map
// 6, slot 4), whose frames put map and stored values alike, so that world y is the project's Y0
// plus the map x, and world z the map y.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "editing/install.h"
#include "editing/tiedb.h"
#include "editing/tielines.h"
#include "editor/drawtest.h"
#include "editor/registry.h"
#include "editor/seams.h"
#include "kit/resources.h"
#include "tie_fixture.h"
#include "testfiles.h"

namespace {

using drawtest::drawn;
using drawtest::logCount;
using drawtest::logHas;
using editing::gTieRecord;
using editing::TieLineRecord;
using tietest::Bytes;
using tietest::Tie;

constexpr double kY0 = 5000;
constexpr double kBackX = 950, kCurX = 1000, kFrontX = 1050;  // world x of the three sections
constexpr int kBack = 4, kCur = 5, kFront = 6;

std::string sourceDir() {
  const char* s = std::getenv("VT_SOURCE_DIR");
  if (s && *s) return s;
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().string();
}

// The pens in the log are "pen R G B ..." with pen k drawn as (k, 0, 0).
std::string penLine(int pen) { return "pen " + std::to_string(pen) + " 0 0 "; }

class TieLines : public drawtest::DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    static const bool loaded =
        kit::addResources(vt_test::readFile(sourceDir() + "/resources/tilk/endcap.txt"), "endcap.txt");
    ASSERT_TRUE(loaded);
    common::gProjectParams.ProjY0 = kY0;
    common::gMapGeometry.CurMapType = 3;
    common::gMapGeometry.MapEnd1 = {kCurX, kY0, 300};
    common::gMapGeometry.MapEnd2 = {kCurX, kY0 + 800, 0};
    auto& rec = common::gMapRecordBuffer;
    rec.MapRecNo = kCur;
    rec.MapType = 3;
    rec.MapCorners = {{{kCurX, kY0, 300}, {kCurX, kY0, 0}, {kCurX, kY0 + 800, 0}}};
    editor::gPartnerGeometry.BackCorners = {kBackX, kY0, 300, kBackX, kY0, 0, kBackX, kY0 + 800, 0};
    editor::gPartnerGeometry.FrontCorners = {kFrontX, kY0, 300, kFrontX, kY0, 0, kFrontX, kY0 + 800, 0};
    editor::gMapNeighbours = editor::MapNeighbours{};
    editor::gMapNeighbours.BackMap[kCur] = kBack;
    editor::gMapNeighbours.FrontMap[kCur] = kFront;
    auto& a = editor::gAnswerSet;
    a.CurMap = kCur;
    a.TieSet = 2;
    a.LevelLimitsOn = 1;
    a.LevelsAbove = a.LevelsBelow = 1;
    a.CloseSize = 1;
    a.ColorErase = 0;
    a.ColorInput = 2;
    a.ColorRubberBand = 14;
    a.CapDistance = 10;
    a.CapPercent = 50;
    auto& cs = editor::gCommandState;
    cs.TieMode = true;
    cs.TieName = "ORE";
    cs.CurCommand = "TIELINE";
    gTieRecord = editing::TieRecord{};
    ASSERT_EQ(editing::OpenTieDB(editor::kTieUnit), 0);
  }

  // A new pair in the slot with polygons of the tie name (or of another name).
  void pair(int slot, const char* stem, const std::vector<drawtest::Points>& lines, const char* tieName = "ORE") {
    openSlot(slot, 3, stem);
    auto& t = common::gTraceBuffer;
    for (const auto& pts : lines) {
      t.KeepAttrs = 1;
      t.TraceType = t.TraceName2 = t.TraceAttr4 = common::kDeletedName;
      t.TraceAttr3 = tieName;
      t.TraceName = "P";
      t.TraceNpt = int(pts.size());
      for (std::size_t i = 0; i < pts.size(); ++i) {
        t.TraceX[i + 1] = pts[i].first;
        t.TraceY[i + 1] = pts[i].second;
      }
      t.SlotRec[std::size_t(slot)] = t.SlotCount[std::size_t(slot)] + 1;
      ASSERT_EQ(common::WriteTrace(), 0);
    }
  }

  void token(const char* t, float x = 0, float y = 0) {
    auto& cs = editor::gCommandState;
    cs.InToken = t;
    cs.PointX = x;
    cs.PointY = y;
    if (cs.InToken == "DELTIE" || cs.CurCommand == "DELTIE") editing::DELTIE();
    else editing::TIELINE();
  }

  std::vector<Bytes> records() {
    rt::flushUnit(editor::kTieUnit);
    const Bytes file = tietest::fileBytes("JQTIELINE.DAT");
    std::vector<Bytes> out;
    for (int k = 1; std::size_t(k) * 144 <= file.size(); ++k) out.push_back(tietest::recordOf(file, k));
    return out;
  }
  static int i4(const Bytes& r, std::size_t off) { return int(std::int32_t(tietest::getLE(r, off, 4))); }
  static double r8(const Bytes& r, std::size_t off) { return std::bit_cast<double>(tietest::getLE(r, off, 8)); }
  static float r4(const Bytes& r, std::size_t off) { return std::bit_cast<float>(std::uint32_t(tietest::getLE(r, off, 4))); }

  void appendStored(const Tie& t) {
    const Bytes b = t.bytes();
    gTieRecord.Line = TieLineRecord::read(b.data());
    ASSERT_EQ(editing::AppendTie(editor::kTieUnit), 0);
  }
};

// A second pick takes the nearest vertex of the partner behind, or of the one in front only
// when strictly nearer; the third pick looks only at the map the second one tied to.
TEST_F(TieLines, PartnerPicksTakeTheNearerSectionAndTheBackOneOnATie) {
  struct Case {
    const char* what;
    float backDist, frontDist;
    int map;
    double worldX;
  } cases[] = {
      {"front at 3 beats back at 5", 5, 3, kFront, kFrontX},
      {"equal distance: the one behind", 4, 4, kBack, kBackX},
      {"back at 3 beats front at 5", 3, 5, kBack, kBackX},
  };
  pair(2, "TILK", {{{10, 50}, {20, 60}, {10, 50}}});
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The third pick is made nearer the other map's second vertex, so it shows which map it
    // searched.
    pair(3, "BACK", {{{30 + c.backDist, 50}, {40, 41}}});
    pair(4, "FRONT", {{{30, 50 + c.frontDist}, {41, 40}}});
    common::gTraceBuffer.ReadSlot = 2;
    token("TIELINE");
    token("XYPOINT", 11, 51);
    token("XYPOINT", 30, 50);
    if (c.map == kBack) token("XYPOINT", 40.9f, 40);
    else token("XYPOINT", 40, 40.9f);
    token("END");
    ASSERT_EQ(records().size(), std::size_t(++n));
    const Bytes r = records().back();
    EXPECT_EQ(i4(r, 20), 2);
    EXPECT_EQ(i4(r, 24), kCur);
    EXPECT_EQ(i4(r, 28), c.map);
    EXPECT_DOUBLE_EQ(r8(r, 32), kCurX);
    EXPECT_DOUBLE_EQ(r8(r, 40), kY0 + 10);
    EXPECT_DOUBLE_EQ(r8(r, 48), 50);
    EXPECT_DOUBLE_EQ(r8(r, 56), c.worldX);
    EXPECT_NEAR(r8(r, 64), c.map == kBack ? kY0 + 30 + c.backDist : kY0 + 30, 1e-3);
    EXPECT_NEAR(r8(r, 72), c.map == kBack ? 50 : 50 + c.frontDist, 1e-3);
    // Third point: on the second pick's map, although the other map's vertex is nearer.
    EXPECT_DOUBLE_EQ(r8(r, 80), c.worldX);
    EXPECT_NEAR(r8(r, 88), kY0 + (c.map == kBack ? 40 : 41), 1e-3);
    EXPECT_NEAR(r8(r, 96), c.map == kBack ? 41 : 40, 1e-3);
    EXPECT_EQ(editor::gDigitizedPoints.NDig, 0);
  }
}

// One tie line built through every state, with the refusals on the way; none of them changes
// the line, and the records read by a redraw between picks do not leak into it.
TEST_F(TieLines, TieLineStatesAndRefusals) {
  pair(2, "TILK", {{{10, 50}, {20, 60}}});
  pair(3, "BACK", {{{30, 50}, {31, 50}}});
  pair(4, "FRONT", {{{60, 60}}});
  common::gTraceBuffer.ReadSlot = 2;
  Tie other;
  other.name = "WASTE";
  other.first = kCur;
  appendStored(other);
  kit::record::takeLog();

  token("TIELINE");
  EXPECT_EQ(editor::gCommandState.NextToken, "END");
  token("END");  // nothing held: a beep, nothing stored
  EXPECT_EQ(records().size(), 1u);
  EXPECT_EQ(logCount("box "), 0);
  EXPECT_TRUE(logHas("beep"));

  token("XYPOINT", 19, 59);
  EXPECT_EQ(editor::gDigitizedPoints.NDig, 1);
  EXPECT_FLOAT_EQ(editor::gDigitizedPoints.DigX[1], 20);
  EXPECT_EQ(editor::gCommandState.RubberActive, 1);
  editing::DrawTies(1, 0);  // a redraw reads the file,
  gTieRecord.TieCurrent = 1;
  ASSERT_EQ(editing::ReadTie(editor::kTieUnit), 0);  // and so does anything reading a record
  token("FINISH");
  EXPECT_TRUE(logHas("box TILK: TIELINE Error | Illegal Command in TIELINE.  Please select CANCEL, or END"));
  EXPECT_EQ(editor::gCommandState.CurCommand, "TIELINE");
  token("XYPOINT", 29, 50);
  token("XYPOINT", 31, 51);
  EXPECT_EQ(editor::gDigitizedPoints.NDig, 3);
  kit::record::takeLog();
  token("XYPOINT", 31, 51);
  EXPECT_TRUE(logHas("box TILK: TIELINE Error | Please Select END to finish the tie line"));
  EXPECT_EQ(editor::gDigitizedPoints.NDig, 3);
  token("END");
  auto recs = records();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(i4(recs[1], 20), 2);
  EXPECT_EQ(std::string(recs[1].begin() + 4, recs[1].begin() + 20), "ORE             ");
  EXPECT_EQ(i4(recs[1], 0), 2);
  EXPECT_EQ(i4(recs[1], 28), kBack);
  EXPECT_NEAR(r8(recs[1], 88), kY0 + 31, 1e-3);

  // Neither section shown: a second pick has nowhere to look and is refused.
  editor::gAnswerSet.LevelsAbove = editor::gAnswerSet.LevelsBelow = 0;
  token("XYPOINT", 10, 50);
  kit::record::takeLog();
  token("XYPOINT", 30, 50);
  EXPECT_TRUE(logHas("box TILK: TIELINE Error | No Section Behind or in Front is Shown to Tie to."));
  EXPECT_EQ(editor::gDigitizedPoints.NDig, 1);
  token("CANCEL");
  EXPECT_EQ(editor::gDigitizedPoints.NDig, 0);
  EXPECT_EQ(editor::gCommandState.RubberActive, 0);
  // No polygon of the tie name on the current map: the first pick is refused.
  pair(2, "TILK2", {{{10, 50}, {20, 60}}}, "WASTE");
  common::gTraceBuffer.ReadSlot = 2;
  kit::record::takeLog();
  token("XYPOINT", 10, 50);
  EXPECT_TRUE(logHas("box TILK: TIELINE Error | No Polygon of Tie Name ORE Found to Tie to.  Please pick again"));
  EXPECT_EQ(editor::gDigitizedPoints.NDig, 0);
  token("FINISH");
  EXPECT_EQ(editor::gCommandState.CurCommand, "NONE");
  EXPECT_EQ(records().size(), 2u);
}

// END after one pick asks for the cap and appends it, however the dialog is ended: Cancel and
// the close box as OK does, with the values given (the answer set holds distance 10, 50 percent).
TEST_F(TieLines, EndAfterOnePickAppendsTheCapHoweverTheDialogEnds) {
  struct Case {
    const char* what;
    const char* script;
    int percent;
    float offset;
  } cases[] = {
      {"OK", "field 103 1016 12.5\nfield 103 1018 80\nradio 103 2000\npush 103 1\n", 80, -12.5f},
      {"Cancel", "field 103 1016 12.5\nfield 103 1018 80\nradio 103 2000\npush 103 2\n", 80, -12.5f},
      {"Cancel untouched", "push 103 2\n", 50, 10.0f},
      {"close box", "radio 103 2002\npush 103 9\n", 50, 0.0f},
  };
  pair(2, "TILK", {{{10, 50}, {20, 60}}});
  common::gTraceBuffer.ReadSlot = 2;
  token("TIELINE");
  std::size_t appended = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    editor::gAnswerSet.CapDistance = 10;
    editor::gAnswerSet.CapPercent = 50;
    token("XYPOINT", 10, 50);
    kit::record::playback(c.script);
    token("END");
    EXPECT_EQ(kit::record::pendingPlayback(), 0);
    const auto recs = records();
    ASSERT_EQ(recs.size(), ++appended);
    const Bytes& r = recs.back();
    EXPECT_EQ(i4(r, 0), 2);
    EXPECT_EQ(std::string(r.begin() + 4, r.begin() + 20), "ORE             ");
    EXPECT_EQ(i4(r, 20), 0) << "kind: end cap";
    EXPECT_EQ(i4(r, 24), kCur);
    EXPECT_EQ(i4(r, 28), 0);
    EXPECT_DOUBLE_EQ(r8(r, 32), kCurX);
    EXPECT_NEAR(r8(r, 40), kY0 + 10, 1e-3);
    EXPECT_NEAR(r8(r, 48), 50, 1e-3);
    for (std::size_t off = 56; off < 104; off += 8) EXPECT_DOUBLE_EQ(r8(r, off), 0) << off;
    EXPECT_EQ(i4(r, 104), c.percent);
    EXPECT_FLOAT_EQ(r4(r, 108), c.offset);
    EXPECT_EQ(std::string(r.begin() + 112, r.end()), std::string(32, ' '));
    EXPECT_FLOAT_EQ(editor::gAnswerSet.CapDistance, c.offset);
    EXPECT_EQ(editor::gDigitizedPoints.NDig, 0);
    EXPECT_EQ(editor::gCommandState.RubberActive, 0);
    EXPECT_EQ(editor::gCommandState.CurCommand, "TIELINE");
  }
}

// What the display of map 5 draws: each kind in pen 12, nothing of other tie sets, names or
// maps, lines only while both their maps are shown.
TEST_F(TieLines, DrawTiesDrawsWhatTheMapShows) {
  struct Case {
    const char* what;
    Tie tie;
    int limitsOn, above;
    int lines, circles, chars;  // polylines of 2 or 3 points, circles (25 points), label strokes
  };
  auto tie = [](int kind, int first, int second, int set = 2, const char* name = "ORE") {
    Tie t;
    t.set = set, t.name = name, t.kind = kind, t.first = first, t.second = second;
    t.xyz = {kCurX, kY0 + 10, 50, kFrontX, kY0 + 20, 60, kFrontX, kY0 + 30, 70};
    t.capSize = 80, t.capOffset = -12.5f;
    return t;
  };
  const Case cases[] = {
      {"two polygons", tie(1, kCur, kFront), 1, 1, 1, 2, 0},
      {"three polygons", tie(2, kCur, kFront), 1, 1, 1, 3, 0},
      {"end cap with its label B/12.5/80%", tie(0, kCur, 0), 1, 1, 0, 2, 10},
      {"end cap with the level limits off", tie(0, kCur, 0), 0, 1, 0, 2, 10},
      {"line with the level limits off", tie(1, kCur, kFront), 0, 1, 0, 0, 0},
      {"line to the front with the levels above off", tie(1, kCur, kFront), 1, 0, 0, 0, 0},
      {"line from the partner behind", tie(1, kBack, kCur), 1, 1, 1, 2, 0},
      {"deleted", tie(-1, kCur, kFront), 1, 1, 0, 0, 0},
      {"another tie name", tie(1, kCur, kFront, 2, "WASTE"), 1, 1, 0, 0, 0},
      {"another tie set", tie(1, kCur, kFront, 3), 1, 1, 0, 0, 0},
      {"not on this map", tie(1, kBack, kFront), 1, 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    editor::gAnswerSet.LevelLimitsOn = c.limitsOn;
    editor::gAnswerSet.LevelsAbove = c.above;
    appendStored(c.tie);
    gTieRecord.Line = TieLineRecord{};
    kit::record::clearDrawing();
    editing::DrawTies(0, 0);
    int lines = 0, circles = 0;
    for (const auto& l : drawn("polyline")) (l == "polyline 25" ? circles : lines) += 1;
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(circles, c.circles);
    EXPECT_EQ(int(drawn("line").size()), c.chars);
    if (c.lines + c.circles > 0) {
      EXPECT_EQ(kit::record::drawing()[0].rfind(penLine(12), 0), 0u);
    }
    EXPECT_EQ(gTieRecord.Line.Kind, 1);  // the shared buffer is left alone
    // Record k alone is drawn in the erase pen.
    kit::record::clearDrawing();
    editing::DrawTies(gTieRecord.TieCount, gTieRecord.TieCount);
    if (c.lines + c.circles > 0) {
      EXPECT_EQ(kit::record::drawing()[0].rfind(penLine(0), 0), 0u);
    }
  }
}

// DELTIE deletes the nearest shown line end within 25 (strictly); hidden lines stay, however
// near.
TEST_F(TieLines, DeleteTakesOnlyShownLinesWithinReach) {
  editor::gAnswerSet.LevelsBelow = 0;
  auto tie = [](const char* name, int first, int second, double dz) {
    Tie t;
    t.name = name, t.first = first, t.second = second;
    // The end on map 5 lies dz above the pick at map (20, 100), world (1000, 5020, 100).
    const double x = first == kCur ? kCurX : kBackX;
    t.xyz = {x, kY0 + 20, 100 + (first == kCur ? dz : 0), kCurX, kY0 + 20, 100 + (first == kCur ? 0 : dz), 0, 0, 0};
    return t;
  };
  appendStored(tie("ORE", kCur, kFront, 10));    // 1: shown, 10 away
  appendStored(tie("WASTE", kCur, kFront, 2));   // 2: another tie name, nearer
  appendStored(tie("ORE", kBack, kCur, 1));      // 3: its partner behind is not shown
  appendStored(tie("ORE", kFront, kCur, 6));     // 4: second map is this one: point 2 counts
  appendStored(tie("ORE", kCur, kFront, 25));    // 5: just out of reach
  editor::gCommandState.CurCommand = "DELTIE";
  token("DELTIE");
  token("XYPOINT", 20, 100);
  std::vector<int> kinds;
  for (const Bytes& r : records()) kinds.push_back(i4(r, 20));
  EXPECT_EQ(kinds, (std::vector<int>{1, 1, 1, -1, 1}));
  token("XYPOINT", 20, 100);
  token("XYPOINT", 20, 100);
  kinds.clear();
  for (const Bytes& r : records()) kinds.push_back(i4(r, 20));
  EXPECT_EQ(kinds, (std::vector<int>{-1, 1, 1, -1, 1}));
  float tol = 25;
  EXPECT_FALSE(editing::NearTieEnd(tol, kCurX, kY0 + 20, 100));
  EXPECT_FLOAT_EQ(tol, 25);
  token("FINISH");
  EXPECT_EQ(editor::gCommandState.CurCommand, "NONE");
}

// The program's install call registers both commands and puts the display into the redraw.
TEST_F(TieLines, InstallRegistersTheCommandsAndTheDisplay) {
  editor::ClearCommands();
  editor::gTieHooks = editor::TieHooks{};
  editing::InstallEditing();
  EXPECT_TRUE(editor::CommandCallable("TIELINE"));
  EXPECT_TRUE(editor::CommandCallable("DELTIE"));
  appendStored([] {
    Tie t;
    t.name = "ORE", t.first = kCur, t.second = kFront, t.xyz = {kCurX, kY0 + 10, 50, kFrontX, kY0 + 20, 60};
    return t;
  }());
  kit::record::clearDrawing();
  editor::DrawTies(1, 0);
  EXPECT_EQ(drawn("polyline").size(), 3u);
  editor::gTieHooks = editor::TieHooks{};
  editor::ClearCommands();
}

}  // namespace
