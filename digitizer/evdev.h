// The tablet as a Linux input device (evdev), named by the environment variable
// VT_TABLET_DEVICE (for example /dev/input/by-id/usb-...-event-mouse). It is never guessed:
// grabbing a touchpad or mouse by mistake would take the pointer away from the desktop.
//
// Device access: the program needs read access to the device node, which usually belongs to
// root and the group "input". Either add the user to that group, or give the tablet's node to
// the user with a udev rule, e.g. in /etc/udev/rules.d/70-tablet.rules:
//   SUBSYSTEM=="input", ATTRS{idVendor}=="abcd", ATTRS{idProduct}=="1234", MODE="0660", TAG+="uaccess"
// While the tablet is open it is grabbed (EVIOCGRAB): its events reach only this program, so the
// puck does not also move the desktop pointer or click. A device that another program has
// grabbed does not open.
#pragma once
#include <linux/input.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "digitizer/driver.h"

namespace digitizer {

// One absolute axis of the device: its range and its value at open.
struct EvdevAxis {
  int Minimum = 0;
  int Maximum = 65535;
  int Value = 0;
};

// The device's state as read from it directly: the absolute position (EVIOCGABS) and the key
// codes held down (EVIOCGKEY).
struct EvdevState {
  int X = 0, Y = 0;
  std::vector<int> KeysDown;
};
// Reads the device's state now; false when it cannot.
using EvdevStateReader = std::function<bool(EvdevState&)>;

// True for the key codes that count as puck buttons: the button block from BTN_MISC up to
// BTN_GEAR_UP, without the tool-type codes (pen, rubber, lens, finger counts), which tell what
// is near the tablet rather than what was pressed.
bool IsPuckButtonCode(int code);

// Turns the device's input events into tablet packets:
// - x and y are the axis value less its minimum, scaled into 0..65535 only when the axis is
//   wider; y is flipped so that it grows upwards;
// - a press of one of the first 16 puck buttons (in rising key-code order) gives one packet with
//   that button's status word at the position of its report; holding or releasing a button
//   gives nothing;
// - movement gives status-0 packets, of which only the latest is kept while none is taken;
// - after the kernel dropped events (SYN_DROPPED) the rest of that report is skipped up to the
//   next SYN_REPORT, and the device's state is read again through `resync`: the position, and
//   a button found held that was not held before is a press at that position, and a press of
//   that button still queued behind the report is not counted again;
// - at most kMaxPending packets wait; a press that finds them all presses is lost (counted).
class EvdevTranslator {
 public:
  EvdevTranslator(EvdevAxis x, EvdevAxis y, std::vector<int> keyCodes, EvdevStateReader resync = {});

  void feed(const input_event& e);
  // Moves up to `capacity` packets, oldest first, to `out`; returns how many.
  int take(TabletPacket* out, int capacity);
  std::size_t pending() const { return packets_.size(); }
  // Button 1..16 of a key code, 0 when it is none of them.
  int buttonOf(int code) const;
  // The presses lost to a full queue since the last call.
  int takeLost();

  // The driver's queue: presses wait up to one refill of it.
  static constexpr std::size_t kMaxPending = kTabletQueueSize;

 private:
  std::uint16_t counts(const EvdevAxis& a, int value, bool flip) const;
  void push(const TabletPacket& p);
  void resync();

  EvdevAxis x_, y_;
  std::vector<int> buttons_;  // key codes of buttons 1..16
  std::vector<bool> held_;    // button i + 1 is held down
  EvdevStateReader resync_;
  int curX_ = 0, curY_ = 0;  // axis values
  std::uint16_t lastX_ = 0, lastY_ = 0;  // counts of the last packet
  bool moved_ = false;
  std::vector<int> presses_;  // buttons pressed in the report being read
  bool dropping_ = false;  // the kernel dropped events: skip to the next report
  std::deque<TabletPacket> packets_;
  int lost_ = 0;
};

// Error codes of the device source.
enum EvdevError : int {
  kEvdevOpenFailed = 1,
  kEvdevNotTablet = 2,
  kEvdevGrabFailed = 3,
  kEvdevReadFailed = 4,
  kEvdevBusy = 5,       // another program holds the device for itself
  kEvdevQueueFull = 6,  // presses were lost to a full queue
};

// The source on the device named by VT_TABLET_DEVICE.
TabletSource& EvdevTabletSource();

}  // namespace digitizer
