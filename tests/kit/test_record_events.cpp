// Waiting for events with a time limit, and the log line of a floating menu, on the recording kit.
#include <gtest/gtest.h>

#include "kit/events.h"
#include "kit/record.h"
#include "kit/resources.h"
#include "kit/window.h"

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

}  // namespace
