#include "digitizer/evdev.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "runtime/paths.h"

namespace digitizer {

bool IsPuckButtonCode(int code) {
  if (code < BTN_MISC || code > BTN_GEAR_UP) return false;
  if (code >= BTN_TOOL_PEN && code <= BTN_TOOL_QUINTTAP) return false;
  if (code >= BTN_TOOL_DOUBLETAP && code <= BTN_TOOL_QUADTAP) return false;
  return true;
}

EvdevTranslator::EvdevTranslator(EvdevAxis x, EvdevAxis y, std::vector<int> keyCodes) : x_(x), y_(y) {
  std::sort(keyCodes.begin(), keyCodes.end());
  keyCodes.erase(std::unique(keyCodes.begin(), keyCodes.end()), keyCodes.end());
  for (int c : keyCodes)
    if (IsPuckButtonCode(c) && buttons_.size() < 16) buttons_.push_back(c);
  curX_ = x.Value;
  curY_ = y.Value;
  lastX_ = counts(x_, curX_, false);
  lastY_ = counts(y_, curY_, true);
}

int EvdevTranslator::buttonOf(int code) const {
  for (std::size_t i = 0; i < buttons_.size(); ++i)
    if (buttons_[i] == code) return static_cast<int>(i) + 1;
  return 0;
}

std::uint16_t EvdevTranslator::counts(const EvdevAxis& a, int value, bool flip) const {
  const long long range = static_cast<long long>(a.Maximum) - a.Minimum;
  long long c = static_cast<long long>(value) - a.Minimum;
  long long top = range;
  if (range > 65535) {
    c = (c * 65535 + range / 2) / range;
    top = 65535;
  }
  if (top < 0) top = 0;
  c = std::clamp(c, 0LL, top);
  if (flip) c = top - c;
  return static_cast<std::uint16_t>(c);
}

void EvdevTranslator::push(const TabletPacket& p) {
  if (packets_.size() >= kMaxPending) packets_.pop_front();
  packets_.push_back(p);
  lastX_ = p.X;
  lastY_ = p.Y;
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
      return;
    }
    const std::uint16_t x = counts(x_, curX_, false), y = counts(y_, curY_, true);
    for (int b : presses_) push(TabletPacket{StatusOfButton(b), x, y});
    if (presses_.empty() && moved_ && (x != lastX_ || y != lastY_)) {
      // Only the latest movement matters to the cursor mark.
      if (!packets_.empty() && packets_.back().Status == 0) packets_.pop_back();
      push(TabletPacket{0, x, y});
    }
    presses_.clear();
    moved_ = false;
    return;
  }
  if (dropping_) return;
  if (e.type == EV_ABS) {
    if (e.code == ABS_X) {
      curX_ = e.value;
      moved_ = true;
    } else if (e.code == ABS_Y) {
      curY_ = e.value;
      moved_ = true;
    }
  } else if (e.type == EV_KEY && e.value == 1) {
    // 1 is a press; 0 (release) and 2 (auto-repeat of a held key) give no point.
    if (int b = buttonOf(e.code)) presses_.push_back(b);
  }
}

int EvdevTranslator::take(TabletPacket* out, int capacity) {
  int n = 0;
  while (n < capacity && !packets_.empty()) {
    out[n++] = packets_.front();
    packets_.pop_front();
  }
  return n;
}

namespace {

bool testBit(const unsigned long* bits, int bit) {
  constexpr int w = 8 * sizeof(unsigned long);
  return (bits[bit / w] >> (bit % w)) & 1UL;
}

class EvdevSource : public TabletSource {
 public:
  ~EvdevSource() override { close(); }

  bool open(int& error) override {
    close();
    path_ = rt::envVar("VT_TABLET_DEVICE");
    fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
      detail_ = "cannot open tablet device " + path_ + ": " + std::strerror(errno);
      error = kEvdevOpenFailed;
      return false;
    }
    constexpr int w = 8 * sizeof(unsigned long);
    unsigned long absBits[(ABS_MAX + w) / w] = {};
    unsigned long keyBits[(KEY_MAX + w) / w] = {};
    input_absinfo ax{}, ay{};
    if (ioctl(fd_, EVIOCGBIT(EV_ABS, sizeof absBits), absBits) < 0 || !testBit(absBits, ABS_X) ||
        !testBit(absBits, ABS_Y) || ioctl(fd_, EVIOCGABS(ABS_X), &ax) < 0 || ioctl(fd_, EVIOCGABS(ABS_Y), &ay) < 0) {
      detail_ = "tablet device " + path_ + " reports no absolute X and Y position";
      error = kEvdevNotTablet;
      ::close(fd_);
      fd_ = -1;
      return false;
    }
    std::vector<int> keys;
    if (ioctl(fd_, EVIOCGBIT(EV_KEY, sizeof keyBits), keyBits) >= 0)
      for (int c = BTN_MISC; c <= BTN_GEAR_UP; ++c)
        if (testBit(keyBits, c)) keys.push_back(c);
    tr_.emplace(EvdevAxis{ax.minimum, ax.maximum, ax.value}, EvdevAxis{ay.minimum, ay.maximum, ay.value}, keys);
    return true;
  }

  int start() override {
    if (fd_ < 0) return kEvdevReadFailed;
    if (ioctl(fd_, EVIOCGRAB, 1) < 0) {
      // Input still arrives; the desktop sees it too.
      detail_ = "cannot take tablet device " + path_ + " for this program alone: " + std::strerror(errno);
      return kEvdevGrabFailed;
    }
    grabbed_ = true;
    return 0;
  }

  int read(TabletPacket* queue, int capacity, int& count) override {
    count = 0;
    if (fd_ < 0 || !tr_) return kEvdevReadFailed;
    input_event ev[64];
    int error = 0;
    for (;;) {
      const ssize_t n = ::read(fd_, ev, sizeof ev);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno != EAGAIN) {
          detail_ = "reading tablet device " + path_ + " failed: " + std::strerror(errno);
          error = kEvdevReadFailed;
        }
        break;
      }
      if (n == 0) break;
      for (ssize_t i = 0; i < n / static_cast<ssize_t>(sizeof(input_event)); ++i) tr_->feed(ev[i]);
      if (n < static_cast<ssize_t>(sizeof ev)) break;
    }
    count = tr_->take(queue, capacity);
    return error;
  }

  std::string errorText(int code) override {
    switch (code) {
      case kEvdevOpenFailed:
      case kEvdevNotTablet:
      case kEvdevGrabFailed:
      case kEvdevReadFailed:
        return detail_;
    }
    return "unknown tablet error";
  }

  void close() override {
    if (fd_ >= 0) {
      if (grabbed_) ioctl(fd_, EVIOCGRAB, 0);
      ::close(fd_);
    }
    fd_ = -1;
    grabbed_ = false;
    tr_.reset();
  }

 private:
  std::string path_;
  std::string detail_;
  int fd_ = -1;
  bool grabbed_ = false;
  std::optional<EvdevTranslator> tr_;
};

}  // namespace

TabletSource& EvdevTabletSource() {
  static EvdevSource source;
  return source;
}

}  // namespace digitizer
