// The driver layer over a source that counts its calls and hands out scripted packets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "digitizer/driver.h"
#include "kit/events.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "kit/record.h"
#include "kit/resources.h"
#include "kit/window.h"

namespace {

using digitizer::TabletPacket;

// Scripted source. Every call is counted, open and start return the error fields the test sets,
// and close and drain only count. A test can therefore see which calls the driver made and how
// often.
struct CountingSource : digitizer::TabletSource {
  bool opens = true;
  int openError = 0, startError = 0, readError = 0;
  int openCalls = 0, startCalls = 0, readCalls = 0, closeCalls = 0;
  std::vector<int> capacities;
  std::deque<TabletPacket> waiting;

  bool open(int& error) override {
    ++openCalls;
    error = openError;
    return opens;
  }
  int start() override {
    ++startCalls;
    return startError;
  }
  // Copies waiting packets oldest first until capacity is reached or none are left, and records
  // each capacity asked for. With 60 waiting and capacity 50, count is 50 and 10 stay waiting. The
  // set error code comes back even when packets were copied.
  int read(TabletPacket* queue, int capacity, int& count) override {
    ++readCalls;
    capacities.push_back(capacity);
    count = 0;
    while (count < capacity && !waiting.empty()) {
      queue[count++] = waiting.front();
      waiting.pop_front();
    }
    return readError;
  }
  std::string errorText(int code) override { return "fake error " + std::to_string(code); }
  void close() override { ++closeCalls; }
  // drains() reports this flag, and drain() only counts. A source that answers false is never
  // drained, as the last drain test checks.
  bool draining = false;
  int drainCalls = 0;
  bool drains() const override { return draining; }
  void drain() override { ++drainCalls; }
};

// The Load hook's lambda captures nothing, so it reaches the current test's fake through this
// pointer, which SetUp sets anew for each test.
CountingSource* gFake = nullptr;
// Every line the driver passes to the Report hook, in order. It is cleared in SetUp, so a test
// sees only its own reports.
std::vector<std::string> gReported;

class Driver : public ::testing::Test {
 protected:
  // Clears the driver's state and installs both hooks before each test, so no open source or error
  // already reported carries over from an earlier test.
  void SetUp() override {
    digitizer::gTabletDriver = {};
    gFake = &fake;
    gReported.clear();
    digitizer::gTabletHooks.Load = [] { return static_cast<digitizer::TabletSource*>(gFake); };
    digitizer::gTabletHooks.Report = [](std::string_view line) { gReported.emplace_back(line); };
  }
  // Clears hooks and driver state so that nothing installed here, such as a hook pointing at this
  // fixture's fake, outlives the test.
  void TearDown() override {
    digitizer::gTabletHooks = {};
    digitizer::gTabletDriver = {};
  }
  struct Point {
    int x, y, button;
  };
  // The point starts at zero, so a field the driver leaves unwritten reads as 0.
  static Point read() {
    Point p{};
    digitizer::TabletDriverRead(p.x, p.y, p.button);
    return p;
  }
  // Status is set to 99 before each open, so a test can tell an open that leaves status alone from
  // one that writes 0.
  int open() {
    status = 99;
    return digitizer::TabletDriverOpen(status);
  }
  CountingSource fake;
  int status = 99;
};

// Three reads with nothing waiting each give (0, 0, -1) and each asks the source again. The fourth
// finds status 0x001, button 1. Every refill asks for 50 packets, so the four reads leave four
// capacities of 50.
TEST_F(Driver, EmptyRefillGivesNoPointAndTheNextReadAsksAgain) {
  ASSERT_EQ(open(), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(fake.startCalls, 1);
  for (int i = 1; i <= 3; ++i) {
    Point p = read();
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.button, -1);
    EXPECT_EQ(fake.readCalls, i);
  }
  fake.waiting.push_back({0x001, 10, 20});
  Point p = read();
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 20);
  EXPECT_EQ(p.button, 1);
  EXPECT_EQ(fake.capacities, std::vector<int>(4, 50));
}

// With 60 waiting, the first read pulls 50 and the source keeps 10. Reads 2 to 50 come from the
// driver's own queue, and read 51 finds that queue empty and refills, getting x = 50.
TEST_F(Driver, FullRefillIsHandedOutOldestFirstBeforeTheSourceIsAskedAgain) {
  for (int i = 0; i < 60; ++i) fake.waiting.push_back({0, static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(1000 + i)});
  open();
  Point first = read();
  EXPECT_EQ(fake.readCalls, 1);
  EXPECT_EQ(first.x, 0);
  EXPECT_EQ(first.y, 1000);
  EXPECT_EQ(first.button, 0);
  for (int i = 1; i < 50; ++i) {
    Point p = read();
    EXPECT_EQ(p.x, i);
    EXPECT_EQ(p.y, 1000 + i);
  }
  EXPECT_EQ(fake.readCalls, 1) << "49 reads after a refill of 50 use the local queue";
  Point p51 = read();
  EXPECT_EQ(fake.readCalls, 2);
  EXPECT_EQ(p51.x, 50);
}

