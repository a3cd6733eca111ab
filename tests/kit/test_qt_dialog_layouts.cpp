// Every dialog of the three programs laid out offscreen on a 1024 x 768 screen: it lies wholly on
// the screen, its controls do not overlap, no label, heading or row label is cut off. With
// KIT_DIALOG_SHOTS=<folder> each dialog is also saved there as <program>_<dialog>.png to look at.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QTreeView>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "kit/core/core.h"
#include "kit/core/res.h"
#include "kit/dialog.h"
#include "kit/graphics.h"
#include "kit/resources.h"
#include "kit/window.h"
#include "qtfields.h"

namespace {

using kit_test::fieldWidget;
using kit_test::fieldWidgets;

QDialog* shownDialog(int id) {
  QDialog* d = kit_test::dialogWindow(id);
  return d && d->isVisible() ? d : nullptr;
}

// Plausible contents, so that the layout is judged with texts and numbers in it.
void fillSample(const kit::core::ControlRes& c) {
  for (const auto& k : c.children) fillSample(k);
  if ((c.kind == kit::core::ControlKind::Text || c.kind == kit::core::ControlKind::Multiline) && c.text.empty())
    kit::putText(c.id, "An example message of a few words.\rA second line of the message.");
  if (c.kind == kit::core::ControlKind::List || c.kind == kit::core::ControlKind::Combo)
    kit::putList(c.id, {std::string(static_cast<std::size_t>(c.width > 0 ? c.width : 12), 'W'), "second entry"});
  if (c.kind == kit::core::ControlKind::Swatch) kit::fillField(c.id, 40 * (c.id % 7), 30 * (c.id % 9), 200);
  if (c.kind == kit::core::ControlKind::Grid) {
    // Read-only columns are row labels: the largest pen numbers, as the pen grids label them.
    for (int row = 1; row <= c.rows; ++row)
      for (int col = 1; col <= c.cols; ++col)
        kit::putCell(c.id, col, row, col % 2 ? std::to_string(79 + row) + "=>" : "LAYER_NAME");
  }
}

// The whole text of a one-line label shows.
bool wholeLabel(QLabel* l) {
  if (l->wordWrap()) return l->height() >= l->heightForWidth(l->width());
  int widest = 0;
  for (const QString& line : l->text().split('\n')) widest = std::max(widest, l->fontMetrics().horizontalAdvance(line));
  return l->contentsRect().width() >= widest;
}

// A grid's headings and its read-only cells (the row labels) are not cut.
void expectWholeGrid(QTableWidget* t) {
  QHeaderView* head = t->horizontalHeader();
  for (int col = 0; col < t->columnCount(); ++col) {
    SCOPED_TRACE("column " + std::to_string(col + 1));
    if (head->isVisible()) {
      EXPECT_GE(head->sectionSize(col), head->sectionSizeHint(col));
    }
    bool labels = t->rowCount() > 0;
    for (int row = 0; row < t->rowCount(); ++row)
      if (t->item(row, col) && (t->item(row, col)->flags() & Qt::ItemIsEditable)) labels = false;
    if (labels) {
      EXPECT_GE(t->columnWidth(col), static_cast<QAbstractItemView*>(t)->sizeHintForColumn(col));
    }
  }
}

// The title shows whole in a window manager's title bar: the dialog is as wide as the title in a
// bold face with room beside it for an icon, three buttons and their spacing (seven times the
// text's height: a title bar of openbox cut "Enter New Up/Down Interval" with six).
bool wholeTitle(QDialog* dlg) {
  QFont bold = dlg->font();
  bold.setBold(true);
  const QFontMetrics fm(bold);
  return dlg->width() >= fm.horizontalAdvance(dlg->windowTitle()) + 7 * fm.height();
}

// The offscreen screen of these tests: 1024 x 768, as on a small desktop.
void smallScreen() {
  const auto file = std::filesystem::temp_directory_path() / ("kit-screen-" + std::to_string(::getpid()) + ".json");
  std::ofstream(file) << R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1024, "height": 768,)"
                      << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
  static std::string platform;
  platform = "offscreen:configfile=" + file.string();
  ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
}

class QtDialogLayouts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static char arg0[] = "test";
    static char* argv[] = {arg0, nullptr};
    smallScreen();
    kit::start(1, argv, "common");
    kit::RootWindowSpec spec;
    spec.width = 800;
    spec.height = 600;
    spec.title = "dialogs";
    kit::openRootWindow(spec);
  }
};

