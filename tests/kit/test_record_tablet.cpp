// The tablet queue under playback: a `tablet` line waits for the program to take its packet, so
// keys, pushes and tablet points arrive in script order; a packet left untaken is dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kit/dialog.h"
#include "kit/events.h"
#include "kit/graphics.h"
#include "kit/record.h"
#include "kit/resources.h"
#include "kit/tablet.h"
#include "kit/window.h"

namespace {

class RecordTablet : public ::testing::Test {
 protected:
  void SetUp() override { kit::record::reset(); }
  // One pass of a program's loop that polls the tablet between events: the event or the
  // packets it took, as text.
  static std::string pass() {
    kit::Event e;
    if (kit::nextEvent(e)) return "event " + std::to_string(e.kind) + " " + std::to_string(e.value1);
    kit::TabletInput t[50];
    std::string got;
    for (int i = 0, n = kit::takeTablet(t, 50); i < n; ++i)
      got += "tablet " + std::to_string(t[i].x) + " " + std::to_string(t[i].y) + " " + std::to_string(t[i].status) + ";";
    return got;
  }
};

TEST_F(RecordTablet, PacketsArriveInScriptOrderWithTheEvents) {
  kit::record::playback("key a\ntablet 100 200 1\ntablet 0 65535\nkey b\ntablet 7 8 4294967295\nmenu 40001\n");
  std::vector<std::string> got;
  for (int i = 0; i < 6; ++i) got.push_back(pass());
  EXPECT_EQ(got, (std::vector<std::string>{"event 1 97", "tablet 100 200 1;", "tablet 0 65535 0;", "event 1 98",
                                           "tablet 7 8 4294967295;", "event 2 40001"}));
  EXPECT_TRUE(kit::record::log().empty());
  EXPECT_THROW(pass(), kit::record::PlaybackEnded);
}

TEST_F(RecordTablet, PacketWaitsWhileTheProgramDrawsAndIsDroppedWhenItGoesIdle) {
  kit::record::playback("tablet 5 6 1\nkey c\ntablet 9 9\nkey d\n");
  kit::Event e;
  // Drawing between polls: the program is busy and will read the tablet later.
  EXPECT_FALSE(kit::nextEvent(e));
  kit::setUserUnits(0, 1, 0, 1);
  kit::line(0, 0, 1, 1);
  EXPECT_FALSE(kit::nextEvent(e));
  kit::line(0, 1, 1, 0);
  EXPECT_FALSE(kit::nextEvent(e));
  // Two polls with nothing drawn and the packet still there: it is dropped, the script goes on.
  ASSERT_TRUE(kit::nextEvent(e));
  EXPECT_EQ(e.value1, 'c');
  EXPECT_EQ(kit::record::takeLog(), std::vector<std::string>{"tablet unread 5 6"});
  // A program waiting for an event reads no tablet either.
  kit::waitEvent(e);
  EXPECT_EQ(e.value1, 'd');
  EXPECT_EQ(kit::record::takeLog(), std::vector<std::string>{"tablet unread 9 9"});
}

TEST_F(RecordTablet, TimedWaitReturnsForThePollAndDropsAnUntakenPacketOnTheNext) {
  kit::record::playback("tablet 3 4 1\nkey y\ntablet 5 6\nkey z\n");
  kit::Event e;
  EXPECT_FALSE(kit::waitEvent(e, 20));
  kit::TabletInput t[2];
  ASSERT_EQ(kit::takeTablet(t, 2), 1);
  EXPECT_EQ(t[0].x, 3);
  ASSERT_TRUE(kit::waitEvent(e, 20));
  EXPECT_EQ(e.value1, 'y');
  // The program waits again without polling: the second packet is not read.
  EXPECT_FALSE(kit::waitEvent(e, 20));
  ASSERT_TRUE(kit::waitEvent(e, 20));
  EXPECT_EQ(e.value1, 'z');
  EXPECT_EQ(kit::record::log(), std::vector<std::string>{"tablet unread 5 6"});
}

TEST_F(RecordTablet, ModalDialogDropsThePacket) {
  ASSERT_TRUE(kit::addResources("dialog 7 \"T\"\n button 1 \"OK\"\nend\n", "test"));
  kit::record::playback("tablet 1 2 16\npush 7 1\n");
  kit::loadDialog(7);
  kit::showDialog(kit::ShowModal);
  EXPECT_EQ(kit::dialogInfo(kit::InfoExitButton), 1);
  std::vector<std::string> log = kit::record::log();
  EXPECT_NE(std::find(log.begin(), log.end(), "tablet unread 1 2"), log.end());
}

TEST_F(RecordTablet, LinesOutOfRangeAreSkipped) {
  testing::internal::CaptureStderr();
  kit::record::playback("tablet 65536 1\ntablet -1 2\ntablet 1\ntablet a b\ntablet 1 2 -3\ntablet 1 2 3 4\nkey x\n");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(kit::record::pendingPlayback(), 1);
  EXPECT_NE(err.find("out of range"), std::string::npos) << err;
  EXPECT_EQ(pass(), "event 1 120");
}

}  // namespace
