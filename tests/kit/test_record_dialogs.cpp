// Dialogs, message boxes and the playback grammar through the recording stand-in.
#include <gtest/gtest.h>

#include <climits>

#include "kit/dialog.h"
#include "kit/events.h"
#include "kit/msgbox.h"
#include "kit/record.h"
#include "kit/resources.h"
#include "kit/window.h"

namespace {

const char* kResources = R"(
# A small form: texts, numbers, a check box, two radio groups, a list and a grid.
dialog 500 "Settings"
  row
    label 1001 "Name"
    edit 1002 maxlen=8 upper
  end
  row
    label 1003 "Scale"
    real 1004
    integer 1005
  end
  check 1006 "Rotate"
  group 1010 "Mode"
    radio 1011 "One"
    radio 1012 "Two"
    radio 1013 "Three"
  end
  radio 1021 "A"
  radio 1022 "B"
  combo 1030
  grid 1040 cols=2 rows=3
  row
    button 1 "OK" default
    button 2 "Cancel"
    button 7 "Help"
  end
  items 1030 "BOTTOM" "CENTER" "TOP"
  set 1030 2
  set 1012 1
  set 1022 1
  set 1006 1
  set 1004 1.0
  set 1005 3
  range 1004 0.9 1.1
  column 1040 2 integer range=1:255 "Pen"
end

menu 30001
  popup "File"
    item 40001 "Open"
    popup 40050 "More"
      item 40051 "Deep" checked
    end
  end
  item 40002 "Next"
end

accelerators 30001
  Ctrl+T 40011
  F10 40027
  Ctrl+T 40006
  F5 40002
  F6 40051
  F5 40001
end
)";

class RecordDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::record::reset();
    ASSERT_TRUE(kit::addResources(kResources, "test"));
  }
};

TEST_F(RecordDialogs, CompanionDataGivesInitialState) {
  ASSERT_TRUE(kit::loadDialog(500));
  EXPECT_EQ(kit::dialogInfo(kit::InfoCurrentDialog), 500);
  EXPECT_EQ(kit::getListItem(1030), 2);
  EXPECT_EQ(kit::getText(1030), "CENTER");
  EXPECT_EQ(kit::getRadio(1011), 2);
  EXPECT_EQ(kit::getRadio(1021), 2);  // a second group, not the first one's buttons
  EXPECT_TRUE(kit::getCheck(1006));
  EXPECT_EQ(kit::gridRows(1040), 3);
  EXPECT_FALSE(kit::loadDialog(999));
}

TEST_F(RecordDialogs, ModalDialogTakesPlaybackValuesAndEndsOnItsButton) {
  kit::record::playback("field 500 1002 abcdefghij\nfield 500 1004 1.05\nradio 500 1013\ncell 500 1040 2 2 17\npush 500 1\n");
  kit::loadDialog(500);
  kit::showDialog(kit::ShowModal);
  EXPECT_EQ(kit::dialogInfo(kit::InfoExitButton), 1);
  EXPECT_EQ(kit::getText(1002), "ABCDEFGH");  // upper case, cut to its length
  double v = 0;
  EXPECT_TRUE(kit::getReal(1004, v));
  EXPECT_DOUBLE_EQ(v, 1.05);
  EXPECT_EQ(kit::getRadio(1011), 3);
  EXPECT_EQ(kit::getCellInt(1040, 2, 2), 17);
  EXPECT_EQ(kit::record::log(), (std::vector<std::string>{"dialog show 500", "dialog hide 500"}));
}

TEST_F(RecordDialogs, RangesRejectValuesOutside) {
  kit::loadDialog(500);
  kit::putText(1004, "1.5");
  double v = 0;
  EXPECT_FALSE(kit::getReal(1004, v));
  kit::putText(1005, "12x");
  int i = 0;
  EXPECT_FALSE(kit::getInt(1005, i));
  kit::putCell(1040, 2, 1, "300");
  EXPECT_EQ(kit::getCellInt(1040, 2, 1), 255);
}