TEST_F(QtDialogLayouts, EveryDialogFitsAndNothingOverlaps) {
  const char* shots = std::getenv("KIT_DIALOG_SHOTS");
  for (const char* program : {"common", "tilk", "mirrane", "delvor"}) {
    kit::core::selectProgram(program);
    std::vector<int> ids;
    for (const auto& [id, d] : kit::core::programResources().dialogs) ids.push_back(id);
    for (int id : ids) {
      SCOPED_TRACE(std::string(program) + " dialog " + std::to_string(id));
      ASSERT_TRUE(kit::loadDialog(id));
      for (const auto& c : kit::core::programResources().dialogs.at(id).controls) fillSample(c);
      kit::showDialog(kit::ShowSemiModeless);
      QDialog* dlg = shownDialog(id);
      ASSERT_NE(dlg, nullptr);
      QApplication::processEvents();
      if (shots)
        dlg->grab().save(QString("%1/%2_%3.png").arg(shots, program).arg(id));
      // Wholly on the screen, the window's frame included; the widest are the pen grids, ten
      // columns side by side; long choice texts wrap.
      const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
      ASSERT_EQ(screen, QRect(0, 0, 1024, 768));
      EXPECT_TRUE(screen.contains(dlg->frameGeometry())) << "at " << dlg->frameGeometry().x() << ","
                                                         << dlg->frameGeometry().y() << " size " << dlg->width()
                                                         << " by " << dlg->height();
      if (std::string(program) == "delvor" && id == 101) {
        EXPECT_LE(dlg->width(), 800);
      }
      EXPECT_TRUE(wholeTitle(dlg)) << dlg->windowTitle().toStdString() << " in " << dlg->width();
      // The dialog's own controls: each at least its smallest readable size, none over another.
      std::map<QWidget*, int> fields;
      for (const auto& [field, w] : fieldWidgets(id))
        if (w->isVisible()) fields[w] = field;
      for (const auto& [w, field] : fields) {
        SCOPED_TRACE("field " + std::to_string(field));
        QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
        EXPECT_GE(w->width(), least.width());
        EXPECT_GE(w->height(), least.height());
        EXPECT_TRUE(dlg->rect().contains(QRect(w->mapTo(dlg, QPoint(0, 0)), w->size())));
        if (auto* l = qobject_cast<QLabel*>(w)) {
          EXPECT_TRUE(wholeLabel(l)) << l->text().toStdString();
        }
        if (auto* t = qobject_cast<QTableWidget*>(w)) expectWholeGrid(t);
        for (const auto& [o, other] : fields)
          if (o != w && o->parentWidget() == w->parentWidget()) {
            EXPECT_FALSE(w->geometry().intersects(o->geometry())) << "over field " << other;
          }
      }
      kit::unloadDialog(id);
      QApplication::processEvents();
    }
  }
}

