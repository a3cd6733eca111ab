/*
 * Checks the pen palette: default pens, parsing of the screen palette text, reading it from
 * PROGRAMDATA, pen selection for drawing, and the pen picker with its swatch. ParseScreenPal reads
 * a title line, then pen lines up to a pen -1 end line, then width lines up to another -1. It
 * collects problems with their line numbers instead of stopping. Drawing, dialogs and button
 * presses go through kit's recorder: tests queue presses with playback, then search the recorded
 * drawing or log.
 */
#include "common/palette.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "kit/dialog.h"
#include "kit/graphics.h"
#include "svc_fixture.h"

namespace {

using PaletteTest = svctest::SvcTest;

// Writes the columns the parser reads: the pen in 6 characters, red, green and blue in 5 each,
// then the name padded to 24.
std::string penLine(int pen, int r, int g, int b, const char* name) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "%6d%5d%5d%5d %-24s\n", pen, r, g, b, name);
  return buf;
}
// Writes the pen in 6 characters, the width in 8 with two decimals, and the thickness in 3.
std::string widthLine(int pen, double w, int t) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%6d%8.2f%3d\n", pen, w, t);
  return buf;
}

common::PenTable parse(const std::string& text, std::vector<std::string>& problems) {
  common::PenTable t;
  common::SetPenDefaults(t);
  common::ParseScreenPal(text, "TEST.PAL", t, problems);
  return t;
}

TEST(PenDefaults, WhitePensBlackZero) {
  common::PenTable t;
  common::SetPenDefaults(t);
  EXPECT_EQ(t.red[0] + t.green[0] + t.blue[0], 0);
  EXPECT_EQ(t.thickness[0], 0);
  EXPECT_EQ(t.red[1], 255);
  EXPECT_EQ(t.blue[100], 255);
  EXPECT_EQ(t.thickness[100], 1);
  EXPECT_EQ(t.backgroundPen, 0);
}

TEST(ParseScreenPal, EndMarkerSetsBackground) {
  struct {
    int red;
    int background;
  } cases[] = {{0, 16}, {-4, 16}, {5, 5}, {300, 100}};
  for (auto& c : cases) {
    std::vector<std::string> problems;
    std::string text = "title\n" + penLine(1, 10, 20, 30, "One") + penLine(-1, c.red, 0, 0, "") + widthLine(-1, 0, 0);
    common::PenTable t = parse(text, problems);
    EXPECT_EQ(t.backgroundPen, c.background) << c.red;
    EXPECT_TRUE(problems.empty()) << c.red;
    EXPECT_EQ(t.red[1], 10);
    EXPECT_EQ(t.name[1].str(), "One");
    // A complete palette that lists few pens leaves the others at their white default.
    EXPECT_EQ(t.red[50], 255) << c.red;
    EXPECT_EQ(t.blue[100], 255) << c.red;
  }
}

TEST(ParseScreenPal, MissingEndLineIsReportedNotFatal) {
  std::vector<std::string> problems;
  common::PenTable t = parse("title\n" + penLine(1, 10, 20, 30, "One") + penLine(2, 1, 2, 3, "Two"), problems);
  EXPECT_EQ(t.backgroundPen, 0);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("line 3"), std::string::npos) << problems[0];
  EXPECT_EQ(t.red[2], 1);
  // Pens the file leaves out stay visible on any background.
  EXPECT_EQ(t.red[50], common::kMissingPenGrey);
  EXPECT_EQ(t.green[100], common::kMissingPenGrey);
}

// Pen 250 is cut to 100, red 300 to 255 and green -5 to 0, with no problem reported.
TEST(ParseScreenPal, ClampsPenAndColour) {
  std::vector<std::string> problems;
  common::PenTable t =
      parse("title\n" + penLine(250, 300, -5, 255, "Big") + penLine(-1, 0, 0, 0, "") + widthLine(-1, 0, 0), problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(t.red[100], 255);
  EXPECT_EQ(t.green[100], 0);
  EXPECT_EQ(t.blue[100], 255);
  EXPECT_EQ(t.name[100].str(), "Big");
}

TEST(ParseScreenPal, DamagedLineReportedWithNumber) {
  std::vector<std::string> problems;
  // Counting the title as the first line, the damaged pen line is the third and the x line the
  // seventh. Only these two are reported, and the damaged pen keeps the missing-pen grey.
  std::string text = "title\n" + penLine(1, 10, 20, 30, "One") + "     2  abc   20   30 Broken\n" +
                     penLine(3, 7, 8, 9, "Three") + penLine(-1, 0, 0, 0, "") + widthLine(3, 1.25, 2) +
                     "   x   \n" + widthLine(-1, 0, 0);
  common::PenTable t = parse(text, problems);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].find("line 3"), std::string::npos) << problems[0];
  EXPECT_NE(problems[1].find("line 7"), std::string::npos) << problems[1];
  EXPECT_EQ(t.red[3], 7);   // reading went on after the damaged line
  EXPECT_EQ(t.red[2], common::kMissingPenGrey);
  EXPECT_FLOAT_EQ(t.width[3], 1.25f);
  EXPECT_EQ(t.thickness[3], 2);
}

