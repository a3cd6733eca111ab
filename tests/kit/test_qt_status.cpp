// The Qt kit's status bar offscreen: every part is wide enough for its text at the widths the
// programs run at, the proportions hold where there is room, parts given their widest texts keep
// room for them, and a bar too narrow for all texts shows padding blanks as one where that makes
// them fit, else cuts a text part before a number.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <algorithm>
#include <string>
#include <vector>

#include "kit/window.h"

namespace {

QMainWindow* rootWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<QMainWindow*>(w)) return m;
  return nullptr;
}

// The parts, left to right.
std::vector<QLabel*> parts(QMainWindow* root) {
  std::vector<QLabel*> out;
  for (QLabel* l : root->statusBar()->findChildren<QLabel*>())
    if (l->isVisible()) out.push_back(l);
  std::sort(out.begin(), out.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
  return out;
}

// The whole text shows: the label's inside holds the text's width in its font.
bool holds(QLabel* l) { return l->contentsRect().width() - l->indent() >= l->fontMetrics().horizontalAdvance(l->text()); }

class QtStatusBar : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static char arg0[] = "test";
    static char* argv[] = {arg0, nullptr};
    kit::start(1, argv, "test");
    kit::RootWindowSpec spec;
    spec.width = 796;
    spec.height = 560;
    spec.style = kit::StyleCaption | kit::StyleStatusBar;
    spec.title = "status";
    kit::openRootWindow(spec);
  }
  static void widen(int width) {
    QMainWindow* root = rootWindow();
    root->resize(width, 560);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
};

struct Layout {
  const char* name;
  std::vector<int> weights;
  std::vector<std::string> texts;
  std::size_t readoutFirst, readoutLast;  // the parts of the cursor read-out (from 1)
};

// MIRRANE's read-out of seven-digit world coordinates and three-digit block indices, and
// TILK's, at the headless width and at 1024 pixels.
TEST_F(QtStatusBar, EveryReadOutShowsItsWholeNumber) {
  const Layout layouts[] = {
      {"viewer",
       {700, 700, 700, 600, 600, 600, 2700, 2000},
       {"X: 2450123.50", "Y: 7123456.25", "Z: 1234.5", "Col:  276", "Row:  276", "Lev:  123",
        "DX= 1234567.1  DY= 2345678.2  DIST= 2345678.9", "PLAN 1200 BENCH"},
       1, 6},
      {"editor, narrow window",
       {5200, 950, 950, 900, 500, 500, 500},
       {"POLYLINE: 1250 Digitize points.  END/CLOSE/ADJUST/ARC180 [RightClick=END]", "x:2450123.50",
        "y:7123456.25", "z:1234.50", "L: 123", "C: 276", "R: 276"},
       2, 7},
      {"editor, wide window",
       {6000, 700, 700, 680, 400, 400, 400},
       {"(No Current Command)", "x:2450123.50", "y:7123456.25", "z:1234.50", "L: 123", "C: 276", "R: 276"},
       2, 7},
  };
  for (const Layout& l : layouts) {
    kit::setStatusParts(l.weights);
    for (std::size_t i = 0; i < l.texts.size(); ++i) kit::setStatusText(int(i) + 1, l.texts[i]);
    for (int width : {796, 1024}) {
      SCOPED_TRACE(std::string(l.name) + " at " + std::to_string(width));
      widen(width);
      std::vector<QLabel*> p = parts(rootWindow());
      ASSERT_EQ(p.size(), l.texts.size());
      int total = 0;
      for (std::size_t i = 0; i < p.size(); ++i) {
        SCOPED_TRACE("part " + std::to_string(i + 1));
        EXPECT_EQ(p[i]->text().toStdString(), l.texts[i]);
        // At 796 pixels the long prompt and measure give way to the read-out; at 1024 all fit.
        if (width == 1024 || (i + 1 >= l.readoutFirst && i + 1 <= l.readoutLast)) {
          EXPECT_TRUE(holds(p[i])) << p[i]->width() << " px for " << l.texts[i];
        }
        total += p[i]->width();
      }
      // The bar is used to its end, and the parts with room to spare keep their proportions.
      EXPECT_GT(total, width * 9 / 10);
      std::vector<std::size_t> spare;
      for (std::size_t i = 0; i < p.size(); ++i)
        if (p[i]->width() > p[i]->sizeHint().width() + 1) spare.push_back(i);
      for (std::size_t a : spare)
        for (std::size_t b : spare) {
          const double ratio = double(p[a]->width()) / p[b]->width(), wanted = double(l.weights[a]) / l.weights[b];
          EXPECT_NEAR(ratio, wanted, 0.1 * wanted) << "parts " << a + 1 << " and " << b + 1;
        }
    }
  }
  // Numbers that grow later widen their part at once.
  kit::setStatusParts(layouts[0].weights);
  kit::setStatusText(1, "X: 12345678901234.50");
  EXPECT_TRUE(holds(parts(rootWindow())[0]));
}

