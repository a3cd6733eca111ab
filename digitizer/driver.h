// The tablet driver layer: a source of tablet packets behind three operations (open, read one
// point, close). Reads are buffered 50 packets at a time and never wait.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace digitizer {

// One tablet event: the status word (its bits 0x4FF carry the puck button code) and the position
// in tablet counts.
struct TabletPacket {
  std::uint32_t Status = 0;
  std::uint16_t X = 0;
  std::uint16_t Y = 0;
};
static_assert(sizeof(TabletPacket) == 8);

constexpr int kTabletQueueSize = 50;

// What the driver layer needs of a tablet. Error codes are 16-bit, 0 for success.
class TabletSource {
 public:
  virtual ~TabletSource() = default;
  // Connects to the tablet; false when it cannot (the error code is then in `error`).
  virtual bool open(int& error) = 0;
  // Starts input. Returns an error code.
  virtual int start() = 0;
  // Hands over up to `capacity` waiting packets, oldest first, without waiting; `count` gets how
  // many. Returns an error code.
  virtual int read(TabletPacket* queue, int capacity, int& count) = 0;
  // The text of an error code this source returned.
  virtual std::string errorText(int code) = 0;
  // Disconnects.
  virtual void close() = 0;
  // True for a source whose device buffers events that are lost when they are not read in
  // time; drain() then moves them into the source's own queue without handing any out.
  virtual bool drains() const { return false; }
  virtual void drain() {}
};

// The seam of the layer: which source an open takes, and where error texts go besides standard
// error (unset: the audit file). Load unset: the evdev device named by VT_TABLET_DEVICE, or the
// kit's tablet queue when none is named. A Load that returns nullptr means no source is
// available.
struct TabletHooks {
  TabletSource* (*Load)() = nullptr;
  void (*Report)(std::string_view line) = nullptr;
};
inline TabletHooks gTabletHooks;

// The layer's state; zero at program start.
struct TabletDriverState {
  TabletSource* Entry = nullptr;  // the source found by the last successful load
  bool Open = false;              // the source opened and reads may call it
  TabletPacket Queue[kTabletQueueSize];
  int Count = 0;  // packets delivered by the last refill
  int Next = 0;   // index of the next packet to hand out
  int LastError = 0;  // last error code reported (a repeat is not reported again)
  std::string OpenFailure;  // why the last open failed (the source's text), empty after an open
};
inline TabletDriverState gTabletDriver;

// The button number of a status word: its bits 0x4FF through the puck's code table; 0 for a
// code outside the table.
int ButtonOfStatus(std::uint32_t status);
// The status word of button 1..16 (0 for any other number).
std::uint32_t StatusOfButton(int button);

// Opens the tablet. status: 0 opened, 3 the source would not open (then no read reaches it, and
// gTabletDriver.OpenFailure says why); left as it was when no source is available. Returns the
// error code of the start (or of the failed open); 0 when nothing was opened. A source that
// drains is drained at every taking of events from then on (kit::setInputPoll), so that its
// device does not overflow while the program draws or a modal box waits.
int TabletDriverOpen(int& status);
// True while a source is open.
bool TabletDriverIsOpen();
// Moves what the open source's device holds into the source's queue.
void TabletDriverDrain();
// The next point: x, y in counts 0..65535 and the button 0..16, or x = y = 0 and button -1
// when there is none.
void TabletDriverRead(int& x, int& y, int& button);
void TabletDriverClose();

// The source chosen when no Load is set.
TabletSource* DefaultTabletSource();

}  // namespace digitizer
