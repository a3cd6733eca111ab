// The evdev translator on recorded runs of input events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "digitizer/evdev.h"

namespace {

using digitizer::EvdevAxis;
using digitizer::EvdevTranslator;
using digitizer::TabletPacket;

// One recorded input event, kept as plain ints so the case tables can be written with the short
// helpers below.
struct Ev {
  int type, code, value;
};
// The parts of a packet the tests compare. The defaulted == lets whole expected lists be compared
// at once.
struct Out {
  std::uint32_t status;
  int x, y;
  bool operator==(const Out&) const = default;
};
// Prints status in hex so a failed comparison shows the word as it is written in the tables.
std::ostream& operator<<(std::ostream& os, const Out& o) {
  return os << "{0x" << std::hex << o.status << std::dec << ", " << o.x << ", " << o.y << "}";
}

// Short names for the recorded runs.
constexpr Ev X(int v) { return {EV_ABS, ABS_X, v}; }
constexpr Ev Y(int v) { return {EV_ABS, ABS_Y, v}; }
constexpr Ev Key(int code, int v) { return {EV_KEY, code, v}; }
constexpr Ev Syn{EV_SYN, SYN_REPORT, 0};
constexpr Ev Dropped{EV_SYN, SYN_DROPPED, 0};

// Feeds every event first, then takes packets 50 at a time until take returns 0. Packets from
// every report come back in the order they were queued.
std::vector<Out> run(EvdevTranslator& t, const std::vector<Ev>& events) {
  for (const Ev& e : events) {
    input_event ie{};
    ie.type = static_cast<std::uint16_t>(e.type);
    ie.code = static_cast<std::uint16_t>(e.code);
    ie.value = e.value;
    t.feed(ie);
  }
  std::vector<Out> out;
  TabletPacket buf[50];
  for (int n; (n = t.take(buf, 50)) > 0;)
    for (int i = 0; i < n; ++i) out.push_back({buf[i].Status, buf[i].X, buf[i].Y});
  return out;
}

// Puck keys in rising code order. BTN_TOOL_MOUSE is a tool code and becomes no button, so the four
// buttons get 0x001, 0x004, 0x010 and 0x040.
const std::vector<int> kPuck = {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_SIDE, BTN_TOOL_MOUSE};

TEST(EvdevTranslator, RecordedRuns) {
  struct Case {
    const char* name;
    EvdevAxis x, y;
    std::vector<int> keys;
    std::vector<Ev> events;
    std::vector<Out> packets;
  };
  // x counts up from the minimum and y down from the maximum. X 300 gives 300 - 100 = 200, Y 2100
  // gives 10100 - 2100 = 8000, and the start 5000 gives (4900, 5100).
  const EvdevAxis small{100, 10100, 5000};  // 10,000 counts wide, starts at its middle
  const Case cases[] = {
      {"press gives one point at the report's position, y up from the axis end",
       small, small, kPuck,
       {X(300), Y(2100), Key(BTN_LEFT, 1), Syn},
       {{0x001, 200, 8000}}},
      {"holding, repeating and releasing give nothing more",
       small, small, kPuck,
       {Key(BTN_RIGHT, 1), Syn, Key(BTN_RIGHT, 2), Syn, Key(BTN_RIGHT, 2), Syn, Key(BTN_RIGHT, 0), Syn},
       {{0x004, 4900, 5100}}},
      {"movement collapses to the latest position",
       small, small, kPuck,
       {X(200), Syn, X(300), Y(400), Syn, X(1100), Syn},
       {{0, 1000, 9700}}},
      {"movement around a press keeps its order",
       small, small, kPuck,
       {X(200), Syn, X(300), Syn, Key(BTN_MIDDLE, 1), Syn, Y(10100), Syn, X(400), Syn},
       {{0, 200, 5100}, {0x010, 200, 5100}, {0, 300, 0}}},
      {"a report that moves nothing gives no movement",
       small, small, kPuck,
       {X(5000), Syn, {EV_MSC, MSC_SERIAL, 7}, Syn, Key(BTN_TOOL_MOUSE, 1), Syn},
       {}},
      {"two presses in one report, at one position",
       small, small, kPuck,
       {X(100), Y(100), Key(BTN_SIDE, 1), Key(BTN_LEFT, 1), Syn},
       {{0x040, 0, 10000}, {0x001, 0, 10000}}},
      {"values outside the axis range are held at its ends",
       small, small, kPuck,
       {X(50), Y(20000), Key(BTN_LEFT, 1), Syn},
       {{0x001, 0, 0}}},
      {"an axis wider than 65535 counts is scaled into 0..65535",
       EvdevAxis{0, 131070, 0}, EvdevAxis{-65535, 65535, 0}, kPuck,
       {X(131070), Y(-65535), Key(BTN_LEFT, 1), Syn, Key(BTN_LEFT, 0), Syn, X(65535), Y(0), Key(BTN_LEFT, 1), Syn},
       {{0x001, 65535, 65535}, {0x001, 32768, 32767}}},
      {"a negative minimum is taken off",
       EvdevAxis{-1000, 1000, 0}, EvdevAxis{-1000, 1000, 0}, kPuck,
       {X(-1000), Y(-400), Key(BTN_LEFT, 1), Syn},
       {{0x001, 0, 1400}}},
      {"buttons in rising key-code order, tool codes left out",
       small, small, {BTN_STYLUS, BTN_TOOL_PEN, BTN_LEFT, BTN_0, BTN_TOUCH},
       {Key(BTN_STYLUS, 1), Syn, Key(BTN_0, 1), Syn, Key(BTN_TOUCH, 1), Syn, Key(BTN_LEFT, 1), Syn,
        Key(BTN_TOOL_PEN, 1), Syn, Key(KEY_A, 1), Syn},
       {{0x040, 4900, 5100}, {0x001, 4900, 5100}, {0x010, 4900, 5100}, {0x004, 4900, 5100}}},
      {"events of a report the kernel dropped are skipped up to the next report",
       small, small, kPuck,
       {X(600), Key(BTN_LEFT, 1), Dropped, X(700), Key(BTN_RIGHT, 1), Syn, Key(BTN_MIDDLE, 1), Syn},
       {{0x010, 500, 5100}}},
  };
  // In the wide case, X 131070 on 0..131070 scales to 65535, and Y -65535 lies 131070 below the
  // top of -65535..65535, also 65535. With a negative minimum, X -1000 gives 0 and Y -400 gives
  // 1000 + 400 = 1400.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh translator per case, so no position or held button carries over. In the dropped case
    // only the middle press after the report counts, at 600 - 100 = 500, while both presses around
    // the drop are skipped.
    EvdevTranslator t(c.x, c.y, c.keys);
    EXPECT_EQ(run(t, c.events), c.packets);
  }
}