// What the program puts into a dialog before showing it shows: the captions it gives its check
// boxes and radio buttons (a long one wraps beside its button), a swatch it drew into. A caption
// changed while the dialog is shown shows too.
TEST_F(QtDialogLayouts, CaptionsAndSwatchesGivenBeforeShowingShow) {
  const std::string longName(70, 'N');
  ASSERT_TRUE(kit::addResources("dialog 613 \"Choose\"\n group 10 \"Sets\"\n  radio 11 \"Pair 1\"\n"
                                "  radio 12 \"Pair 2\"\n end\n check 13 \"Enable\"\n swatch 14\n"
                                " row\n  button 15 \"Pen\"\n  button 1 \"OK\" default\n end\nend\n"));
  ASSERT_TRUE(kit::loadDialog(613));
  kit::putText(11, "North waste dump");
  kit::putText(12, "(Not Available)");
  kit::setFieldEnabled(12, false);
  kit::putText(13, longName);
  kit::drawIntoField(14);
  kit::setUserUnits(0, 1, 0, 1);
  kit::setFillStyle(kit::FillSolid);
  kit::setColour(200, 0, 0);
  kit::rectangle(0, 0, 1, 1);
  kit::drawIntoRoot();
  kit::showDialog(kit::ShowSemiModeless);
  QDialog* dlg = shownDialog(613);
  ASSERT_NE(dlg, nullptr);
  QApplication::processEvents();
  std::map<int, QWidget*> f = fieldWidgets(613);
  auto* one = qobject_cast<QRadioButton*>(f[11]);
  auto* two = qobject_cast<QRadioButton*>(f[12]);
  auto* check = qobject_cast<QCheckBox*>(f[13]);
  ASSERT_TRUE(one && two && check && f[14]);
  const QImage swatch = f[14]->grab().toImage();
  EXPECT_EQ(swatch.pixelColor(swatch.width() / 2, swatch.height() / 2), QColor(200, 0, 0));
  EXPECT_EQ(one->text().toStdString(), "North waste dump");
  EXPECT_EQ(two->text().toStdString(), "(Not Available)");
  EXPECT_FALSE(two->isEnabled());
  QLabel* beside = check->parentWidget()->findChild<QLabel*>();
  ASSERT_NE(beside, nullptr);
  EXPECT_EQ(beside->text().toStdString(), longName);
  EXPECT_TRUE(wholeLabel(beside));
  kit::putText(11, "South waste dump");
  kit::putText(13, "Enable all of them");
  kit::putText(15, "Deep Azure");
  QApplication::processEvents();
  EXPECT_EQ(one->text().toStdString(), "South waste dump");
  EXPECT_EQ(beside->text().toStdString(), "Enable all of them");
  auto* pen = qobject_cast<QAbstractButton*>(f[15]);
  ASSERT_NE(pen, nullptr);
  EXPECT_EQ(pen->text().toStdString(), "Deep Azure");
  // A caption blanked while the dialog is up (a pen not shown) shows blank.
  kit::putText(15, " ");
  QApplication::processEvents();
  EXPECT_EQ(pen->text().toStdString(), "");
  kit::unloadDialog(613);
  QApplication::processEvents();
}

