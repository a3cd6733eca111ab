#include "digitizer/driver.h"

#include <cstdio>

#include "digitizer/evdev.h"
#include "digitizer/kitsource.h"
#include "editor/audit.h"
#include "kit/events.h"
#include "runtime/paths.h"

namespace digitizer {

namespace {

// The puck's button codes (status AND 0x4FF) for buttons 1 to 16.
constexpr std::uint32_t kButtonCodes[16] = {0x001, 0x004, 0x010, 0x040, 0x401, 0x404, 0x405, 0x410,
                                            0x411, 0x414, 0x415, 0x440, 0x441, 0x444, 0x445, 0x450};

void report(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  if (gTabletHooks.Report) gTabletHooks.Report(line);
  else editor::AuditLine(line);
}

// Takes the error code of a source call; a nonzero code is reported with its text, unless it
// repeats the one reported last (a failing read is polled many times a second).
int checked(int code) {
  code &= 0xFFFF;
  TabletDriverState& d = gTabletDriver;
  if (code == 0) {
    d.LastError = 0;
    return 0;
  }
  if (code != d.LastError && d.Entry) {
    report(" Tablet error " + std::to_string(code) + ": " + d.Entry->errorText(code));
  }
  d.LastError = code;
  return code;
}

}  // namespace

int ButtonOfStatus(std::uint32_t status) {
  const std::uint32_t code = status & 0x4FF;
  for (int i = 0; i < 16; ++i)
    if (kButtonCodes[i] == code) return i + 1;
  return 0;
}

std::uint32_t StatusOfButton(int button) { return button >= 1 && button <= 16 ? kButtonCodes[button - 1] : 0; }

TabletSource* DefaultTabletSource() {
  if (!rt::envVar("VT_TABLET_DEVICE").empty()) return &EvdevTabletSource();
  return &KitTabletSource();
}

int TabletDriverOpen(int& status) {
  TabletDriverState& d = gTabletDriver;
  // A load that finds nothing keeps the source of an earlier open.
  if (TabletSource* s = gTabletHooks.Load ? gTabletHooks.Load() : DefaultTabletSource()) d.Entry = s;
  if (!d.Entry) return 0;
  if (d.Open) TabletDriverClose();
  d.Count = 0;
  d.Next = 0;
  d.LastError = 0;
  d.OpenFailure.clear();
  int error = 0;
  if (!d.Entry->open(error)) {
    status = 3;
    d.OpenFailure = d.Entry->errorText(error & 0xFFFF);
    return checked(error);
  }
  status = 0;
  d.Open = true;
  if (d.Entry->drains()) kit::setInputPoll(TabletDriverDrain);
  return checked(d.Entry->start());
}

bool TabletDriverIsOpen() { return gTabletDriver.Open; }

void TabletDriverDrain() {
  TabletDriverState& d = gTabletDriver;
  if (d.Open) d.Entry->drain();
}

void TabletDriverRead(int& x, int& y, int& button) {
  TabletDriverState& d = gTabletDriver;
  x = 0;
  y = 0;
  button = -1;
  if (!d.Open) return;
  if (d.Next >= d.Count) {
    int n = 0;
    checked(d.Entry->read(d.Queue, kTabletQueueSize, n));
    d.Count = n < 0 ? 0 : n > kTabletQueueSize ? kTabletQueueSize : n;
    d.Next = 0;
  }
  if (d.Count == 0) return;
  const TabletPacket& p = d.Queue[d.Next++];
  x = p.X;
  y = p.Y;
  button = ButtonOfStatus(p.Status);
}

void TabletDriverClose() {
  TabletDriverState& d = gTabletDriver;
  if (d.Open && d.Entry->drains()) kit::setInputPoll(nullptr);
  if (d.Open) d.Entry->close();
  d.Open = false;
  d.Count = 0;
  d.Next = 0;
}

}  // namespace digitizer
