// The tablet as a Linux input device (evdev), named by the environment variable
// VT_TABLET_DEVICE (for example /dev/input/by-id/usb-...-event-mouse). It is never guessed:
// grabbing a touchpad or mouse by mistake would take the pointer away from the desktop.
//
// Device access: the program needs read access to the device node, which usually belongs to
// root and the group "input". Either add the user to that group, or give the tablet's node to
// the user with a udev rule, e.g. in /etc/udev/rules.d/70-tablet.rules:
//   SUBSYSTEM=="input", ATTRS{idVendor}=="abcd", ATTRS{idProduct}=="1234", MODE="0660", TAG+="uaccess"
// While the tablet is open it is grabbed (EVIOCGRAB): its events reach only this program, so the
// puck does not also move the desktop pointer or click.
#pragma once
#include <linux/input.h>

#include <cstdint>
#include <deque>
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
// - movement gives status-0 packets, of which only the latest is kept while none is taken.
class EvdevTranslator {
 public:
  EvdevTranslator(EvdevAxis x, EvdevAxis y, std::vector<int> keyCodes);

  void feed(const input_event& e);
  // Moves up to `capacity` packets, oldest first, to `out`; returns how many.
  int take(TabletPacket* out, int capacity);
  std::size_t pending() const { return packets_.size(); }
  // Button 1..16 of a key code, 0 when it is none of them.
  int buttonOf(int code) const;

  static constexpr std::size_t kMaxPending = 1024;

 private:
  std::uint16_t counts(const EvdevAxis& a, int value, bool flip) const;
  void push(const TabletPacket& p);

  EvdevAxis x_, y_;
  std::vector<int> buttons_;  // key codes of buttons 1..16
  int curX_ = 0, curY_ = 0;  // axis values
  std::uint16_t lastX_ = 0, lastY_ = 0;  // counts of the last packet
  bool moved_ = false;
  std::vector<int> presses_;  // buttons pressed in the report being read
  bool dropping_ = false;  // the kernel dropped events: skip to the next report
  std::deque<TabletPacket> packets_;
};

// Error codes of the device source.
enum EvdevError : int {
  kEvdevOpenFailed = 1,
  kEvdevNotTablet = 2,
  kEvdevGrabFailed = 3,
  kEvdevReadFailed = 4,
};

// The source on the device named by VT_TABLET_DEVICE.
TabletSource& EvdevTabletSource();

}  // namespace digitizer