// Titles the programs give their dialogs before showing them, or while they are up, show whole;
// a title longer than the screen is as wide as the screen.
TEST_F(QtDialogLayouts, TitlesGivenAtRunTimeShowWhole) {
  kit::core::selectProgram("tilk");
  const std::string endless = "Select Answer Set: \"" + std::string(140, 'W') + "\"";
  struct Case {
    int dialog;
    const char* before;  // nullptr: the resource's caption
    std::string during;
  } cases[] = {
      {20022, "Select Sections in Front/Behind Display Options", ""},
      {20028, nullptr, ""},
      {20030, nullptr, "Enter the New Length of the Last Segment Digitized on This Map"},
      {20001, "Select Braxenhold Answerset", endless},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    ASSERT_TRUE(kit::loadDialog(c.dialog));
    if (c.before) kit::setDialogTitle(c.before);
    kit::showDialog(kit::ShowSemiModeless);
    QDialog* dlg = shownDialog(c.dialog);
    ASSERT_NE(dlg, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(wholeTitle(dlg)) << dlg->width();
    if (!c.during.empty()) {
      kit::setDialogTitle(c.during);
      QApplication::processEvents();
      EXPECT_EQ(dlg->windowTitle().toStdString(), c.during);
      const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
      if (c.during == endless) {
        EXPECT_EQ(dlg->frameGeometry().width(), screen.width());
      } else {
        EXPECT_TRUE(wholeTitle(dlg)) << dlg->width();
      }
      EXPECT_TRUE(screen.contains(dlg->frameGeometry()));
    }
    kit::unloadDialog(c.dialog);
    QApplication::processEvents();
  }
}

// Counts the paint events of a widget.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// A swatch drawn into while its dialog is on the screen is painted again: the window shows the
// new drawing, not only a grab of it.
TEST_F(QtDialogLayouts, SwatchDrawnIntoOnTheScreenIsRepainted) {
  ASSERT_TRUE(kit::addResources("dialog 616 \"Pens\"\n swatch 1\n swatch 2\nend\n"));
  ASSERT_TRUE(kit::loadDialog(616));
  kit::showDialog(kit::ShowSemiModeless);
  QDialog* dlg = shownDialog(616);
  ASSERT_NE(dlg, nullptr);
  QApplication::processEvents();
  std::map<int, QWidget*> f = fieldWidgets(616);
  ASSERT_TRUE(f[1] && f[2]);
  PaintCounter one, two;
  f[1]->installEventFilter(&one);
  f[2]->installEventFilter(&two);
  for (int field : {1, 2}) {
    kit::drawIntoField(field);
    kit::setUserUnits(0, 1, 0, 1);
    kit::setFillStyle(kit::FillSolid);
    kit::setColour(0, 150, 0);
    kit::rectangle(0, 0, 1, 1);
  }
  kit::drawIntoRoot();
  QApplication::processEvents();
  EXPECT_GT(one.paints, 0);
  EXPECT_GT(two.paints, 0);
  f[1]->removeEventFilter(&one);
  f[2]->removeEventFilter(&two);
  kit::unloadDialog(616);
  QApplication::processEvents();
}

// A shot shows the dialogs as they lie on the screen: the one shown last over those shown before,
// whatever their numbers.
TEST_F(QtDialogLayouts, ShotShowsTheDialogShownLastOnTop) {
  ASSERT_TRUE(kit::addResources("dialog 614 \"Picker\"\n swatch 1\nend\n"
                                "dialog 615 \"Caller\"\n swatch 1\nend\n"));
  struct Shown {
    int dialog, red, blue;
  };
  for (Shown s : {Shown{615, 0, 200}, Shown{614, 200, 0}}) {
    ASSERT_TRUE(kit::loadDialog(s.dialog));
    kit::showDialog(kit::ShowSemiModeless, 150, 150);
    kit::drawIntoField(1);
    kit::setUserUnits(0, 1, 0, 1);
    kit::setFillStyle(kit::FillSolid);
    kit::setColour(s.red, 0, s.blue);
    kit::rectangle(0, 0, 1, 1);
    kit::drawIntoRoot();
  }
  QApplication::processEvents();
  QDialog* top = shownDialog(614);
  ASSERT_NE(top, nullptr);
  QWidget* swatch = fieldWidget(614, 1);
  ASSERT_NE(swatch, nullptr);
  const auto file = std::filesystem::temp_directory_path() / ("kit-shot-" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(kit::core::backend().screenshot(file.string()));
  const QImage shot(QString::fromStdString(file.string()));
  std::filesystem::remove(file);
  ASSERT_FALSE(shot.isNull());
  const QPoint centre = swatch->mapToGlobal(swatch->rect().center()) - top->parentWidget()->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(shot.pixelColor(centre), QColor(200, 0, 0));
  kit::unloadDialog(614);
  kit::unloadDialog(615);
  QApplication::processEvents();
}

// The message boxes' text areas take the size of their message, up to their largest size.
TEST_F(QtDialogLayouts, MessageBoxTextFitsItsMessage) {
  kit::core::selectProgram("common");
  std::string many;
  for (int i = 1; i <= 80; ++i) many += "Line " + std::to_string(i) + " of a long report.\r";
  const std::string longLine(600, 'x');
  std::string words;
  for (int i = 0; i < 60; ++i) words += "several words ";
  struct Case {
    const char* name;
    int dialog, field;
    std::string message;
    int lines;        // lines shown without wrapping (0: wrapped or scrolled)
    bool scrolls, sideways;
  };
  const Case cases[] = {
      {"short", 10520, 1002, "File not found.", 1, false, false},
      {"three lines", 10521, 1001, "First line of the message\rsecond\rthird and last line", 3, false, false},
      {"crlf lines", 10523, 1003, "Overwrite the file?\r\nIt exists.", 2, false, false},
      {"wrapped", 10522, 1004, words, 0, false, false},
      {"unbroken", 10524, 1005, "Cannot open " + longLine, 0, false, true},
      {"report", 10520, 1002, many, 0, true, false},
  };
  int shortWidth = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(kit::loadDialog(c.dialog));
    kit::putText(c.field, c.message);
    kit::showDialog(kit::ShowSemiModeless);
    QDialog* dlg = shownDialog(c.dialog);
    ASSERT_NE(dlg, nullptr);
    QApplication::processEvents();
    auto* text = qobject_cast<QLabel*>(fieldWidget(c.dialog, c.field));
    ASSERT_NE(text, nullptr);
    auto* area = qobject_cast<QScrollArea*>(text->parentWidget()->parentWidget());
    ASSERT_NE(area, nullptr);
    if (const char* shots = std::getenv("KIT_DIALOG_SHOTS"))
      dlg->grab().save(QString("%1/box_%2.png").arg(shots, QString(c.name).replace(' ', '_')));
    const int line = text->fontMetrics().lineSpacing();
    EXPECT_LE(dlg->width(), 1280);
    EXPECT_LE(dlg->height(), 960);
    // Nothing of the message is out of reach: it shows whole, or the area scrolls.
    const bool scrolls = area->verticalScrollBar()->isVisible();
    EXPECT_EQ(scrolls, c.scrolls);
    EXPECT_EQ(area->horizontalScrollBar()->isVisible(), c.sideways);
    if (!scrolls) {
      EXPECT_GE(area->viewport()->height(), text->heightForWidth(text->width()));
    }
    if (!c.sideways) {
      EXPECT_LE(text->width(), area->viewport()->width());
    }
    if (c.lines > 0) {
      // Lines as given, none wrapped, no room left over below them.
      EXPECT_GE(text->height(), c.lines * line);
      EXPECT_LT(area->height(), (c.lines + 1) * line);
    } else {
      EXPECT_GT(text->height(), 1.5 * line);
    }
    if (c.dialog == 10520 && c.lines == 1) shortWidth = dlg->width();
    if (c.lines == 0 && !c.scrolls) {  // a wrapped message takes the width it may
      EXPECT_GT(dlg->width(), shortWidth);
    }
    kit::unloadDialog(c.dialog);
    QApplication::processEvents();
  }
  EXPECT_LT(shortWidth, 400);
}

// Tab pages are laid out like groups, in columns when they have cols=.
TEST_F(QtDialogLayouts, TabPageLaysItsControlsInColumns) {
  ASSERT_TRUE(kit::addResources("dialog 611 \"Tabs\"\n tabs 10\n  page \"One\" cols=2\n   check 11 \"a\"\n"
                                "   check 12 \"b\"\n   check 13 \"c\"\n  end\n  page \"Two\"\n   edit 21\n  end\n end\nend\n"));
  ASSERT_TRUE(kit::loadDialog(611));
  kit::showDialog(kit::ShowSemiModeless);
  QDialog* dlg = shownDialog(611);
  ASSERT_NE(dlg, nullptr);
  std::map<int, QWidget*> f = fieldWidgets(611);
  ASSERT_TRUE(f[11] && f[12] && f[13] && f[21]);
  EXPECT_EQ(f[12]->y(), f[11]->y());
  EXPECT_GT(f[12]->x(), f[11]->x());
  EXPECT_EQ(f[13]->x(), f[11]->x());
  EXPECT_GT(f[13]->y(), f[11]->y());
  kit::unloadDialog(611);
}

// The pen picker: 99 swatches and 100 radio buttons in ten columns make a dialog of a sensible
// height, and the buttons 9001 to 9099 with 9000 last are one exclusive group.
TEST_F(QtDialogLayouts, PenPickerIsCompactAndItsPensAreOneGroup) {
  kit::core::selectProgram("common");
  ASSERT_TRUE(kit::loadDialog(20010));
  kit::putRadio(9001);
  kit::showDialog(kit::ShowSemiModeless);
  QDialog* dlg = shownDialog(20010);
  ASSERT_NE(dlg, nullptr);
  EXPECT_LT(dlg->height(), 900);
  EXPECT_LT(dlg->width(), 900);
  std::map<int, QRadioButton*> pens;
  for (const auto& [field, w] : fieldWidgets(20010))
    if (auto* r = qobject_cast<QRadioButton*>(w)) pens[field] = r;
  ASSERT_EQ(pens.size(), 100u);
  // Ten to a line: pen 11 stands below pen 1, pen 2 beside it.
  EXPECT_EQ(pens[9011]->x(), pens[9001]->x());
  EXPECT_GT(pens[9011]->y(), pens[9001]->y());
  EXPECT_EQ(pens[9002]->y(), pens[9001]->y());
  struct Pick {
    int button, place;
  };
  for (Pick p : {Pick{9050, 50}, Pick{9000, 100}, Pick{9099, 99}, Pick{9001, 1}}) {
    SCOPED_TRACE(p.button);
    pens[p.button]->click();
    QApplication::processEvents();
    int checked = 0;
    for (auto& [id, b] : pens) checked += b->isChecked() ? 1 : 0;
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(kit::getRadio(9001), p.place);
  }
  kit::unloadDialog(20010);
}

// The file selection shows its Name, Size, Type and Date columns side by side, whole, on the
// screen.
TEST_F(QtDialogLayouts, FileSelectionShowsItsColumns) {
  bool looked = false;
  auto look = [&](QFileDialog* fd) {
    looked = true;
    QApplication::processEvents();
    if (const char* shots = std::getenv("KIT_DIALOG_SHOTS")) fd->grab().save(QString("%1/file_selection.png").arg(shots));
    auto* tree = fd->findChild<QTreeView*>("treeView");
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->isVisible());
    QHeaderView* head = tree->header();
    ASSERT_GE(head->count(), 4);
    for (int col = 0; col < 4; ++col) {
      SCOPED_TRACE("column " + std::to_string(col));
      EXPECT_FALSE(head->isSectionHidden(col));
      EXPECT_GE(head->sectionSize(col), head->sectionSizeHint(col));
    }
    EXPECT_LE(head->length(), tree->viewport()->width());
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(fd->frameGeometry()));
  };
  QTimer::singleShot(0, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* fd = qobject_cast<QFileDialog*>(modal)) look(fd);
    if (modal) static_cast<QDialog*>(modal)->reject();
  });
  std::string path;
  EXPECT_FALSE(kit::selectFile(0, path, "Plot Files (*.PLT)|*.PLT|", "Select a Plot"));
  EXPECT_TRUE(looked);
}

