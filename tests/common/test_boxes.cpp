/*
 * Tests the modal message boxes. Each test queues its button presses with kit::record::playback
 * before the call, then reads back from the record log which dialogs were shown. Each choice box
 * returns the pressed button and unloads its dialog. An illegal default brings up an error box
 * before the question. Error and info boxes leave the earlier dialog current and as visible as it
 * was. AbortRun answers only events from a modeless dialog, and with the root window hidden every
 * box returns at once.
 */
#include "common/boxes.h"

#include <gtest/gtest.h>

#include "kit/dialog.h"
#include "svc_fixture.h"

namespace {

using BoxesTest = svctest::SvcTest;

struct ChoiceCase {
  const char* what;
  // The box under test is called with the default button and the question, and returns the button
  // pressed.
  int (*box)(int, std::string_view);
  int dialog;
  int defaultButton;
  const char* script;  // after any error box
  int answer;
};

class ChoiceBoxTest : public svctest::SvcTest, public ::testing::WithParamInterface<ChoiceCase> {};
// In the three "ync" cases the default differs from the pushed button, so a pass shows the result
// comes from the playback and not from the default.
TEST_P(ChoiceBoxTest, ReturnsPressedButton) {
  const ChoiceCase& c = GetParam();
  kit::record::playback(c.script);
  EXPECT_EQ(c.box(c.defaultButton, "Question?"), c.answer) << c.what;
  EXPECT_TRUE(logged("dialog show " + std::to_string(c.dialog))) << c.what;
  // Every default in the table is legal, so no error box may appear.
  EXPECT_FALSE(logged("dialog show 10520")) << c.what;
  EXPECT_FALSE(kit::dialogLoaded(c.dialog)) << c.what;
  // Zero pending means the box used up its whole scripted push.
  EXPECT_EQ(kit::record::pendingPlayback(), 0) << c.what;
}
INSTANTIATE_TEST_SUITE_P(
    Boxes, ChoiceBoxTest,
    ::testing::Values(ChoiceCase{"yes", common::YESNO, 10523, 6, "push 10523 6\n", 6},
                      ChoiceCase{"no", common::YESNO, 10523, 7, "push 10523 7\n", 7},
                      ChoiceCase{"ok", common::OKCANCEL, 10522, 1, "push 10522 1\n", 1},
                      ChoiceCase{"cancel", common::OKCANCEL, 10522, 2, "push 10522 2\n", 2},
                      ChoiceCase{"ync yes", common::YESNOCANCEL, 10524, 2, "push 10524 6\n", 6},
                      ChoiceCase{"ync no", common::YESNOCANCEL, 10524, 6, "push 10524 7\n", 7},
                      ChoiceCase{"ync cancel", common::YESNOCANCEL, 10524, 7, "push 10524 2\n", 2}));

TEST_F(BoxesTest, IllegalDefaultIsReportedFirst) {
  struct {
    int (*box)(int, std::string_view);
    int dialog;
    int bad;
    int answerButton;
  } cases[] = {{common::YESNO, 10523, 5, 6}, {common::OKCANCEL, 10522, 6, 1}, {common::YESNOCANCEL, 10524, 1, 6}};
  for (auto& c : cases) {
    // Resetting per case keeps only this case's two shows in the log.
    kit::record::reset();
    kit::record::playback("push 10520 1\npush " + std::to_string(c.dialog) + " " + std::to_string(c.answerButton) +
                          "\n");
    EXPECT_EQ(c.box(c.bad, "Question?"), c.answerButton);
    auto shows = logLines("dialog show");
    ASSERT_EQ(shows.size(), 2u);
    EXPECT_EQ(shows[0], "dialog show 10520");
    EXPECT_EQ(shows[1], "dialog show " + std::to_string(c.dialog));
  }
}

TEST_F(BoxesTest, PreviousDialogIsCurrentAndShownAgain) {
  ASSERT_TRUE(kit::addResources("dialog 7 \"Settings\"\n  edit 11\n  button 1 \"OK\"\nend\n"));
  ASSERT_TRUE(kit::loadDialog(7));
  kit::showDialog(kit::ShowModeless);
  kit::putText(11, "kept");
  // Clears the log so the showing of dialog 7 is not counted among the shows below.
  kit::record::takeLog();
  kit::record::playback("push 10520 1\npush 10521 1\n");
  common::ERRORBOX("Line one\rLine two");
  EXPECT_EQ(kit::dialogInfo(kit::InfoCurrentDialog), 7);
  EXPECT_TRUE(kit::dialogShown(7));
  common::INFOBOX("Note");
  EXPECT_EQ(kit::dialogInfo(kit::InfoCurrentDialog), 7);
  EXPECT_TRUE(kit::dialogShown(7));
  EXPECT_EQ(kit::getText(11), "kept");
  EXPECT_FALSE(kit::dialogLoaded(10520));
  EXPECT_FALSE(kit::dialogLoaded(10521));
  auto shows = logLines("dialog show");
  ASSERT_EQ(shows.size(), 2u);
  EXPECT_EQ(shows[0], "dialog show 10520");
  EXPECT_EQ(shows[1], "dialog show 10521");
}

TEST_F(BoxesTest, LoadedButHiddenDialogStaysHidden) {
  ASSERT_TRUE(kit::addResources("dialog 8 \"Hidden\"\n  button 1 \"OK\"\nend\n"));
  ASSERT_TRUE(kit::loadDialog(8));
  kit::record::playback("push 10520 1\n");
  common::ERRORBOX("x");
  EXPECT_EQ(kit::dialogInfo(kit::InfoCurrentDialog), 8);
  EXPECT_FALSE(logged("dialog show 8"));
}

TEST_F(BoxesTest, AbortRunWithoutEvent) {
  kit::record::playback("wait 60000\n");  // nothing arrives meanwhile
  // Starting at 5 shows that AbortRun writes 0 when nothing arrives during the wait; the empty log
  // shows that nothing was shown or asked.
  int answer = 5;
  common::AbortRun(answer);
  EXPECT_EQ(answer, 0);
  EXPECT_TRUE(kit::record::log().empty());
}

TEST_F(BoxesTest, AbortRunAsksOnCancelButton) {
  ASSERT_TRUE(kit::addResources("dialog 9 \"Progress\"\n  button 2 \"Cancel\"\n  button 3 \"Other\"\nend\n"));
  ASSERT_TRUE(kit::loadDialog(9));
  kit::showDialog(kit::ShowModeless);
  struct {
    const char* script;
    int answer;
    bool asked;
  } cases[] = {{"push 9 3\n", 0, false}, {"push 9 2\nanswer 1\n", 1, true}, {"push 9 2\nanswer 2\n", 0, true}};
  for (auto& c : cases) {
    kit::record::takeLog();
    kit::record::playback(c.script);
    int answer = -1;
    common::AbortRun(answer);
    EXPECT_EQ(answer, c.answer) << c.script;
    EXPECT_EQ(kit::record::pendingPlayback(), 0) << c.script;
    EXPECT_EQ(logLines("box Abort Run?").size(), c.asked ? 1u : 0u) << c.script;
  }
}

}  // namespace

namespace {

TEST_F(BoxesTest, WithoutRootWindowBoxesDoNotWait) {
  kit::record::setRootHidden(true);
  common::ERRORBOX("batch failure");
  // With no root window each choice box returns its default unasked, and the error box is only
  // logged as a text line.
  EXPECT_EQ(common::YESNO(7, "Go on?"), 7);
  EXPECT_EQ(common::YESNOCANCEL(2, "Go on?"), 2);
  EXPECT_EQ(common::OKCANCEL(1, "Go on?"), 1);
  EXPECT_TRUE(logLines("dialog show").empty());
  EXPECT_EQ(logLines("box Braxenhold Error | batch failure").size(), 1u);
  // Restores the root window for the tests that follow.
  kit::record::setRootHidden(false);
}

}  // namespace