TEST(ParseScreenPal, MissingWidthListReported) {
  std::vector<std::string> problems;
  // With no width list the problem names width, but the background from the end line (red 0, so
  // 16) is still taken.
  common::PenTable t = parse("title\n" + penLine(1, 10, 20, 30, "One") + penLine(-1, 0, 0, 0, ""), problems);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("width"), std::string::npos);
  EXPECT_EQ(t.backgroundPen, 16);
}

TEST_F(PaletteTest, SelectPenLimitsAndWidth) {
  common::SetPenDefaults(common::gPenTable);
  // Pens 0 and 100 get red 1 and 2 so the drawing log shows where out-of-range numbers go: -3
  // draws with pen 0 and 150 with pen 100. The recorded pen line holds red, green, blue and
  // thickness.
  common::gPenTable.red[0] = 1;
  common::gPenTable.red[100] = 2;
  common::gPenTable.width[7] = 1.25f;
  common::gPenTable.thickness[7] = 3;
  common::gPenTable.red[7] = 200, common::gPenTable.green[7] = 100, common::gPenTable.blue[7] = 50;
  int thickness = 0, tenths = 0;
  common::PenLineAttributes(7, thickness, tenths);
  EXPECT_EQ(thickness, 3);
  EXPECT_EQ(tenths, 13);  // 12.5 rounds away from zero
  common::PenLineAttributes(8, thickness, tenths);
  EXPECT_EQ(tenths, 0);
  common::PenLineAttributes(-3, thickness, tenths);
  EXPECT_EQ(thickness, 0);  // pen 0
  kit::record::clearDrawing();
  for (int pen : {7, -3, 150}) {
    common::SelectPen(pen);
    kit::line(0, 0, 1, 1);
  }
  const auto& d = kit::record::drawing();
  auto has = [&](const std::string& prefix) {
    return std::any_of(d.begin(), d.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  };
  EXPECT_TRUE(has("pen 200 100 50 3 "));
  EXPECT_TRUE(has("pen 1 0 0 "));
  EXPECT_TRUE(has("pen 2 255 255 1 "));
}

TEST_F(PaletteTest, PenNames) {
  common::SetPenDefaults(common::gPenTable);
  common::gPenTable.name[100] = "Last Pen";
  EXPECT_EQ(common::PenNameText(0), " Do Not Plot ");
  EXPECT_EQ(common::PenNameText(101), " Do Not Plot ");
  EXPECT_EQ(rt::trimRight(common::PenNameText(100)), "Last Pen");
}

TEST_F(PaletteTest, MissingFileWarnsAndKeepsDefaults) {
  // PROGRAMDATA points at the empty test folder, so no palette exists. The queued press on button
  // 1 closes warning 10520, and the table is back at its defaults.
  setenv("PROGRAMDATA", dir_.c_str(), 1);
  kit::record::playback("push 10520 1\n");
  common::gPenTable.red[5] = 9;
  common::ReadScreenPal();
  EXPECT_TRUE(logged("dialog show 10520"));
  EXPECT_EQ(common::gPenTable.red[5], 255);
  EXPECT_EQ(common::BackgroundPen(), 0);
}

TEST_F(PaletteTest, DamagedFileIsReportedAndProgramGoesOn) {
  setenv("PROGRAMDATA", dir_.c_str(), 1);
  std::filesystem::create_directories(dir_ / "VANTEROS/General");
  // CRLF line ends are read. The file lacks an end line, so the warning shows and unlisted pens
  // turn grey.
  svctest::writeFile(dir_ / "VANTEROS/General/screen.pal", "title\r\n" + penLine(1, 1, 2, 3, "A"));
  kit::record::playback("push 10520 1\n");
  common::ReadScreenPal();
  EXPECT_TRUE(logged("dialog show 10520"));
  EXPECT_EQ(common::gPenTable.blue[1], 3);
  EXPECT_EQ(common::gPenTable.blue[2], common::kMissingPenGrey);
}

TEST_F(PaletteTest, InstalledPaletteIsComplete) {
  unsetenv("PROGRAMDATA");  // the build's share folder
  common::ReadScreenPal();
  EXPECT_TRUE(kit::record::log().empty());
  // 101 pen lines fill the pen list, so no end line can name a background pen: it stays pen 0.
  EXPECT_EQ(common::BackgroundPen(), 0);
  const auto& t = common::gPenTable;
  for (int p = 0; p <= 100; ++p) EXPECT_FALSE(t.name[p].blank()) << p;
  // Every drawing pen shows on the black background (pen 16 is the frame colour, black too).
  for (int p = 1; p <= 100; ++p) {
    if (p == 16) continue;
    EXPECT_GT(t.red[p] + t.green[p] + t.blue[p], 100) << p;
  }
  EXPECT_EQ(t.red[16] + t.green[16] + t.blue[16], 0);
  EXPECT_EQ(t.thickness[1], 1);
}

class PickerTest : public svctest::SvcTest {
 protected:
  // Caller dialog 77, with label 11 and swatch 12, is shown modeless so each test can check that
  // it becomes current again after the picker. Pen 5 is named Five, with colour (10, 20, 30).
  void SetUp() override {
    svctest::SvcTest::SetUp();
    ASSERT_TRUE(kit::addResources("dialog 77 \"Caller\"\n  label 11 \"name\"\n  swatch 12\n  button 1 \"OK\"\nend\n"));
    common::SetPenDefaults(common::gPenTable);
    common::gPenTable.name[5] = "Five";
    common::gPenTable.red[5] = 10, common::gPenTable.green[5] = 20, common::gPenTable.blue[5] = 30;
    ASSERT_TRUE(kit::loadDialog(77));
    kit::showDialog(kit::ShowModeless);
  }
};

TEST_F(PickerTest, CancelLeavesEverything) {
  // Picker 20010 has radio buttons numbered 9000 plus the pen. Button 2 cancels, which keeps the
  // pen and the label and unloads the picker.
  kit::record::playback("radio 20010 9005\npush 20010 2\n");
  int pen = 3;
  common::PickPenColor(pen, 77, 11, 12, "Crest lines");
  EXPECT_EQ(pen, 3);
  EXPECT_EQ(kit::dialogInfo(kit::InfoCurrentDialog), 77);
  EXPECT_EQ(kit::getText(11), "name");
  EXPECT_FALSE(kit::dialogLoaded(20010));
}

TEST_F(PickerTest, OkTakesSelectedPen) {
  struct {
    int button;
    int pen;
  } cases[] = {{9005, 5}, {9000, 0}, {9099, 99}};
  for (auto& c : cases) {
    // Button 7004 accepts the choice; afterwards label 11 shows the chosen pen's name.
    kit::record::playback("radio 20010 " + std::to_string(c.button) + "\npush 20010 7004\n");
    int pen = 3;
    common::PickPenColor(pen, 77, 11, 12, "Crest lines");
    EXPECT_EQ(pen, c.pen) << c.button;
    EXPECT_EQ(kit::dialogInfo(kit::InfoCurrentDialog), 77);
  }
  kit::record::playback("radio 20010 9005\npush 20010 7004\n");
  int pen = 1;
  common::PickPenColor(pen, 77, 11, 12, "x");
  EXPECT_EQ(kit::getText(11), "Five");
}

TEST_F(PickerTest, EntryPenIsPreselected) {
  // Pressing OK without choosing keeps the entry pen.
  kit::record::playback("push 20010 7004\n");
  int pen = 42;
  common::PickPenColor(pen, 77, 11, 12, "x");
  EXPECT_EQ(pen, 42);
  kit::record::playback("push 20010 7004\n");
  pen = 100;  // no button of its own: OK without a choice keeps it
  common::PickPenColor(pen, 77, 11, 12, "x");
  EXPECT_EQ(pen, 100);
}

}  // namespace