TEST_F(RecordDialogs, GridRowCountChangesKeepTheRowsThatStay) {
  kit::loadDialog(500);
  for (int r = 1; r <= 3; ++r) kit::putCell(1040, 1, r, "r" + std::to_string(r));
  kit::setGridRows(1040, 5);
  EXPECT_EQ(kit::gridRows(1040), 5);
  EXPECT_EQ(kit::getCell(1040, 1, 3), "r3");
  EXPECT_EQ(kit::getCell(1040, 1, 5), "");
  kit::setGridRows(1040, 2);
  EXPECT_EQ(kit::getCell(1040, 1, 2), "r2");
  EXPECT_EQ(kit::getCell(1040, 1, 3), "") << "a row taken away is no cell";
  // A playback cell beyond the rows is not stored.
  kit::record::playback("cell 500 1040 4 1 x\ncell 500 1040 2 1 y\npush 500 1\n");
  kit::showDialog(kit::ShowModal);
  EXPECT_EQ(kit::getCell(1040, 1, 2), "y");
  kit::setGridRows(1040, 4);
  EXPECT_EQ(kit::getCell(1040, 1, 4), "");
}

TEST_F(RecordDialogs, TypedValueArrivesBeforeThePushButton) {
  kit::record::playback("field 500 1002 x\nfield 500 1004 1.0\npush 500 7\n");
  kit::loadDialog(500);
  kit::showDialog(kit::ShowSemiModeless);
  kit::setEventDelivery(kit::FieldChanged, true);
  std::vector<std::pair<int, int>> seen;
  kit::Event e;
  for (int n = 0; n < 3; ++n) {
    kit::waitEvent(e);
    seen.emplace_back(e.kind, e.value1);
    if (e.kind == kit::FieldChanged) {
      EXPECT_EQ(e.dialog, 500);
    }
  }
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{kit::FieldChanged, 1002}, {kit::FieldChanged, 1004}, {kit::PushButton, 7}}));
  EXPECT_EQ(kit::getText(1004), "1.0");
}

// Clicks on check boxes and radio buttons, as playback lines, give the events a user's clicks
// would: the move of the focus (field left, field entered), or, when the focus stays on the
// control (or nothing had it), the change of the control alone (left and entered the same).
struct Ev {
  int kind, value1, value2;
  bool operator==(const Ev&) const = default;
};
void PrintTo(const Ev& e, std::ostream* os) { *os << "{" << e.kind << "," << e.value1 << "," << e.value2 << "}"; }

struct ClickCase {
  const char* name;
  const char* script;  // ends with a push of button 1
  std::vector<Ev> want;
};

class RecordClicks : public ::testing::TestWithParam<ClickCase> {};

constexpr int FC = kit::FieldChanged, PB = kit::PushButton;

TEST_P(RecordClicks, GiveTheEventsOfAUsersClick) {
  kit::record::reset();
  ASSERT_TRUE(kit::addResources(kResources, "test"));
  kit::record::playback(GetParam().script);
  kit::loadDialog(500);
  kit::showDialog(kit::ShowModeless);
  kit::setEventDelivery(kit::FieldChanged, true);
  std::vector<Ev> seen;
  kit::Event e;
  do {
    kit::waitEvent(e);
    EXPECT_EQ(e.dialog, 500);
    seen.push_back({e.kind, e.value1, e.value2});
  } while (e.kind != kit::PushButton);
  EXPECT_EQ(seen, GetParam().want);
}

const ClickCase kClicks[] = {
    {"RadioWithNothingFocused", "radio 500 1013\npush 500 1\n", {{FC, 1013, 1013}, {PB, 1, 1013}}},
    {"RadioAlreadyChosenChangesNothing", "radio 500 1012\npush 500 1\n", {{PB, 1, 1012}}},
    {"RadioAfterRadio", "radio 500 1011\nradio 500 1013\npush 500 1\n",
     {{FC, 1011, 1011}, {FC, 1011, 1013}, {PB, 1, 1013}}},
    {"TypedValueLeftForARadio", "field 500 1002 x\nradio 500 1011\npush 500 1\n", {{FC, 1002, 1011}, {PB, 1, 1011}}},
    {"CheckBoxTwiceKeepsTheFocus", "field 500 1006 0\nfield 500 1006 1\npush 500 1\n",
     {{FC, 1006, 1006}, {FC, 1006, 1006}, {PB, 1, 1006}}},
    {"CheckBoxSetToItsValue", "field 500 1006 1\npush 500 1\n", {{PB, 1, 1006}}},
    {"TypingAfterACheckBox", "field 500 1006 0\nfield 500 1002 ab\npush 500 1\n",
     {{FC, 1006, 1006}, {FC, 1006, 1002}, {FC, 1002, 1}, {PB, 1, 1002}}},
    {"RadioOfTheOtherGroup", "radio 500 1011\nradio 500 1021\npush 500 1\n",
     {{FC, 1011, 1011}, {FC, 1011, 1021}, {PB, 1, 1021}}},
};