TEST_F(Driver, ButtonsAndCountsOfPackets) {
  struct Case {
    std::uint32_t status;
    std::uint16_t x, y;
    int button;
  };
  // Worked decodes: 0x0801 keeps 0x001, button 1. 0xFFFFF445 keeps 0x445, button 15, with x and y
  // of 0xFFFF read back as 65535, not -1. 0x0002 matches no table entry and gives 0.
  const Case cases[] = {
      {0x0801, 1, 2, 1},  // only the bits 0x4FF count
      {0x0400, 3, 4, 0},  // 0x400 alone is no button
      {0x0450, 5, 6, 16},
      {0x0002, 7, 8, 0},
      {0xFFFFF445, 0xFFFF, 0xFFFF, 15},  // counts are unsigned
      {0x0000, 0, 65535, 0},
  };
  for (const Case& c : cases) fake.waiting.push_back({c.status, c.x, c.y});
  open();
  for (const Case& c : cases) {
    Point p = read();
    EXPECT_EQ(p.button, c.button) << std::hex << c.status;
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
  }
  // Every button's status word decodes back to the button; the puck's table in full.
  const std::uint32_t words[16] = {0x001, 0x004, 0x010, 0x040, 0x401, 0x404, 0x405, 0x410,
                                   0x411, 0x414, 0x415, 0x440, 0x441, 0x444, 0x445, 0x450};
  // StatusOfButton and ButtonOfStatus undo each other for buttons 1 to 16. A button outside that
  // range has status 0.
  for (int b = 1; b <= 16; ++b) {
    EXPECT_EQ(digitizer::StatusOfButton(b), words[b - 1]);
    EXPECT_EQ(digitizer::ButtonOfStatus(words[b - 1]), b);
  }
  EXPECT_EQ(digitizer::StatusOfButton(0), 0u);
  EXPECT_EQ(digitizer::StatusOfButton(17), 0u);
}

// When Load finds no source, open returns 0 and leaves the status alone. Reads then give button -1
// without the fake being asked, even with a packet waiting in it.
TEST_F(Driver, NoSourceMeansNoOpenAndNoCall) {
  digitizer::gTabletHooks.Load = [] { return static_cast<digitizer::TabletSource*>(nullptr); };
  EXPECT_EQ(open(), 0);
  EXPECT_EQ(status, 99) << "the status is left as it was";
  fake.waiting.push_back({1, 1, 1});
  EXPECT_EQ(read().button, -1);
  digitizer::TabletDriverClose();
  EXPECT_EQ(fake.openCalls + fake.readCalls + fake.closeCalls, 0);
}

// An open that fails returns the source's error, sets status 3 and skips start, leaving the driver
// closed. Reads give -1 and close never reaches the source. The failure is reported once as "
// Tablet error N: text".
TEST_F(Driver, SourceThatWillNotOpenGivesStatus3AndIsNeverRead) {
  fake.opens = false;
  fake.openError = 1;
  EXPECT_EQ(open(), 1);
  EXPECT_EQ(status, 3);
  EXPECT_EQ(fake.startCalls, 0);
  fake.waiting.push_back({1, 1, 1});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(read().button, -1);
  digitizer::TabletDriverClose();
  EXPECT_EQ(fake.readCalls, 0);
  EXPECT_EQ(fake.closeCalls, 0);
  EXPECT_EQ(gReported, std::vector<std::string>{" Tablet error 1: fake error 1"});
}

TEST_F(Driver, ErrorsAreReportedOnceUntilACallSucceeds) {
  fake.startError = 0x10007;  // only the low 16 bits are the code
  // Open returns 7 while status stays 0. The start error is reported, yet the source is still read
  // afterwards.
  EXPECT_EQ(open(), 7);
  EXPECT_EQ(status, 0);
  fake.readError = 4;
  // Five failing reads give one report. One good read clears it, so the next failure is reported
  // again, three lines in all.
  for (int i = 0; i < 5; ++i) read();
  fake.readError = 0;
  read();
  fake.readError = 4;
  read();
  EXPECT_EQ(gReported, (std::vector<std::string>{" Tablet error 7: fake error 7", " Tablet error 4: fake error 4",
                                                 " Tablet error 4: fake error 4"}));
}

TEST_F(Driver, CloseStopsReadsAndAFailedLoadKeepsTheEarlierSource) {
  open();
  digitizer::TabletDriverClose();
  EXPECT_EQ(fake.closeCalls, 1);
  fake.waiting.push_back({1, 5, 5});
  // After close, reads give -1 without asking the source, even with a packet waiting.
  EXPECT_EQ(read().button, -1);
  EXPECT_EQ(fake.readCalls, 0);
  // A second open whose load finds nothing reopens the source found before.
  digitizer::gTabletHooks.Load = [] { return static_cast<digitizer::TabletSource*>(nullptr); };
  // The fake is opened a second time, and the packet pushed while the driver was closed is read
  // now.
  open();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(fake.openCalls, 2);
  EXPECT_EQ(read().x, 5);
}

