#include "digitizer/initmenu.h"

#include <string>

#include "common/boxes.h"
#include "common/ui.h"
#include "digitizer/blocks.h"
#include "digitizer/tabletfiles.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "kit/dialog.h"
#include "kit/events.h"
#include "kit/msgbox.h"
#include "kit/window.h"
#include "runtime/codec.h"
#include "runtime/fmt.h"
#include "runtime/iostat.h"
#include "runtime/paths.h"
#include "runtime/units.h"

namespace digitizer {

MenuSetupRec TabletMenuSet::read(const std::uint8_t* r) {
  MenuSetupRec s;
  const common::AnswerSetHeader h = common::AnswerSetHeader::read(r);
  s.SetNumber = h.Set;
  s.SetTitle = h.Title;
  s.RecordLength = h.RecordLength;
  for (std::size_t m = 1; m <= 3; ++m) {
    s.MenuOn[m] = rt::getI4(r, kOffSwitch + 4 * (m - 1));
    for (std::size_t k = 1; k <= 4; ++k) s.MenuRect[m][k] = rt::getI4(r, kOffRect + 16 * (m - 1) + 4 * (k - 1));
  }
  return s;
}

void TabletMenuSet::write(const MenuSetupRec& s, std::uint8_t* r) {
  common::AnswerSetHeader h;
  h.Set = s.SetNumber;
  h.Title = s.SetTitle;
  h.RecordLength = s.RecordLength;
  h.write(r);
  for (std::size_t m = 1; m <= 3; ++m) {
    rt::putI4(r, kOffSwitch + 4 * (m - 1), s.MenuOn[m]);
    for (std::size_t k = 1; k <= 4; ++k) rt::putI4(r, kOffRect + 16 * (m - 1) + 4 * (k - 1), s.MenuRect[m][k]);
  }
}

namespace {

constexpr int kUnit = 1;
constexpr int kCreateTries = 3;
constexpr int kDialog = 20034;
constexpr int kOk = 1, kCancel = 2, kHelp = 8004, kPrompt = 8005;
constexpr int kCheck[4] = {0, 8001, 8002, 8003};
constexpr int kRelocate[4] = {0, 8007, 8008, 8009};
constexpr int kRectText[4] = {0, 8010, 8011, 8012};
const char* const kMenuName[4] = {"", "MAIN", "POLYLINE", "LOCATION"};

using Rects = std::array<std::array<int, 5>, 4>;

// A rectangle at least one count wide and high (64-bit: the values may come from any file).
bool spans(const std::array<int, 5>& r) {
  return std::int64_t(r[2]) - r[1] >= 1 && std::int64_t(r[4]) - r[3] >= 1;
}

void switchOffEmpty(MenuSetupRec& s) {
  for (std::size_t m = 1; m <= 3; ++m)
    if (!spans(s.MenuRect[m])) s.MenuOn[m] = 0;
}

// Makes the file anew; after a few failed tries one warning, and the record in memory is used
// for this run only.
bool create() {
  for (int i = 0; i < kCreateTries; ++i) {
    rt::closeUnit(kUnit);
    if (rt::openUnit(kUnit, std::string(kMenuSetupFile), rt::FileStatus::New, rt::Access::Direct,
                     TabletMenuSet::kRecl) == rt::kOk)
      return true;
  }
  rt::closeUnit(kUnit);
  kit::messageBox(kit::BoxOk, kit::IconExclamation,
                  "WARNING: Could not create the tablet menu file " + std::string(kMenuSetupFile) +
                      "\r The menu settings of this session are not kept.",
                  "TILK Warning", 1);
  return false;
}

// What load() found: the file open on kUnit, a file that could not be made (tried again when
// the dialog's OK writes it), or a file that could not be read, which is kept as it is: this
// session never writes it (its record in memory may not be the file's).
enum class Loaded { Open, NotMade, Unreadable };

Loaded load() {
  MenuSetupRec& s = gMenuSetupRec;
  const std::string path = rt::resolveExisting(kMenuSetupFile);
  Loaded loaded = Loaded::NotMade;
  if (common::ui::IsFolder(path)) {
    // Never deleted: creating the file in its place fails and is reported.
    if (create()) loaded = Loaded::Open;
  } else if (rt::pathExists(path)) {
    std::uint8_t rec[TabletMenuSet::kRecl];
    if (rt::openUnit(kUnit, path, rt::FileStatus::Old, rt::Access::Direct, TabletMenuSet::kRecl) == rt::kOk &&
        rt::readRecord(kUnit, 1, rec) == rt::kOk) {
      s = TabletMenuSet::read(rec);
      loaded = Loaded::Open;
    } else {
      rt::closeUnit(kUnit);
      kit::messageBox(kit::BoxOk, kit::IconExclamation,
                      "WARNING: Could not read the tablet menu file " + std::string(kMenuSetupFile) +
                          "\r It is kept as it is; the menu settings of this session are not written to it.",
                      "TILK Warning", 1);
      loaded = Loaded::Unreadable;
    }
  } else if (create()) {
    loaded = Loaded::Open;
    s = {};
    s.SetNumber = 1;
    s.SetTitle = "Menu settings for TILK";
    s.RecordLength = TabletMenuSet::kRecl;
  }
  switchOffEmpty(s);
  return loaded;
}

// Writes record 1 and closes the file; a file that could not be made is tried once more, one
// that could not be read is left alone.
void save(Loaded loaded) {
  if (loaded == Loaded::Unreadable) return;
  std::uint8_t rec[TabletMenuSet::kRecl] = {};
  TabletMenuSet::write(gMenuSetupRec, rec);
  bool open = loaded == Loaded::Open;
  if (!open)
    open = rt::openUnit(kUnit, std::string(kMenuSetupFile), rt::FileStatus::Unknown, rt::Access::Direct,
                        TabletMenuSet::kRecl) == rt::kOk;
  const bool written = open && rt::writeRecord(kUnit, 1, rec) == rt::kOk;
  if (rt::closeUnit(kUnit) != rt::kOk || !written) {
    kit::messageBox(kit::BoxOk, kit::IconExclamation,
                    "WARNING: Could not write the tablet menu file " + std::string(kMenuSetupFile), "TILK Warning", 1);
  }
}

class MenuDialog {
 public:
  explicit MenuDialog(Loaded loaded) : loaded_(loaded), work_(gMenuSetupRec.MenuRect) {}
  void run();

