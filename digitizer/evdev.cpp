/*
 * Turns a Linux evdev tablet into TabletPackets. EvdevSource opens the node named by
 * VT_TABLET_DEVICE, checks that it has absolute X and Y axes, grabs it, and builds an
 * EvdevTranslator from the axis ranges and the puck-button codes the device reports. drain() reads
 * raw input_events and feeds them to the translator, which gathers ABS and KEY events until each
 * SYN_REPORT and then queues one packet per new press and at most one for movement. read() drains
 * first and then takes the queued packets. After a SYN_DROPPED, the translator rebuilds its state
 * from the device through readState().
 */
#include "digitizer/evdev.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "runtime/paths.h"

namespace digitizer {

// Codes from BTN_MISC to BTN_GEAR_UP count, less the tool and multi-tap codes, which report what
// touches the tablet rather than a press.
bool IsPuckButtonCode(int code) {
  if (code < BTN_MISC || code > BTN_GEAR_UP) return false;
  if (code >= BTN_TOOL_PEN && code <= BTN_TOOL_QUINTTAP) return false;
  if (code >= BTN_TOOL_DOUBLETAP && code <= BTN_TOOL_QUADTAP) return false;
  return true;
}

EvdevTranslator::EvdevTranslator(EvdevAxis x, EvdevAxis y, std::vector<int> keyCodes, EvdevStateReader resync)
    : x_(x), y_(y), resync_(std::move(resync)) {
  // Sorted and deduplicated so button numbers follow code order; only the first 16 puck codes get
  // the numbers 1..16, and the rest are ignored.
  std::sort(keyCodes.begin(), keyCodes.end());
  keyCodes.erase(std::unique(keyCodes.begin(), keyCodes.end()), keyCodes.end());
  for (int c : keyCodes)
    if (IsPuckButtonCode(c) && buttons_.size() < 16) buttons_.push_back(c);
  held_.assign(buttons_.size(), false);
  curX_ = x.Value;
  curY_ = y.Value;
  // Start at the device's position, so a report that does not move it in counts pushes no
  // movement.
  lastX_ = counts(x_, curX_, false);
  lastY_ = counts(y_, curY_, true);
}

int EvdevTranslator::buttonOf(int code) const {
  for (std::size_t i = 0; i < buttons_.size(); ++i)
    if (buttons_[i] == code) return static_cast<int>(i) + 1;
  return 0;
}

// Ranges up to 65535 are only offset from Minimum; larger ones are scaled with rounding. For axis
// 0..131070, value 65535 gives (65535·65535 + 65535) / 131070 = 32768, and 32767 once flipped for
// Y.
std::uint16_t EvdevTranslator::counts(const EvdevAxis& a, int value, bool flip) const {
  const long long range = static_cast<long long>(a.Maximum) - a.Minimum;
  long long c = static_cast<long long>(value) - a.Minimum;
  long long top = range;
  if (range > 65535) {
    c = (c * 65535 + range / 2) / range;
    top = 65535;
  }
  // A Maximum below Minimum gives top 0, so every value maps to 0.
  if (top < 0) top = 0;
  c = std::clamp(c, 0LL, top);
  // Mirrors within 0..top, so the axis Minimum maps to top.
  if (flip) c = top - c;
  return static_cast<std::uint16_t>(c);
}

int EvdevTranslator::takeLost() {
  const int n = lost_;
  lost_ = 0;
  return n;
}

void EvdevTranslator::push(const TabletPacket& p) {
  if (packets_.size() >= kMaxPending) {
    // Presses keep their order: a full queue drops the mark's move before any press, and a new
    // press rather than one that waits.
    if (p.Status == 0) return;
    // A press that meets a press at the end of a full queue is counted in lost_ for read() to
    // report.
    if (packets_.back().Status != 0) {
      ++lost_;
      return;
    }
    // Otherwise the newest packet is a movement, and it gives way to the press.
    packets_.pop_back();
  }
  packets_.push_back(p);
  // Tracks the last pushed packet, press or movement, so later movement is judged against what the
  // queue already holds.
  lastX_ = p.X;
  lastY_ = p.Y;
}

// The state read from the device replaces what the dropped events would have told.
void EvdevTranslator::resync() {
  EvdevState st;
  // Without a reader, or when the device cannot be read, the translator resumes from what it had.
  if (!resync_ || !resync_(st)) return;
  curX_ = st.X;
  curY_ = st.Y;
  moved_ = true;
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    const bool down = std::find(st.KeysDown.begin(), st.KeysDown.end(), buttons_[i]) != st.KeysDown.end();
    // Only buttons that went down since the last known state count as presses; a button released
    // during the gap just clears its flag.
    if (down && !held_[i]) presses_.push_back(static_cast<int>(i) + 1);
    held_[i] = down;
  }
}

