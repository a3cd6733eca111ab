// Every dialog of the three programs laid out offscreen: it fits on a screen, its controls do not
// overlap, texts are not cut off. With KIT_DIALOG_SHOTS=<folder> each dialog is also saved there
// as <program>_<dialog>.png to look at.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "kit/core/res.h"
#include "kit/dialog.h"
#include "kit/resources.h"
#include "kit/window.h"

namespace {

QDialog* shownDialog(int id) {
  for (QWidget* w : QApplication::allWidgets())
    if (w->property("kitDialog").toInt() == id && w->isVisible())
      if (auto* d = qobject_cast<QDialog*>(w->window())) return d;
  return nullptr;
}

// Plausible contents, so that the layout is judged with texts and numbers in it.
void fillSample(const kit::core::ControlRes& c) {
  for (const auto& k : c.children) fillSample(k);
  if ((c.kind == "text" || c.kind == "multiline") && c.text.empty())
    kit::putText(c.id, "An example message of a few words.\rA second line of the message.");
  if (c.kind == "list" || c.kind == "combo")
    kit::putList(c.id, {std::string(static_cast<std::size_t>(c.width > 0 ? c.width : 12), 'W'), "second entry"});
  if (c.kind == "swatch") kit::fillField(c.id, 40 * (c.id % 7), 30 * (c.id % 9), 200);
  if (c.kind == "grid")
    for (int row = 1; row <= c.rows; ++row)
      for (int col = 1; col <= c.cols; ++col) kit::putCell(c.id, col, row, col % 2 ? std::to_string(row) : "LAYER_NAME");
}

class QtDialogLayouts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static char arg0[] = "test";
    static char* argv[] = {arg0, nullptr};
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
      // The widest are the pen grids, ten columns side by side; long choice texts wrap.
      EXPECT_LE(dlg->width(), 1000);
      EXPECT_LE(dlg->height(), 960);
      if (std::string(program) == "delvor" && id == 101) {
        EXPECT_LE(dlg->width(), 800);
      }
      // The dialog's own controls: each at least its smallest readable size, none over another.
      std::vector<QWidget*> fields;
      for (QWidget* w : dlg->findChildren<QWidget*>())
        if (w->property("kitDialog").toInt() == id && w->isVisible()) fields.push_back(w);
      for (QWidget* w : fields) {
        SCOPED_TRACE("field " + std::to_string(w->property("kitField").toInt()));
        QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
        EXPECT_GE(w->width(), least.width());
        EXPECT_GE(w->height(), least.height());
        EXPECT_TRUE(dlg->rect().contains(QRect(w->mapTo(dlg, QPoint(0, 0)), w->size())));
        for (QWidget* o : fields)
          if (o != w && o->parentWidget() == w->parentWidget()) {
            EXPECT_FALSE(w->geometry().intersects(o->geometry()))
                << "over field " << o->property("kitField").toInt();
          }
      }
      kit::unloadDialog(id);
      QApplication::processEvents();
    }
  }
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
    QLabel* text = nullptr;
    for (QLabel* l : dlg->findChildren<QLabel*>())
      if (l->property("kitField").toInt() == c.field) text = l;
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
  std::map<int, QWidget*> f;
  for (QWidget* w : dlg->findChildren<QWidget*>()) f[w->property("kitField").toInt()] = w;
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
  for (QWidget* w : dlg->findChildren<QRadioButton*>()) pens[w->property("kitField").toInt()] = qobject_cast<QRadioButton*>(w);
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

}  // namespace