// Eighteen keys are offered, but only the first sixteen become buttons 1 to 16, each press giving
// that button's status word. The seventeenth key has button 0, and its press gives no packet.
TEST(EvdevTranslator, SixteenButtonsAtMostWithTheTablesStatusWords) {
  std::vector<int> keys;
  for (int i = 0; i < 18; ++i) keys.push_back(BTN_TRIGGER + i);  // 0x120..0x131
  EvdevTranslator t({0, 100, 0}, {0, 100, 0}, keys);
  std::vector<Ev> events;
  for (int i = 0; i < 18; ++i) {
    events.push_back(Key(BTN_TRIGGER + i, 1));
    events.push_back(Syn);
  }
  std::vector<Out> got = run(t, events);
  ASSERT_EQ(got.size(), 16u);
  for (int b = 1; b <= 16; ++b) {
    EXPECT_EQ(got[b - 1].status, digitizer::StatusOfButton(b));
    EXPECT_EQ(digitizer::ButtonOfStatus(got[b - 1].status), b);
  }
  EXPECT_EQ(t.buttonOf(BTN_TRIGGER + 16), 0);
}

TEST(EvdevTranslator, FiftyPacketsWaitAndPressesKeepTheirOrder) {
  // Seventy press-and-release rounds at x 0 to 69. The queue stops at 50 packets and the 20 later
  // presses are counted lost. takeLost hands the count out once and resets it.
  EvdevTranslator t({0, 1000, 0}, {0, 1000, 0}, kPuck);
  std::vector<Ev> events;
  for (int i = 0; i < 70; ++i) {
    events.insert(events.end(), {X(i), Key(BTN_LEFT, 1), Syn, Key(BTN_LEFT, 0), Syn});
    if (i == 60) events.insert(events.end(), {Y(900), Syn});  // a move finds the queue full
  }
  // Fed directly rather than through run, so the full queue is not taken before the checks.
  for (const Ev& e : events) t.feed(input_event{{}, std::uint16_t(e.type), std::uint16_t(e.code), e.value});
  EXPECT_EQ(t.pending(), 50u);
  EXPECT_EQ(t.takeLost(), 20) << "the presses after the first fifty";
  EXPECT_EQ(t.takeLost(), 0);
  TabletPacket buf[50];
  // Taking 30 leaves presses 30 to 49 waiting, at y = 1000 - 0 = 1000.
  ASSERT_EQ(t.take(buf, 30), 30);
  EXPECT_EQ(buf[0].X, 0);
  EXPECT_EQ(buf[29].X, 29);
  // A move waits behind the presses; a press that finds the queue full takes its place.
  for (const Ev& e : std::vector<Ev>{X(500), Syn})
    t.feed(input_event{{}, std::uint16_t(e.type), std::uint16_t(e.code), e.value});
  // X 500 and X 600 collapse into one move at x 600 behind the 20 presses, with y = 1000 - 900 =
  // 100 from the Y fed at round 60. The right press follows the move.
  std::vector<Out> rest = run(t, {X(600), Syn, Key(BTN_RIGHT, 1), Syn});
  ASSERT_EQ(rest.size(), 22u);
  EXPECT_EQ(rest[0], (Out{0x001, 30, 1000}));
  EXPECT_EQ(rest[19], (Out{0x001, 49, 1000}));
  EXPECT_EQ(rest[20], (Out{0, 600, 100}));
  EXPECT_EQ(rest[21], (Out{0x004, 600, 100}));
}

