// Field-changed events of the Qt kit offscreen: mouse clicks on check boxes, radio buttons (also
// on a wrapped text) and push buttons, typing, and the program's own changes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <vector>

#include "kit/dialog.h"
#include "kit/events.h"
#include "kit/resources.h"
#include "kit/window.h"
#include "qtfields.h"

namespace {

struct Ev {
  int kind, value1, value2;
  bool operator==(const Ev&) const = default;
};
void PrintTo(const Ev& e, std::ostream* os) { *os << "{" << e.kind << "," << e.value1 << "," << e.value2 << "}"; }
constexpr int FC = kit::FieldChanged, PB = kit::PushButton;

const char* kLong =
    "A choice whose text is far too long for one line of a dialog: it wraps onto a second line "
    "and a click on the text chooses it.";

class QtDialogEvents : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static char arg0[] = "test";
    static char* argv[] = {arg0, nullptr};
    kit::start(1, argv, "test");
    kit::RootWindowSpec spec;
    spec.width = 320;
    spec.height = 240;
    kit::openRootWindow(spec);
    ASSERT_TRUE(kit::addResources(std::string("dialog 620 \"Clicks\"\n  edit 11\n  check 12 \"Short\"\n"
                                              "  group 10 \"Mode\"\n    radio 13 \"One\"\n    radio 14 \"") +
                                  kLong + "\"\n  end\n  row\n    button 1 \"OK\" default\n    button 7 \"Help\"\n"
                                          "  end\n  set 13 1\nend\n"));
  }
  void SetUp() override {
    ASSERT_TRUE(kit::loadDialog(620));
    kit::showDialog(kit::ShowModeless);
    kit::setEventDelivery(kit::FieldChanged, true);
    field = kit_test::fieldWidgets(620);
    ASSERT_TRUE(field[11] && field[12] && field[13] && field[14] && field[1] && field[7]);
    taken();
  }
  void TearDown() override {
    kit::setEventDelivery(kit::FieldChanged, false);
    kit::unloadDialog(620);
    QApplication::processEvents();
  }
  // The events of the dialog since the last call.
  std::vector<Ev> taken() {
    QApplication::processEvents();
    std::vector<Ev> seen;
    kit::Event e;
    while (kit::nextEvent(e))
      if (e.dialog == 620) seen.push_back({e.kind, e.value1, e.value2});
    return seen;
  }
  static void click(QWidget* w) {
    // Near the left end: check boxes and radio buttons take the width of their block, and only
    // their box and text take clicks.
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(std::min(8, w->width() / 2), w->height() / 2));
  }
  static void type(QWidget* w, const char* text) {
    for (const char* c = text; *c; ++c) {
      QKeyEvent k(QEvent::KeyPress, Qt::Key_A + (*c - 'a'), Qt::NoModifier, QString(QChar(*c)));
      QApplication::sendEvent(w, &k);
    }
  }
  QLabel* textOf(int id) { return field[id]->parentWidget()->findChild<QLabel*>(); }
  std::map<int, QWidget*> field;
};

TEST_F(QtDialogEvents, ClicksReportTheFocusMoveOrTheControlsOwnChange) {
  click(field[11]);
  taken();
  ASSERT_EQ(QApplication::activeWindow(), field[11]->window());
  ASSERT_EQ(QApplication::focusWidget(), field[11]);
  type(field[11], "ab");
  EXPECT_EQ(taken(), std::vector<Ev>{});  // a typed value waits until its field is left
  click(field[12]);
  EXPECT_EQ(taken(), (std::vector<Ev>{{FC, 11, 12}}));
  EXPECT_EQ(kit::getText(11), "ab");
  EXPECT_TRUE(kit::getCheck(12));
  click(field[12]);  // the check box has the focus now
  EXPECT_EQ(taken(), (std::vector<Ev>{{FC, 12, 12}}));
  EXPECT_FALSE(kit::getCheck(12));
  click(textOf(14));  // the wrapped text chooses its button
  EXPECT_EQ(taken(), (std::vector<Ev>{{FC, 12, 14}}));
  EXPECT_EQ(kit::getRadio(13), 2);
  click(field[14]);  // chosen already: nothing changes
  EXPECT_EQ(taken(), std::vector<Ev>{});
  click(field[13]);
  EXPECT_EQ(taken(), (std::vector<Ev>{{FC, 14, 13}}));
  EXPECT_EQ(kit::getRadio(13), 1);
  EXPECT_FALSE(static_cast<QRadioButton*>(field[14])->isChecked());
  // The Help button takes the focus, and reports the field that had it before.
  click(field[7]);
  EXPECT_EQ(QApplication::focusWidget(), field[7]);
  EXPECT_EQ(kit::dialogInfo(kit::InfoFocusField), 7);
  EXPECT_EQ(taken(), (std::vector<Ev>{{FC, 13, 7}, {PB, 7, 13}}));
}