// TILK at 1024 x 768 (its window maximised, weights of a wide window): a prompt longer than the
// bar and seven-digit read-outs. Every read-out holds its text; the prompt takes what is left to
// the bar's end, and shows whole as its tooltip while it is cut (none when it fits).
TEST_F(QtStatusBar, ALongPromptLeavesTheReadOutsTheirNumbers) {
  kit::setStatusParts({6000, 700, 700, 680, 400, 400, 400});
  const std::string prompt =
      "RENAMEPOLY: Left-Click on item to rename. New name = 1250.             Right Click=Change New Name Up One Interval";
  const std::vector<std::string> texts = {prompt,    "x:2450123.50", "y:7123456.25", "z:1234.50",
                                          "L: 123",  "C: 276",       "R: 276"};
  for (std::size_t i = 0; i < texts.size(); ++i) kit::setStatusText(int(i) + 1, texts[i]);
  for (int width : {1024, 800}) {
    SCOPED_TRACE(width);
    widen(width);
    std::vector<QLabel*> p = parts(rootWindow());
    ASSERT_EQ(p.size(), texts.size());
    for (std::size_t i = 1; i < p.size(); ++i) EXPECT_TRUE(holds(p[i])) << "part " << i + 1 << ": " << p[i]->width() << " px";
    EXPECT_FALSE(holds(p[0]));
    EXPECT_EQ(p[0]->toolTip().toStdString(), prompt);
    // The prompt ends where the read-out begins, and the read-out at the bar's end.
    EXPECT_GT(p[0]->width(), width / 3);
    EXPECT_LE(p.back()->x() + p.back()->width(), rootWindow()->statusBar()->width());
  }
  // A shorter number keeps its part as wide: the prompt does not move.
  const int promptWidth = parts(rootWindow())[0]->width(), readoutWidth = parts(rootWindow())[1]->width();
  kit::setStatusText(2, "x:12.50");
  kit::setStatusText(2, "");
  EXPECT_EQ(parts(rootWindow())[1]->width(), readoutWidth);
  EXPECT_EQ(parts(rootWindow())[0]->width(), promptWidth);
  kit::setStatusText(1, "(No Current Command)");
  EXPECT_TRUE(holds(parts(rootWindow())[0]));
  EXPECT_EQ(parts(rootWindow())[0]->toolTip().toStdString(), "");
  widen(796);
}

// Too narrow for every text: the plot name and the prompt are cut, the numbers are not.
TEST_F(QtStatusBar, ANarrowBarCutsTextsBeforeNumbers) {
  kit::setStatusParts({700, 700, 700, 600, 600, 600, 2700, 2000});
  const std::vector<std::string> texts = {"X: 2450123.50", "Y: 7123456.25", "Z: 1234.5", "Col:  276", "Row:  276",
                                          "Lev:  123", "", "A PLOT NAME OF MANY WORDS, LONGER THAN THE ROOM LEFT"};
  for (std::size_t i = 0; i < texts.size(); ++i) kit::setStatusText(int(i) + 1, texts[i]);
  widen(640);
  std::vector<QLabel*> p = parts(rootWindow());
  ASSERT_EQ(p.size(), texts.size());
  for (std::size_t i = 0; i < 6; ++i) EXPECT_TRUE(holds(p[i])) << "part " << i + 1;
  EXPECT_FALSE(holds(p[7]));
  EXPECT_LE(p[7]->x() + p[7]->width(), rootWindow()->statusBar()->width());
  widen(796);
}

