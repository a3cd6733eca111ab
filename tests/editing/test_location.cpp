// Locations on the recording kit: digitizing them with LOCATION, renaming them with RENAMELOC,
// the pending location in the redraw's overlays, and the label-control names of pit design.
#include "common/projectctl.h"
#include "common/tracefile.h"
#include "edit_fixture.h"
#include "editing/location.h"
#include "editor/commands.h"
#include "editor/redraw.h"
#include "kit/dialog.h"
#include "kit/record.h"

namespace {

using edittest::EditTest;

// The project origin is set to (1000, 500). A stored location's world point is its map point plus
// this origin.
class Locations : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    common::gProjectParams.ProjX0 = 1000;
    common::gProjectParams.ProjY0 = 500;
  }
};

// Each click stores the location still pending from the click before. The last one waits: FINISH
// and END store it, and CANCEL drops it, so the counts are 3, 2 and 3. Both files are removed so
// each case starts empty.
TEST_F(Locations, EachClickStoresThePendingOneAndTheEndDecides) {
  struct Case {
    const char* end;
    std::size_t stored;
  } cases[] = {{"FINISH", 3}, {"CANCEL", 2}, {"END", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    common::CloseSlot(2);
    std::filesystem::remove("TILK.TR1");
    std::filesystem::remove("TILK.TR2");
    openSlot(2);
    token("LOCATION");
    const float xs[3] = {10, 30, 20}, ys[3] = {40, 35, 60};
    for (int i = 0; i < 3; ++i) token("XYPOINT", xs[i], ys[i]);
    token(c.end);
    const auto recs = edittest::readPair();
    ASSERT_EQ(recs.size(), c.stored);
    for (std::size_t i = 0; i < recs.size(); ++i) {
      const auto& r = recs[i];
      EXPECT_EQ(r.dirName, edittest::kLocation);
      // Without a chosen name, the default "DH-7" is stored padded to 16. pts[2] holds its length,
      // 4.
      EXPECT_EQ(r.blockName, "DH-7            ");
      ASSERT_EQ(r.pts.size(), 5u);
      EXPECT_EQ(r.pts[0], std::make_pair(1000.0 + xs[i], 500.0 + ys[i]));  // world
      EXPECT_EQ(r.pts[1], std::make_pair(double(xs[i]), double(ys[i])));   // the map point as it is
      EXPECT_EQ(r.pts[2], std::make_pair(4.0, 1.0));                        // name length
      EXPECT_EQ(r.pts[3], std::make_pair(0.0, 0.0));
      EXPECT_EQ(r.pts[4], std::make_pair(0.0, 0.0));
    }
    // Every end, END included, leaves no digitized points behind.
    EXPECT_EQ(editor::gDigitizedPoints.NDig, 0);
    // END leaves the command running; FINISH and CANCEL end it.
    EXPECT_EQ(editor::gCommandState.CurCommand, std::string(c.end) == "END" ? "LOCATION" : "NONE");
    // This ends the command left running by END, so the next case starts from no command.
    token("FINISH");
  }
  EXPECT_TRUE(boxes().empty());
}

// A name chosen while a location is pending applies to that location and to later ones. Both
// records carry SURVEY, whose length is 6.
TEST_F(Locations, ANameChosenWhilePendingNamesThePendingLocation) {
  token("LOCATION");
  token("XYPOINT", 10, 10);
  editor::gLocationInput.ChosenLocName = "SURVEY";
  token("LOCNAM");
  EXPECT_EQ(status1(), "LOCATION: Current=SURVEY   Digitize locations or  FINISH");
  token("XYPOINT", 20, 20);
  token("FINISH");
  const auto recs = edittest::readPair();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].blockName, "SURVEY          ");
  EXPECT_EQ(recs[0].pts[2], std::make_pair(6.0, 1.0));
  EXPECT_EQ(recs[1].blockName, "SURVEY          ");
}

// Clearing OverlaysDrawn makes the redraw draw the overlays again. RedrawStep is repeated until it
// reports that it is done.
TEST_F(Locations, ThePendingLocationIsDrawnByTheOverlays) {
  token("LOCATION");
  token("XYPOINT", 40, 50);
  kit::record::clearDrawing();
  editor::gRedrawState.OverlaysDrawn = false;
  while (!editor::RedrawStep()) {
  }
  // The X mark: two diagonals through the point, in the input pen.
  bool mark = false;
  std::string pen;
  for (const auto& l : kit::record::drawing()) {
    if (l.rfind("pen ", 0) == 0) pen = l;
    if (l.rfind("line ", 0) != 0) continue;
    const auto v = drawtest::numbers(l);
    // A line counts as the mark if its midpoint is (40, 50), it spans more than 1 in x, and the
    // last pen set before it was 3.
    if ((v[0] + v[2]) / 2 == 40 && (v[1] + v[3]) / 2 == 50 && v[2] - v[0] > 1) mark = drawtest::numbers(pen)[0] == 3;
  }
  EXPECT_TRUE(mark);
}