INSTANTIATE_TEST_SUITE_P(Scripts, RecordClicks, ::testing::ValuesIn(kClicks),
                         [](const auto& info) { return std::string(info.param.name); });

// The program's own changes give no events, and the clicked values are taken.
TEST_F(RecordDialogs, PutCallsGiveNoEventsAndClicksSetValues) {
  kit::record::playback("radio 500 1011\nfield 500 1006 0\npush 500 1\n");
  kit::loadDialog(500);
  kit::showDialog(kit::ShowModeless);
  kit::setEventDelivery(kit::FieldChanged, true);
  kit::putRadio(1013);
  kit::putCheck(1006, false);
  kit::putText(1002, "ABC");
  kit::setFocus(1004);
  std::vector<Ev> seen;
  kit::Event e;
  do {
    kit::waitEvent(e);
    seen.push_back({e.kind, e.value1, e.value2});
    if (seen.size() == 1) {
      EXPECT_EQ(kit::getRadio(1011), 1);
    }
  } while (e.kind != kit::PushButton);
  // The focus was on 1004 (set by the program): the click moves it from there. The check box was
  // off already: setting it off again is only a move of the focus.
  EXPECT_EQ(seen, (std::vector<Ev>{{FC, 1004, 1011}, {FC, 1011, 1006}, {PB, 1, 1006}}));
  EXPECT_FALSE(kit::getCheck(1006));
  EXPECT_EQ(kit::getText(1002), "ABC");
}

TEST_F(RecordDialogs, PlaybackEndsWhenUsedUp) {
  kit::Event e;
  EXPECT_THROW(kit::waitEvent(e), kit::record::PlaybackEnded);
  EXPECT_EQ(kit::record::log().back(), "playback ended");
}

struct BoxCase {
  kit::BoxButtons buttons;
  int defaultButton;
  const char* script;
  int answer;
};

class RecordBoxes : public ::testing::TestWithParam<BoxCase> {};

TEST_P(RecordBoxes, AnswerComesFromPlaybackOrDefault) {
  kit::record::reset();
  const BoxCase& c = GetParam();
  kit::record::playback(c.script);
  int a = kit::messageBox(c.buttons, kit::IconQuestion, "first\rsecond", "Title", c.defaultButton);
  EXPECT_EQ(a, c.answer);
  EXPECT_EQ(kit::record::log().back(), "box Title | first\\nsecond | " + std::to_string(c.answer));
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordBoxes,
                         ::testing::Values(BoxCase{kit::BoxOkCancel, 1, "answer 2\n", 2},
                                           BoxCase{kit::BoxYesNo, 2, "", 2},
                                           BoxCase{kit::BoxYesNoCancel, 1, "answer 3\n", 3},
                                           BoxCase{kit::BoxOk, 1, "answer 2\n", 1},   // out of range: default
                                           BoxCase{kit::BoxYesNo, 5, "", 1},          // bad default: first
                                           BoxCase{kit::BoxOkCancel, 1, "menu 5\n", 1}));  // no answer queued