namespace {

// The swatch is drawn on control 12's surface, then drawing returns to root. It paints the
// background box in pen 0, then a band in pen 5's colour; with width 0 only the background box is
// drawn.
TEST_F(PickerTest, SwatchShowsWidthAsBand) {
  common::gPenTable.width[5] = 1.0f;
  common::gPenTable.backgroundPen = 0;
  kit::record::clearDrawing();
  common::DrawPenSwatch(12, 5);
  std::vector<std::string> d = kit::record::drawing();
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(d.front(), "surface 77 12");
  EXPECT_EQ(d.back(), "surface root");
  std::vector<std::string> pens, boxes;
  for (const auto& l : d) {
    // Cuts at the third blank after the word pen, keeping red, green and blue only.
    if (l.rfind("pen ", 0) == 0) pens.push_back(l.substr(0, l.find(' ', l.find(' ', l.find(' ', 4) + 1) + 1)));
    if (l.rfind("box ", 0) == 0) boxes.push_back(l);
  }
  ASSERT_EQ(boxes.size(), 2u);  // the background, then the band of the pen
  ASSERT_EQ(pens.size(), 2u);
  EXPECT_EQ(pens[0], "pen 0 0 0");
  EXPECT_EQ(pens[1], "pen 10 20 30");
  common::gPenTable.width[5] = 0.0f;
  kit::record::clearDrawing();
  common::DrawPenSwatch(12, 5);
  int count = 0;
  for (const auto& l : kit::record::drawing()) count += l.rfind("box ", 0) == 0;
  EXPECT_EQ(count, 1);
}

}  // namespace