void EvdevTranslator::feed(const input_event& e) {
  if (e.type == EV_SYN) {
    if (e.code == SYN_DROPPED) {
      // The events of this report are incomplete; the next full report starts afresh.
      dropping_ = true;
      presses_.clear();
      moved_ = false;
      return;
    }
    if (e.code != SYN_REPORT) return;
    if (dropping_) {
      dropping_ = false;
      resync();
    }
    // Presses and movement of one report share the position as of its end.
    const std::uint16_t x = counts(x_, curX_, false), y = counts(y_, curY_, true);
    for (int b : presses_) push(TabletPacket{StatusOfButton(b), x, y});
    // A report with a press sends no separate movement, because the press carries the position.
    if (presses_.empty() && moved_ && (x != lastX_ || y != lastY_)) {
      // Only the latest movement matters to the cursor mark.
      if (!packets_.empty() && packets_.back().Status == 0) packets_.pop_back();
      push(TabletPacket{0, x, y});
    }
    presses_.clear();
    moved_ = false;
    return;
  }
  // Events of an incomplete report are ignored until its closing SYN_REPORT.
  if (dropping_) return;
  if (e.type == EV_ABS) {
    if (e.code == ABS_X) {
      curX_ = e.value;
      moved_ = true;
    } else if (e.code == ABS_Y) {
      curY_ = e.value;
      moved_ = true;
    }
  } else if (e.type == EV_KEY && (e.value == 0 || e.value == 1)) {
    // 1 is a press; 0 (release) and 2 (auto-repeat of a held key) give no point. A press of a
    // button already held is one the device state read after a drop has counted already.
    if (int b = buttonOf(e.code)) {
      const bool wasHeld = held_[std::size_t(b - 1)];
      held_[std::size_t(b - 1)] = e.value == 1;
      if (e.value == 1 && !wasHeld) presses_.push_back(b);
    }
  }
}

// Hands out the oldest first, up to capacity; the rest wait for the next call.
int EvdevTranslator::take(TabletPacket* out, int capacity) {
  int n = 0;
  while (n < capacity && !packets_.empty()) {
    out[n++] = packets_.front();
    packets_.pop_front();
  }
  return n;
}

namespace {

// Tests bit `bit` of a kernel bit array stored in unsigned longs.
bool testBit(const unsigned long* bits, int bit) {
  constexpr int w = 8 * sizeof(unsigned long);
  return (bits[bit / w] >> (bit % w)) & 1UL;
}

// Why the device node would not open, with what a user can do about it.
std::string openCause(int err) {
  std::string cause = std::strerror(err);
  if (err == ENOENT || err == ENODEV || err == ENXIO)
    cause += " (the tablet's device is listed in /dev/input/by-id; name it in VT_TABLET_DEVICE)";
  else if (err == EACCES || err == EPERM)
    cause += " (the user needs read access: membership of the group input, or a udev rule)";
  return cause;
}

class EvdevSource : public TabletSource {
 public:
  ~EvdevSource() override { close(); }

  bool open(int& error) override {
    close();
    path_ = rt::envVar("VT_TABLET_DEVICE");
    // Non-blocking, so drain() returns on EAGAIN rather than waiting for input.
    fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
      detail_ = "cannot open tablet device " + path_ + ": " + openCause(errno);
      error = kEvdevOpenFailed;
      return false;
    }
    constexpr int w = 8 * sizeof(unsigned long);
    unsigned long absBits[(ABS_MAX + w) / w] = {};
    unsigned long keyBits[(KEY_MAX + w) / w] = {};
    input_absinfo ax{}, ay{};
    // Without both absolute axes and their ranges, the device is refused.
    if (ioctl(fd_, EVIOCGBIT(EV_ABS, sizeof absBits), absBits) < 0 || !testBit(absBits, ABS_X) ||
        !testBit(absBits, ABS_Y) || ioctl(fd_, EVIOCGABS(ABS_X), &ax) < 0 || ioctl(fd_, EVIOCGABS(ABS_Y), &ay) < 0) {
      detail_ = "tablet device " + path_ + " reports no absolute X and Y position: it is no tablet";
      error = kEvdevNotTablet;
      closeFd();
      return false;
    }
    // Taken for this program alone; a device another program holds gives this one nothing.
    grabError_ = 0;
    // Only EBUSY fails the open; any other grab failure leaves the device open but not grabbed,
    // for start() to report.
    if (ioctl(fd_, EVIOCGRAB, 1) < 0) {
      grabError_ = errno;
      if (grabError_ == EBUSY) {
        detail_ = "tablet device " + path_ + " is held by another program";
        error = kEvdevBusy;
        closeFd();
        return false;
      }
    } else {
      grabbed_ = true;
    }
    std::vector<int> keys;
    // If the key bits cannot be read, keys stays empty, the translator knows no buttons, and only
    // movement is reported.
    if (ioctl(fd_, EVIOCGBIT(EV_KEY, sizeof keyBits), keyBits) >= 0)
      for (int c = BTN_MISC; c <= BTN_GEAR_UP; ++c)
        if (testBit(keyBits, c)) keys.push_back(c);
    tr_.emplace(EvdevAxis{ax.minimum, ax.maximum, ax.value}, EvdevAxis{ay.minimum, ay.maximum, ay.value}, keys,
                [this](EvdevState& st) { return readState(st); });
    return true;
  }