TEST(RecordBoxesHidden, HiddenRootReturnsDefaultWithoutTakingAnswers) {
  kit::record::reset();
  kit::record::setRootHidden(true);
  kit::record::playback("answer 2\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(kit::messageBox(kit::BoxOkCancel, kit::IconStop, "a\rb", "DELVOR", 1), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "DELVOR: a\nb\n");
  EXPECT_EQ(kit::record::pendingPlayback(), 1);
}

TEST_F(RecordDialogs, PlaybackGrammarGivesEvents) {
  kit::loadMenu(30001);
  kit::loadAccelerators(30001);
  kit::setEventDelivery(kit::MouseMove, true);
  kit::record::playback(
      "# comment\n\nkey Ctrl+T\nkey F10\nkey Ctrl+Up\nkey KP+\nkey Shift+F3\nkey a\nmenu 40002\n"
      "click 0.5 0.5 2\nmove 0.25 0.75\nwheel -1 0 0\nclose\nbogus line\n");
  struct Want {
    int kind, value1;
  };
  const Want want[] = {{kit::Command, 40011}, {kit::Command, 40027}, {kit::KeyPress, kit::key::CtrlUp},
                       {kit::KeyPress, kit::key::KPPlus}, {kit::KeyPress, kit::key::ShiftF1 + 2},
                       {kit::KeyPress, 'a'}, {kit::Command, 40002}, {kit::MouseDown, 3}, {kit::MouseUp, 3},
                       {kit::MouseMove, 0}, {kit::MouseDown, 5}, {kit::CloseRequest, 0}};
  kit::Event e;
  for (const Want& w : want) {
    ASSERT_TRUE(kit::nextEvent(e));
    EXPECT_EQ(e.kind, w.kind);
    EXPECT_EQ(e.value1, w.value1);
    if (e.kind == kit::MouseMove) {
      EXPECT_DOUBLE_EQ(e.ux, 0.25);
      EXPECT_DOUBLE_EQ(e.uy, 0.75);
      EXPECT_EQ(e.x, 200);
      EXPECT_EQ(e.y, 150);
    }
  }
  EXPECT_THROW(kit::nextEvent(e), kit::record::PlaybackEnded);
}

// A playback point far outside the view (a click at 1e39 in a test of refused points) has the
// pixel nearest to it within the integers, not a conversion out of their range.
TEST_F(RecordDialogs, PlaybackPointsBeyondThePixelsAreHeldToThem) {
  kit::setEventDelivery(kit::MouseMove, true);
  kit::record::playback("move 1e39 -1e39\nmove -1e300 1e300\n");
  kit::Event e;
  ASSERT_TRUE(kit::nextEvent(e));
  EXPECT_EQ(e.x, INT_MAX);
  EXPECT_EQ(e.y, INT_MAX);
  EXPECT_EQ(e.ux, 1e39);
  ASSERT_TRUE(kit::nextEvent(e));
  EXPECT_EQ(e.x, INT_MIN);
  EXPECT_EQ(e.y, INT_MIN);
}

// A key goes to the first of its bindings whose item the menu offers: a greyed item, one in a
// greyed sub-menu or one deleted from the menu passes it to the next binding. With no binding
// offered, a deleted item keeps its key (its toolbar buttons stay) and a greyed one does nothing;
// a command the menu never held keeps its key unless it is greyed.
TEST_F(RecordDialogs, KeysGoToTheFirstBindingTheMenuOffers) {
  kit::loadMenu(30001);
  kit::loadAccelerators(30001);
  struct Case {
    const char* what;
    void (*change)();
    const char* key;
    int command;  // 0: no event
  } cases[] = {
      {"enabled", [] {}, "F5", 40002},
      {"greyed: its later binding takes the key", [] { kit::setMenuItemEnabled(40002, false); }, "F5", 40001},
      {"both greyed: nothing", [] { kit::setMenuItemEnabled(40001, false); }, "F5", 0},
      {"enabled again", [] {
         kit::setMenuItemEnabled(40001, true);
         kit::setMenuItemEnabled(40002, true);
       },
       "F5", 40002},
      {"in a greyed sub-menu: nothing", [] { kit::setMenuItemEnabled(40050, false); }, "F6", 0},
      {"a command no menu item holds", [] {}, "Ctrl+T", 40011},
      {"the same, greyed: the next binding", [] { kit::setMenuItemEnabled(40011, false); }, "Ctrl+T", 40006},
      {"deleted: the next binding", [] {
         kit::setMenuItemEnabled(40002, false);
         kit::deleteMenuItem(40002);
       },
       "F5", 40001},
      {"deleted with no binding offered: it keeps its key", [] { kit::setMenuItemEnabled(40001, false); }, "F5", 40002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    kit::record::playback(std::string("key ") + c.key + "\nclose\n");
    kit::Event e;
    ASSERT_TRUE(kit::nextEvent(e));
    if (c.command != 0) {
      EXPECT_EQ(e.kind, kit::Command);
      EXPECT_EQ(e.value1, c.command);
      ASSERT_TRUE(kit::nextEvent(e));
    }
    EXPECT_EQ(e.kind, kit::CloseRequest);
  }
}

TEST_F(RecordDialogs, MenuStatesAreLoggedOnChange) {
  kit::loadMenu(30001);
  kit::setMenuItemChecked(40051, true);  // already checked: nothing visible
  kit::setMenuItemChecked(40051, false);
  kit::setMenuItemEnabled(40050, false);
  kit::setMenuItemText(40002, "Later\tF5");
  kit::deleteMenuItem(40050);
  EXPECT_FALSE(kit::menuItemExists(40051));
  EXPECT_EQ(kit::record::log(), (std::vector<std::string>{"menu state 40051 unchecked", "menu state 40050 greyed",
                                                          "menu text 40002 | Later\tF5", "menu delete 40050"}));
}

// A command without a menu item (a toolbar button) keeps the state set on it, logged like an
// item's; a deleted item's buttons keep the state the item had.
TEST_F(RecordDialogs, ButtonStatesWithoutAMenuItemAreKeptAndLogged) {
  kit::loadMenu(30001);
  kit::deleteMenuItem(40051);  // checked
  kit::deleteMenuItem(40002);  // enabled and unchecked
  kit::setMenuItemEnabled(40050, false);
  kit::deleteMenuItem(40050);
  kit::record::takeLog();
  EXPECT_FALSE(kit::toolButtonEnabled(40050));
  EXPECT_TRUE(kit::toolButtonEnabled(49999));
  EXPECT_TRUE(kit::toolButtonChecked(40051));
  EXPECT_TRUE(kit::toolButtonEnabled(40051));
  EXPECT_TRUE(kit::toolButtonEnabled(40002));
  EXPECT_FALSE(kit::toolButtonChecked(40002));
  kit::setMenuItemEnabled(40002, true);  // as it was: nothing to log
  kit::setMenuItemChecked(49999, true);
  kit::setMenuItemChecked(49999, true);
  kit::setMenuItemEnabled(49999, false);
  kit::setMenuItemEnabled(40050, true);
  EXPECT_TRUE(kit::toolButtonChecked(49999));
  EXPECT_FALSE(kit::toolButtonEnabled(49999));
  EXPECT_TRUE(kit::toolButtonEnabled(40050));
  EXPECT_EQ(kit::record::log(), (std::vector<std::string>{"menu state 49999 checked", "menu state 49999 greyed",
                                                          "menu state 40050 enabled"}));
}

// The sound is on from the start; OFF and ON switch it.
TEST_F(RecordDialogs, SoundIsOnFromTheStart) {
  kit::beep();
  kit::beep("OFF");
  kit::beep();
  kit::beep("ON");
  kit::beep();
  EXPECT_EQ(kit::record::log(), (std::vector<std::string>{"beep", "beep"}));
}

// The close box and Esc end a dialog as Cancel (2) when it has no control 2 of its own; a dialog
// with its own control 2 gets the close box as button 9. Esc goes to the dialog last shown until
// the root window is clicked.
TEST_F(RecordDialogs, CloseBoxAndEscAreCancelUnlessTheDialogHasAControl2) {
  ASSERT_TRUE(kit::addResources("dialog 501 \"Plain\"\n text 3 \"Read me\"\nend\n", "plain"));
  struct Case {
    int dialog;
    const char* script;
    int exit;
  };
  const Case cases[] = {{501, "push 501 9\n", 2}, {501, "key Esc\n", 2}, {500, "push 500 9\n", 9}, {500, "key Esc\n", 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script + std::to_string(c.dialog));
    kit::record::playback(c.script);
    kit::loadDialog(c.dialog);
    kit::showDialog(kit::ShowModal);
    EXPECT_EQ(kit::dialogInfo(kit::InfoExitButton), c.exit);
    EXPECT_FALSE(kit::dialogShown(c.dialog));
    kit::unloadDialog(c.dialog);
  }
  kit::record::playback("key Esc\nclick 0.5 0.5\nkey Esc\n");
  kit::loadDialog(501);
  kit::showDialog(kit::ShowModeless);
  kit::Event e;
  ASSERT_TRUE(kit::nextEvent(e));
  EXPECT_EQ(e.kind, kit::PushButton);
  EXPECT_EQ(e.dialog, 501);
  EXPECT_EQ(e.value1, 2);
  for (int kind : {kit::MouseDown, kit::MouseUp, kit::KeyPress}) {
    ASSERT_TRUE(kit::nextEvent(e));
    EXPECT_EQ(e.kind, kind);
  }
  EXPECT_EQ(e.value1, kit::key::Esc);
}

}  // namespace