// The device as the translator reads it again after a drop: what the test sets, and how often
// it was asked.
struct FakeDevice {
  // The state the translator reads after a drop. reads counts every call to the reader.
  digitizer::EvdevState now;
  int reads = 0;
  // The reader always succeeds and copies the set state. It captures this, so the device must
  // outlive the translator that holds the reader.
  digitizer::EvdevStateReader reader() {
    return [this](digitizer::EvdevState& st) {
      ++reads;
      st = now;
      return true;
    };
  }
};

// A pen-and-lens tablet as recorded with evtest (0..65535 counts both ways): the kernel's
// buffer overflowed while the lens moved 4,000 counts; the events up to the next report are
// lost, and the position and buttons are read from the device again.
TEST(EvdevTranslator, AfterDroppedEventsTheDeviceIsReadAgain) {
  // Start 30000 gives (30000, 65535 - 30000 = 35535) before any movement.
  const EvdevAxis full{0, 65535, 30000};
  const std::vector<int> lens = {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_SIDE, BTN_EXTRA, BTN_TOOL_PEN, BTN_TOOL_MOUSE,
                                 BTN_TOUCH, BTN_STYLUS, BTN_STYLUS2};
  const Ev scan{EV_MSC, MSC_SCAN, 0x90001};
  struct Case {
    const char* name;
    std::vector<int> held;  // the keys the device reports held after the drop
    std::vector<Ev> events;
    std::vector<Out> packets;
  };
  // Moves to 20000 and 21000, then a drop in the middle of the third report. X 23000 and Y 42535
  // are skipped up to its report, where the device is read again.
  const std::vector<Ev> before = {Key(BTN_TOOL_MOUSE, 1), X(20000), Y(45535), Syn, X(21000), Y(44535), Syn,
                                  X(22000), Dropped, X(23000), Y(42535), Syn};
  auto with = [&](std::vector<Ev> after) {
    std::vector<Ev> all = before;
    all.insert(all.end(), after.begin(), after.end());
    return all;
  };
  // The device says (26000, 40535) after the drop, so later packets land at (26000, 65535 - 40535
  // = 25000). In the cases with a button held, the first packet is the move up to the drop, at
  // (21000, 65535 - 44535 = 21000).
  const Case cases[] = {
      {"the next press lands where the device is after the drop, not where the puck was", {},
       with({scan, Key(BTN_LEFT, 1), Syn, scan, Key(BTN_LEFT, 0), Syn}),
       {{0, 26000, 25000}, {0x001, 26000, 25000}}},
      {"a button pressed during the drop and still held is a press at the new position", {BTN_RIGHT},
       with({Key(BTN_RIGHT, 0), Syn, Key(BTN_RIGHT, 1), Syn}),
       {{0, 21000, 21000}, {0x004, 26000, 25000}, {0x004, 26000, 25000}}},
      {"a press still queued behind the report after the drop counts once; the next one counts", {BTN_LEFT},
       with({Key(BTN_LEFT, 1), Syn, Key(BTN_LEFT, 0), Syn, Key(BTN_LEFT, 1), Syn}),
       {{0, 21000, 21000}, {0x001, 26000, 25000}, {0x001, 26000, 25000}}},
      {"a button held across the drop is no new press", {BTN_MIDDLE},
       {Key(BTN_MIDDLE, 1), Syn, Dropped, X(1), Syn, Key(BTN_MIDDLE, 0), Syn},
       {{0x010, 30000, 35535}, {0, 26000, 25000}}},
      {"a press lost in the drop is lost; the next one counts", {},
       {Key(BTN_SIDE, 1), Syn, Dropped, Key(BTN_SIDE, 0), Syn, Key(BTN_SIDE, 1), Syn},
       {{0x040, 30000, 35535}, {0, 26000, 25000}, {0x040, 26000, 25000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh device and translator per case, so the read count below belongs to this case alone.
    FakeDevice device;
    device.now = {26000, 40535, c.held};
    EvdevTranslator t(full, full, lens, device.reader());
    EXPECT_EQ(run(t, c.events), c.packets);
    EXPECT_EQ(device.reads, 1) << "read once, at the report after the drop";
  }
}

}  // namespace