TEST_F(QtDialogEvents, TheProgramsOwnChangesGiveNoEvents) {
  kit::putRadio(14);
  kit::putCheck(12, true);
  kit::putText(11, "set");
  kit::setFocus(12);
  kit::setFieldEnabled(12, false);
  kit::setFieldEnabled(14, false);
  EXPECT_EQ(taken(), std::vector<Ev>{});
  EXPECT_EQ(kit::getRadio(13), 2);
  EXPECT_TRUE(static_cast<QAbstractButton*>(field[14])->isChecked());
  EXPECT_FALSE(textOf(14)->isEnabled());
  click(textOf(14));  // disabled: its text does not choose it
  click(field[12]);
  EXPECT_EQ(taken(), std::vector<Ev>{});
  EXPECT_TRUE(kit::getCheck(12));
}

TEST_F(QtDialogEvents, LongChoiceTextWrapsBesideItsButton) {
  auto* b = static_cast<QAbstractButton*>(field[14]);
  QLabel* text = textOf(14);
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(b->text().isEmpty());
  EXPECT_EQ(text->text(), kLong);
  EXPECT_TRUE(text->wordWrap());
  EXPECT_GE(text->height(), 2 * text->fontMetrics().lineSpacing());  // two lines or more, none cut off
  EXPECT_GE(text->height(), text->heightForWidth(text->width()));
  EXPECT_LT(b->window()->width(), text->fontMetrics().horizontalAdvance(kLong));
  EXPECT_EQ(static_cast<QAbstractButton*>(field[12])->text(), "Short");  // a short text stays on its button
}

// A word typed into a real field and a mouse click on OK: the box names the field (it is
// dismissed here as a user would), no push arrives, and the field has the focus again with the
// user's text. Then a number with a comma, and OK ends it.
TEST_F(QtDialogEvents, ClickOnOkWithAWordInANumberIsRefusedAndTheFocusGoesBack) {
  ASSERT_TRUE(kit::addResources("dialog 621 \"Scale\"\n  row\n    label 31 \"Scale\"\n    real 32\n  end\n"
                                "  row\n    button 1 \"OK\" default\n    button 2 \"Cancel\"\n  end\n  set 32 1\nend\n"));
  ASSERT_TRUE(kit::loadDialog(621));
  kit::showDialog(kit::ShowModeless);
  QWidget* edit = kit_test::fieldWidget(621, 32);
  QWidget* ok = kit_test::fieldWidget(621, 1);
  ASSERT_TRUE(edit && ok);
  const auto enter = [&](const QString& text) {
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
  };
  const auto pushes = [] {
    QApplication::processEvents();
    std::vector<int> seen;
    kit::Event e;
    while (kit::nextEvent(e))
      if (e.kind == kit::PushButton && e.dialog == 621) seen.push_back(e.value1);
    return seen;
  };
  enter("abc");
  QString boxText;
  QTimer::singleShot(50, [&boxText] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      boxText = box->text();
      box->accept();
    }
  });
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_EQ(boxText.toStdString(), "Scale: \"abc\" is not a number.");
  EXPECT_EQ(pushes(), std::vector<int>{});
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), edit);
  EXPECT_EQ(kit::getText(32), "abc");
  enter("2,5");
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_EQ(pushes(), std::vector<int>{1});
  double v = 0;
  EXPECT_TRUE(kit::getReal(32, v));
  EXPECT_DOUBLE_EQ(v, 2.5);
  kit::unloadDialog(621);
}

}  // namespace

// A move of the dialog is a frame press (when switched on) only when the user makes it: the
// window system's moves while it places a dialog just shown, and a move that leaves the dialog
// where it was, are not. A program that shows its dialog again on a frame press would otherwise
// race the window manager that is still placing it.
TEST_F(QtDialogEvents, OnlyAMoveAfterTheDialogHasSettledIsAFramePress) {
  kit::setEventDelivery(kit::FramePress, true);
  auto frames = [this] {
    int n = 0;
    for (const Ev& e : taken()) n += e.kind == kit::FramePress;
    return n;
  };
  QWidget* dlg = field[1]->window();
  const QPoint at = dlg->pos();
  dlg->move(at + QPoint(7, 5));  // just after the show: the window system placing it
  EXPECT_EQ(frames(), 0);
  QTest::qWait(600);
  dlg->move(dlg->pos());
  EXPECT_EQ(frames(), 0);
  dlg->move(at + QPoint(30, 20));
  EXPECT_EQ(frames(), 1);
  kit::setEventDelivery(kit::FramePress, false);
}