  int start() override {
    if (fd_ < 0) return kEvdevReadFailed;
    if (!grabbed_) {
      // Input still arrives; the desktop sees it too.
      detail_ = "cannot take tablet device " + path_ + " for this program alone: " + std::strerror(grabError_);
      return kEvdevGrabFailed;
    }
    return 0;
  }

  bool drains() const override { return true; }

  void drain() override {
    if (fd_ < 0 || !tr_) return;
    input_event ev[64];
    for (;;) {
      // Reads batches of 64 events; EINTR retries, EAGAIN ends the drain with no error, and any
      // other failure is kept in readError_ for read() to return.
      const ssize_t n = ::read(fd_, ev, sizeof ev);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno != EAGAIN) {
          detail_ = "reading tablet device " + path_ + " failed: " + std::strerror(errno);
          readError_ = kEvdevReadFailed;
        }
        break;
      }
      if (n == 0) break;
      for (ssize_t i = 0; i < n / static_cast<ssize_t>(sizeof(input_event)); ++i) tr_->feed(ev[i]);
      // A short batch means the device is empty for now; a full one may have more, so the loop
      // reads again.
      if (n < static_cast<ssize_t>(sizeof ev)) break;
    }
  }

  int read(TabletPacket* queue, int capacity, int& count) override {
    count = 0;
    if (fd_ < 0 || !tr_) return kEvdevReadFailed;
    // Cleared first, so the code returned reflects only this call's drain.
    readError_ = 0;
    drain();
    // Packets are handed out even when an error code is returned.
    count = tr_->take(queue, capacity);
    // A read failure is returned ahead of lost presses; the lost count stays in the translator for
    // a later read.
    if (readError_) return readError_;
    if (const int lost = tr_->takeLost()) {
      detail_ = std::to_string(lost) + " tablet press(es) lost: " + std::to_string(EvdevTranslator::kMaxPending) +
                " were waiting";
      return kEvdevQueueFull;
    }
    return 0;
  }

  std::string errorText(int code) override {
    switch (code) {
      case kEvdevOpenFailed:
      case kEvdevNotTablet:
      case kEvdevGrabFailed:
      case kEvdevReadFailed:
      case kEvdevBusy:
      case kEvdevQueueFull:
        // All these codes share detail_, so the text is that of the most recent failure, whichever
        // code is asked for.
        return detail_;
    }
    return "unknown tablet error";
  }

  void close() override {
    // The grab is released before the descriptor is closed.
    if (fd_ >= 0 && grabbed_) ioctl(fd_, EVIOCGRAB, 0);
    closeFd();
    tr_.reset();
  }

 private:
  void closeFd() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    grabbed_ = false;
  }

  // The position and the puck buttons held, read from the device itself.
  bool readState(EvdevState& st) const {
    input_absinfo ax{}, ay{};
    if (ioctl(fd_, EVIOCGABS(ABS_X), &ax) < 0 || ioctl(fd_, EVIOCGABS(ABS_Y), &ay) < 0) return false;
    st.X = ax.value;
    st.Y = ay.value;
    constexpr int w = 8 * sizeof(unsigned long);
    unsigned long keyBits[(KEY_MAX + w) / w] = {};
    if (ioctl(fd_, EVIOCGKEY(sizeof keyBits), keyBits) < 0) return false;
    for (int c = BTN_MISC; c <= BTN_GEAR_UP; ++c)
      if (testBit(keyBits, c)) st.KeysDown.push_back(c);
    return true;
  }

  std::string path_;
  std::string detail_;
  int fd_ = -1;
  bool grabbed_ = false;
  int grabError_ = 0;
  int readError_ = 0;
  std::optional<EvdevTranslator> tr_;
};

}  // namespace

TabletSource& EvdevTabletSource() {
  // One source for the whole program; every open reuses it, and its destructor closes it at exit.
  static EvdevSource source;
  return source;
}

}  // namespace digitizer