// A text laid out in columns with blanks (a help screen) shows in a fixed-pitch font, its lines
// whole; prose keeps the dialog's font.
TEST_F(QtDialogLayouts, TextLaidOutWithBlanksIsFixedPitch) {
  const std::string table = " F1 = Show Help\r\n\r\n Plus Key    = Next Plot\r\n Minus Key   = Previous Plot\r\n"
                            " Right Click - Right Click =\r\n    Show Distance and Azimuth/Dip";
  const std::string prose = "One sentence.  Another sentence.\r\nA second line.";
  struct Case {
    const char* program;
    int dialog, field;
    std::string text;
    bool fixed;
  };
  const Case cases[] = {
      {"mirrane", 101, 1001, table, true},
      {"mirrane", 101, 1001, prose, false},
      {"common", 10520, 1002, table, true},
      {"common", 10520, 1002, prose, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + std::to_string(c.dialog) + (c.fixed ? " table" : " prose"));
    kit::core::selectProgram(c.program);
    ASSERT_TRUE(kit::loadDialog(c.dialog));
    kit::putText(c.field, c.text);
    kit::showDialog(kit::ShowSemiModeless);
    QDialog* dlg = shownDialog(c.dialog);
    ASSERT_NE(dlg, nullptr);
    QApplication::processEvents();
    QWidget* w = fieldWidget(c.dialog, c.field);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(QFontInfo(w->font()).fixedPitch(), c.fixed);
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
      int longest = 0;
      for (const QString& line : m->toPlainText().split('\n')) longest = std::max(longest, m->fontMetrics().horizontalAdvance(line));
      EXPECT_LT(longest, m->viewport()->width());
    }
    kit::unloadDialog(c.dialog);
    QApplication::processEvents();
  }
}