// Parts given their widest texts (MIRRANE's read-outs and measure): where the bar has room they
// keep it before the texts show, so that the plot name does not move when a measure appears;
// where it has not, the padding blanks show as one while that gives every text its room, and
// where even that does not, the part of free text gives way first, though its text has a number
// and its share is not the largest, and the read-outs and the measure keep their whole texts.
TEST_F(QtStatusBar, WidestTextsKeepTheirRoomAndFreeTextGivesWay) {
  const std::string number = "88888888.888\n", measure = "DX:8888888.0 DY:8888888.0 Dist: 8888888.0 Azm: 888.8";
  kit::setStatusParts({700, 700, 700, 600, 600, 600, 2700, 2000},
                      {"X: " + number, "Y: " + number, "Z: " + number, "Col: 8888", "Row: 8888", "Lev: 8888", measure});
  const std::vector<std::string> texts = {"X:  451801.07", "Y: 6723505.90", "Z:      1200.", "Col:   34",
                                          "Row:   24",     "Lev:    7",     "",              "PLAN 1200 BENCH"};
  for (std::size_t i = 0; i < texts.size(); ++i) kit::setStatusText(int(i) + 1, texts[i]);
  widen(1600);
  const int nameAt = parts(rootWindow())[7]->x();
  kit::setStatusText(7, "DX:    100.0 DY:    100.0 Dist:     141.4 Azm:  45.0");
  std::vector<QLabel*> p = parts(rootWindow());
  ASSERT_EQ(p.size(), 8u);
  EXPECT_EQ(p[7]->x(), nameAt);
  for (QLabel* l : p) EXPECT_TRUE(holds(l)) << l->text().toStdString();
  // Narrower than the texts, as MIRRANE's headless window of 796 pixels with the final measure:
  // the padding blanks of the read-outs and the measure show as one, and every text has its
  // room; the parts keep their whole texts.
  const std::string final = "DX:    100.0 DY:    100.0 Dist:     141.4";
  kit::setStatusText(7, final);
  for (int width : {860, 796}) {
    SCOPED_TRACE(width);
    widen(width);
    p = parts(rootWindow());
    for (QLabel* l : p) EXPECT_TRUE(holds(l)) << l->text().toStdString() << ": " << l->width() << " px";
    EXPECT_EQ(p[7]->text().toStdString(), "PLAN 1200 BENCH");
    EXPECT_EQ(p[7]->toolTip().toStdString(), "");
    EXPECT_LE(p[7]->x() + p[7]->width(), rootWindow()->statusBar()->width());
    EXPECT_EQ(kit::statusText(7), final);
  }
  EXPECT_EQ(p[6]->text().toStdString(), "DX: 100.0 DY: 100.0 Dist: 141.4");
  // A plot name too long for that: it gives way, and the others show their whole texts as they are.
  const std::string name = "PLAN 1200 BENCH, NORTH WALL PUSHBACK, STAGE 3 OF THE DESIGN";
  kit::setStatusText(8, name);
  p = parts(rootWindow());
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_TRUE(holds(p[i])) << "part " << i + 1 << ": " << p[i]->width() << " px";
    EXPECT_EQ(p[i]->text().toStdString(), i == 6 ? final : texts[i]);
  }
  EXPECT_FALSE(holds(p[7]));
  EXPECT_EQ(p[7]->toolTip().toStdString(), name);
  EXPECT_LE(p[7]->x() + p[7]->width(), rootWindow()->statusBar()->width());
}

}  // namespace
