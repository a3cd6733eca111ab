// Waiting for events with a time limit, the log line of a floating menu, and whose close request an
// event is, on the recording kit.
#include <gtest/gtest.h>

#include "kit/events.h"
#include "kit/record.h"
#include "kit/resources.h"
#include "kit/window.h"
#include "testfiles.h"

namespace {

TEST(RecordTimedWait, GivesTheNextEventOrNothingAfterTheTimeLimit) {
  kit::record::reset();
  kit::Event e;
  // A waiting program counts as idle: the line after `idle` arrives at once, even with no time
  // to wait at all.
  kit::record::playback("idle\nkey a\n");
  ASSERT_TRUE(kit::waitEvent(e, 0));
  EXPECT_EQ(e.kind, kit::KeyPress);
  EXPECT_EQ(e.value1, 'a');

  // A `wait` is waited out in steps of the limit: calls come back empty until it is over (how
  // many depends on the machine's load, so only their result is checked).
  kit::record::playback("wait 60\nkey b\n");
  int empty = 0;
  e.kind = kit::KeyPress;
  while (!kit::waitEvent(e, 10)) {
    EXPECT_EQ(e.kind, kit::NoEvent);
    ASSERT_LT(++empty, 1000);
  }
  EXPECT_EQ(e.value1, 'b');

  EXPECT_THROW(kit::waitEvent(e, 5), kit::record::PlaybackEnded);
}

TEST(RecordPopup, FloatingMenuIsLoggedWhenItOpens) {
  kit::record::reset();
  kit::addResources("menu 39002\n  item 40200 \"AreaName1\"\nend\n");
  kit::popupMenu(39002, 10, 20);
  kit::popupMenu(39999, 10, 20);  // no such menu: nothing opens
  EXPECT_EQ(kit::record::log(), std::vector<std::string>{"popup 39002"});
}

// A close request names the window it came from: `closechild` the newest viewer still open (none
// open: nothing), `close` the root window. Only the program closes a viewer, once.
TEST(RecordViewers, CloseRequestNamesTheWindowItCameFrom) {
  kit::record::reset();
  vt_test::CaseFolder folder("record_viewers");
  vt_test::writeFile("VKGRADE.PRN", "report\n");
  const int first = kit::openTextViewer("VKGRADE.PRN", "Reserve");
  const int second = kit::openTextViewer("VKGRADE.PRN", "Again");
  ASSERT_GT(first, 0);
  ASSERT_GT(second, first);
  kit::record::playback("closechild\nclosechild\nclose\nclosechild\nkey a\n");
  kit::Event e;
  kit::waitEvent(e);
  EXPECT_EQ(e.kind, kit::CloseRequest);
  EXPECT_EQ(e.window, second);
  kit::closeChildWindow(second);
  kit::closeChildWindow(second);  // closed already: no second log line
  kit::waitEvent(e);
  EXPECT_EQ(e.kind, kit::CloseRequest);
  EXPECT_EQ(e.window, first);
  kit::closeChildWindow(first);
  kit::waitEvent(e);
  EXPECT_EQ(e.kind, kit::CloseRequest);
  EXPECT_EQ(e.window, 0);
  kit::waitEvent(e);  // no viewer open: the `closechild` gives nothing
  EXPECT_EQ(e.kind, kit::KeyPress);
  EXPECT_EQ(e.window, 0);
  const std::string a = std::to_string(first), b = std::to_string(second);
  EXPECT_EQ(kit::record::log(), (std::vector<std::string>{"viewer open " + a + " | Reserve", "viewer open " + b + " | Again",
                                                          "viewer close " + b, "viewer close " + a}));
}

}  // namespace