// A dialog bigger than the screen shows its controls in a scroll area and stays on the screen.
TEST_F(QtDialogLayouts, ADialogBiggerThanTheScreenScrollsOnIt) {
  std::string res = "dialog 612 \"Big\"\n grid 10 cols=12 rows=4\n";
  for (int i = 0; i < 40; ++i) res += " check " + std::to_string(100 + i) + " \"Choice " + std::to_string(i) + "\"\n";
  res += " row\n  button 1 \"OK\" default\n end\n";
  for (int col = 1; col <= 12; ++col) res += " column 10 " + std::to_string(col) + " text width=400 \"Heading\"\n";
  res += "end\n";
  ASSERT_TRUE(kit::addResources(res));
  ASSERT_TRUE(kit::loadDialog(612));
  kit::showDialog(kit::ShowSemiModeless);
  QDialog* dlg = shownDialog(612);
  ASSERT_NE(dlg, nullptr);
  QApplication::processEvents();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(screen.contains(dlg->frameGeometry()));
  auto* area = dlg->findChild<QScrollArea*>();
  ASSERT_NE(area, nullptr);
  QWidget* ok = fieldWidget(612, 1);
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(area->widget()->isAncestorOf(ok));
  EXPECT_TRUE(area->verticalScrollBar()->isVisible());
  EXPECT_TRUE(area->horizontalScrollBar()->isVisible());
  // Scrolled to its end, the push button is in sight.
  area->ensureWidgetVisible(ok);
  QApplication::processEvents();
  EXPECT_TRUE(area->viewport()->rect().contains(QRect(ok->mapTo(area->viewport(), QPoint(0, 0)), ok->size())));
  kit::unloadDialog(612);
}

}  // namespace