// A pick is renamed only by the next click or by FINISH, and CANCEL drops it. The world point
// stays (1010, 510), and pts[2] becomes 3, the length of "NEW".
TEST_F(Locations, RenamelocRenamesWhatThePreviousClickPicked) {
  const int a = addLocation("OLD-A", 10, 10), b = addLocation("OLD-B", 50, 50);
  addLocation("OLD-C", 90, 90);
  editor::gAnswerSet.CurLocName = "NEW";
  token("RENAMELOC");
  token("XYPOINT", 10, 11);  // picks A
  token("XYPOINT", 50, 51);  // renames A, picks B
  token("CANCEL");           // drops B
  token("XYPOINT", 50, 49);  // picks B again
  token("FINISH");           // renames B
  const auto recs = edittest::readPair();
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[std::size_t(a - 1)].blockName, "NEW             ");
  EXPECT_EQ(recs[std::size_t(b - 1)].blockName, "NEW             ");
  EXPECT_EQ(recs[2].blockName, "OLD-C           ");
  EXPECT_EQ(recs[std::size_t(a - 1)].pts[2], std::make_pair(3.0, 1.0));
  EXPECT_EQ(recs[std::size_t(a - 1)].pts[0], std::make_pair(1010.0, 510.0));
  EXPECT_EQ(editor::gCommandState.CurCommand, "NONE");

  // One click and CANCEL rename nothing; a tablet point is refused.
  editor::gAnswerSet.CurLocName = "OTHER";
  token("RENAMELOC");
  token("XYPOINT", 90, 90);
  token("CANCEL");
  // A tablet point inside RENAMELOC is refused with one box. OLD-C keeps its name because its pick
  // was cancelled.
  token("XYPOINTDIG", 90, 90);
  token("FINISH");
  EXPECT_EQ(edittest::readPair()[2].blockName, "OLD-C           ");
  EXPECT_EQ(boxes(), std::vector<std::string>{"TILK: RENAME Error | Illegal Command in RENAMELOC.  Please select CANCEL or FINISH"});
}

// The first pass plays nothing, so the dialog throws PlaybackEnded while waiting, and the values
// it showed can be read. The second pass plays the inputs. An interval of 0 stores the style digit
// alone, and any other interval is right-aligned after it in eight characters, as in "2     25". A
// name that does not parse shows style 1 and interval 0. Button 2 leaves the name unchanged. 10000
// is refused and 9999 is accepted.
TEST(LabelControl, NamesFromStyleAndInterval) {
  struct Case {
    const char* current;  // CurTraceName before
    const char* play;
    int shownStyle, shownInterval;
    const char* name;     // CurTraceName after
  } cases[] = {
      {"2     10", "radio 20036 8005\nfield 20036 8002 0\npush 20036 1\n", 2, 10, "1"},
      {"1200", "radio 20036 8006\nfield 20036 8002 25\npush 20036 1\n", 1, 0, "2     25"},
      {"1", "field 20036 8002 9999\npush 20036 1\n", 1, 0, "1   9999"},
      {"2   abc", "field 20036 8002 5\npush 20036 2\n", 2, 0, "2   abc"},   // cancelled
      // Out of range: OK is refused with a box until the interval reads.
      {"1", "field 20036 8002 10000\npush 20036 1\nanswer 1\nfield 20036 8002 9998\npush 20036 1\n", 1, 0, "1   9998"},
  };
  static char name[] = "tilk";
  static char* argv[] = {name, nullptr};
  kit::start(1, argv, "tilk");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.play);
    kit::record::reset();
    editor::gAnswerSet.CurTraceName = c.current;
    kit::record::playback("");
    EXPECT_THROW(editing::SetLabelControl(), kit::record::PlaybackEnded);
    EXPECT_EQ(kit::getRadio(8005), c.shownStyle);
    EXPECT_EQ(kit::getInt(8002), c.shownInterval);
    kit::record::reset();
    kit::record::playback(c.play);
    editing::SetLabelControl();
    EXPECT_EQ(std::string(editor::gAnswerSet.CurTraceName.view()), edittest::padded(c.name));
  }
}

}  // namespace