TEST_F(Driver, NamedDeviceThatIsNoTabletDoesNotOpen) {
  // The evdev source behind the default load: a missing node and a node that is no input device.
  digitizer::gTabletHooks.Load = nullptr;
  struct Case {
    const char* device;
    const char* text;
  };
  for (const Case& c : {Case{"/nonexistent/event7", "cannot open tablet device /nonexistent/event7"},
                        Case{"/dev/null", "tablet device /dev/null reports no absolute X and Y position"}}) {
    SCOPED_TRACE(c.device);
    gReported.clear();
    // Each case starts from a cleared driver and report list, so the single report checked belongs
    // to this device.
    digitizer::gTabletDriver = {};
    setenv("VT_TABLET_DEVICE", c.device, 1);
    open();
    EXPECT_EQ(status, 3);
    EXPECT_EQ(read().button, -1);
    ASSERT_EQ(gReported.size(), 1u);
    EXPECT_NE(gReported[0].find(c.text), std::string::npos) << gReported[0];
  }
  // Unset so that later tests using the default load see no device named.
  unsetenv("VT_TABLET_DEVICE");
}

// A device left unread while the program draws or a box waits overflows: the source is drained
// wherever the program takes events, modal loops included, and only while it is open.
TEST_F(Driver, ADrainingSourceIsDrainedAtEveryTakingOfEvents) {
  kit::record::reset();
  // Dialog 7 with one button is the one the modal-dialog case loads and shows.
  kit::addResources("dialog 7 \"T\"\n button 1 \"OK\"\nend\n");
  // The events that the takings below find, in order.
  kit::record::playback("key a\nkey b\npush 7 1\nkey c\nkey d\n");
  fake.draining = true;
  open();
  struct Case {
    const char* name;
    void (*take)();
  };
  const Case cases[] = {
      {"next event", [] {
         kit::Event e;
         kit::nextEvent(e);
       }},
      {"timed wait", [] {
         kit::Event e;
         kit::waitEvent(e, 1);
       }},
      {"message box", [] { kit::messageBox(kit::BoxOk, kit::IconInformation, "text", "title", 1); }},
      {"modal dialog", [] {
         kit::loadDialog(7);
         kit::showDialog(kit::ShowModal);
         kit::unloadDialog(7);
       }},
      {"pause", [] { kit::pause(2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each taking must drain at least once, so the check is a rise in the count rather than an
    // exact number.
    const int before = fake.drainCalls;
    c.take();
    EXPECT_GT(fake.drainCalls, before);
  }
  EXPECT_EQ(fake.readCalls, 0) << "draining hands out nothing";
  digitizer::TabletDriverClose();
  // After close, taking an event leaves the drain count unchanged.
  const int closed = fake.drainCalls;
  cases[0].take();
  EXPECT_EQ(fake.drainCalls, closed);
  // A source that keeps nothing itself is never drained.
  fake.draining = false;
  // Reopened with draining off, the same taking drains nothing.
  open();
  cases[0].take();
  EXPECT_EQ(fake.drainCalls, closed);
}

TEST_F(Driver, WithNoDeviceNamedTheKitsTabletQueueIsRead) {
  digitizer::gTabletHooks.Load = nullptr;
  unsetenv("VT_TABLET_DEVICE");
  kit::record::reset();
  // With no hook and no device named, tablet events from the kit's queue feed the driver. Status
  // 2049 is 0x801, button 1, and 1104 is 0x450, button 16.
  kit::record::playback("tablet 10 20 2049\ntablet 65535 0 1104\nkey a\n");
  open();
  EXPECT_EQ(status, 0);
  kit::Event e;
  Point got[2];
  for (Point& p : got) {
    // nextEvent returns false each time it takes a tablet event, which goes to the driver rather
    // than the caller. The read that follows hands it out.
    EXPECT_FALSE(kit::nextEvent(e));
    p = read();
  }
  EXPECT_EQ(got[0].x, 10);
  EXPECT_EQ(got[0].y, 20);
  EXPECT_EQ(got[0].button, 1);
  EXPECT_EQ(got[1].x, 65535);
  EXPECT_EQ(got[1].button, 16);
  // Both tablet packets are taken, so the next read finds none and gives -1, and the key then
  // comes through nextEvent.
  EXPECT_EQ(read().button, -1);
  ASSERT_TRUE(kit::nextEvent(e));
  EXPECT_EQ(e.value1, 'a');
  EXPECT_TRUE(kit::record::log().empty());
  EXPECT_TRUE(gReported.empty());
}

}  // namespace