 private:
  void showRect(std::size_t m);
  void prompt(const std::string& text);
  void corner(int x, int y);
  void accept();
  bool handle(const kit::Event& e);  // true when the dialog ends

  Loaded loaded_;
  Rects work_;
  void dropUnfinished();

  std::size_t menu_ = 0;  // the menu being relocated, 0 none
  int corners_ = 0;       // corners of it digitized so far
  std::array<int, 5> kept_{};  // its rectangle before the relocation
};

void MenuDialog::showRect(std::size_t m) {
  const std::array<int, 5>& r = work_[m];
  kit::putText(kRectText[m], rt::format("(A,I6,A,I6,A,I6,A,I6)",
                                        {" Current: XLL=", r[1], "    XUR=", r[2], "    YLL=", r[3], "    YUR=", r[4]}));
}

void MenuDialog::prompt(const std::string& text) { kit::putText(kPrompt, text); }

void MenuDialog::corner(int x, int y) {
  const std::size_t m = menu_;
  std::array<int, 5>& r = work_[m];
  const std::string name = kMenuName[m];
  if (corners_ == 0) {
    r[1] = x;
    r[3] = y;
    prompt("Digitize Upper Right Corner of " + name + " menu");
    showRect(m);
    common::ui::Beep();
    corners_ = 1;
    return;
  }
  r[2] = x;
  r[4] = y;
  kit::setFieldEnabled(kOk, true);
  common::ui::Beep();
  showRect(m);
  // OK switches off a menu whose corners do not span a count each way: say so now.
  prompt(spans(r) ? name + " Menu Relocated"
                  : name + " Menu corners were not Lower Left then Upper Right: OK switches it off");
  menu_ = 0;
  corners_ = 0;
}

// A relocation left after one corner would keep a rectangle of one new and one old corner,
// which may even look sound: the menu keeps the rectangle it had.
void MenuDialog::dropUnfinished() {
  if (menu_ != 0) work_[menu_] = kept_;
  menu_ = 0;
  corners_ = 0;
}

void MenuDialog::accept() {
  dropUnfinished();
  MenuSetupRec& s = gMenuSetupRec;
  kit::selectDialog(kDialog);
  for (std::size_t m = 1; m <= 3; ++m) s.MenuOn[m] = kit::getCheck(kCheck[m]) ? 1 : 0;
  s.MenuRect = work_;
  switchOffEmpty(s);
  kit::hideDialog(kDialog);
  kit::unloadDialog(kDialog);
  s.RecordLength = TabletMenuSet::kRecl;
  save(loaded_);
}

bool MenuDialog::handle(const kit::Event& e) {
  if (e.kind == kit::Resize || e.kind == kit::CloseRequest) {
    accept();
    return true;
  }
  if (e.dialog != kDialog || e.kind != kit::PushButton) return false;
  for (std::size_t m = 1; m <= 3; ++m) {
    if (e.value1 != kRelocate[m]) continue;
    // A relocation under way starts over for this menu.
    dropUnfinished();
    for (std::size_t k = 1; k <= 3; ++k) showRect(k);
    prompt(std::string("Digitize Lower Left Corner of ") + kMenuName[m] + " menu");
    kit::setFieldEnabled(kOk, false);
    common::ui::Beep();
    menu_ = m;
    kept_ = work_[m];
    corners_ = 0;
    return false;
  }
  switch (e.value1) {
    case kHelp: {
      const int focus = e.value2;
      kit::messageBox(kit::BoxOk, kit::IconInformation,
                      "Enable/Disable each menu using the check boxes.\rTo relocate a menu, press the appropriate "
                      "button.",
                      "Braxenhold Help", 1);
      kit::selectDialog(kDialog);
      if (focus) kit::setFocus(focus);
      return false;
    }
    case kOk: accept(); return true;
    case kCancel:
    case kit::CloseBoxButton:
      kit::hideDialog(kDialog);
      kit::unloadDialog(kDialog);
      rt::closeUnit(kUnit);
      return true;
  }
  return false;
}

void MenuDialog::run() {
  const MenuSetupRec& s = gMenuSetupRec;
  kit::loadDialog(kDialog);
  for (std::size_t m = 1; m <= 3; ++m) {
    kit::putCheck(kCheck[m], s.MenuOn[m] == 1);
    showRect(m);
  }
  prompt("");
  const bool fieldEvents = kit::eventDelivery(kit::FieldChanged);
  const bool frameEvents = kit::eventDelivery(kit::FramePress);
  kit::setEventDelivery(kit::FieldChanged, true);
  kit::setEventDelivery(kit::FramePress, true);
  common::ShowDialogSemi();
  // The dialog's own loop: ending it never ends the editing session.
  for (bool done = false; !done;) {
    kit::Event e;
    const bool event = kit::nextEvent(e);
    if (event && handle(e)) break;
    bool counted = false;
    if (menu_ != 0) {
      int x = 0, y = 0, button = -1;
      bool noPoint = true;
      TabletPoint(x, y, button, noPoint);
      counted = !noPoint && button >= 1 && button <= 16;
      if (counted) {
        kit::selectDialog(kDialog);
        corner(x, y);
      }
    }
    if (!event && !counted) kit::pause(1);
  }
  kit::setEventDelivery(kit::FieldChanged, fieldEvents);
  kit::setEventDelivery(kit::FramePress, frameEvents);
}

}  // namespace

void INITMENU(bool Startup) {
  const Loaded loaded = load();
  if (!Startup) {
    MenuDialog(loaded).run();
    return;
  }
  MenuSetupRec& s = gMenuSetupRec;
  if (editor::gAnswerSet.TabletMenusInUse == 0) s.MenuOn = {};
  if (editor::gCommandState.PitMode) s.MenuOn[2] = s.MenuOn[3] = 0;
  // A file that could not be made is not tried again at every session start.
  if (loaded == Loaded::Open) save(loaded);
}

}  // namespace digitizer
