#include "digitizer/initmenu.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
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
#include "runtime/openfile.h"
#include "runtime/paths.h"
#include "runtime/pending.h"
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

std::string file() { return std::string(kMenuSetupFile); }

// Makes the file in a folder's place; after a few failed tries one warning, and the record in
// memory is used for this run only.
bool create() {
  for (int i = 0; i < kCreateTries; ++i) {
    rt::closeUnit(kUnit);
    if (rt::openUnit(kUnit, file(), rt::FileStatus::New, rt::Access::Direct, TabletMenuSet::kRecl) == rt::kOk) {
      rt::closeUnit(kUnit);
      return true;
    }
  }
  rt::closeUnit(kUnit);
  kit::messageBox(kit::BoxOk, kit::IconExclamation,
                  "WARNING: Could not create the tablet menu file " + file() +
                      "\r The menu settings of this session are not kept.",
                  "TILK Warning", 1);
  return false;
}

// What load() found: a file whose record 1 a save replaces (Written: also one made anew, when
// missing, empty, or damaged and kept as a .BAD copy), a file that could not be made (a folder in
// its place: tried again when the dialog's OK writes it), or one that is kept as it is (no file
// in its place, or one that could not be read or copied): this session never writes it, as its
// record in memory may not be the file's.
enum class Loaded { Written, NotMade, Kept };
bool gKeepsMore = false;  // the file holds more than its record 1, which a save keeps

void newRecord(MenuSetupRec& s) {
  s = {};
  s.SetNumber = 1;
  s.SetTitle = "Menu settings for TILK";
  s.RecordLength = TabletMenuSet::kRecl;
}

void keptBox(const std::string& why) {
  kit::messageBox(kit::BoxOk, kit::IconExclamation,
                  "WARNING: Could not read the tablet menu file " + file() + " (" + why +
                      ")\r It is kept as it is; the menu settings of this session are not written to it.",
                  "TILK Warning", 1);
}

// Up to `most` bytes from the file's start, and whether it holds more; false with the system's
// reason when it cannot be read.
bool readHead(const std::string& path, std::size_t most, std::string& bytes, bool& more, std::string& why) {
  bytes.assign(most + 1, '\0');
  std::FILE* f = rt::openFile(path, "rb");
  if (!f) {
    why = std::strerror(errno);
    return false;
  }
  const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
  const bool failed = std::ferror(f);
  if (failed) why = std::strerror(errno);
  std::fclose(f);
  more = n > most;
  bytes.resize(std::min(n, most));
  return !failed;
}

// A damaged file keeps its bytes under the first free name of MNUSETUP.ANS.BAD, .BAD2, ...;
// "" when no copy could be written.
std::string keepCopy(const std::string& bytes, std::string& why) {
  for (int k = 1; k <= 99; ++k) {
    const std::string bad = file() + (k == 1 ? ".BAD" : ".BAD" + std::to_string(k));
    if (rt::pathExists(bad)) continue;
    int error = 0;
    if (rt::commitFile(bad, bytes, &error) != rt::Committed::Nothing) return bad;
    why = rt::causeIn(error, bad);
    return "";
  }
  why = "every name up to " + file() + ".BAD99 is taken";
  return "";
}

Loaded load() {
  MenuSetupRec& s = gMenuSetupRec;
  const std::string path = rt::resolveExisting(kMenuSetupFile);
  const std::size_t recl = TabletMenuSet::kRecl;
  gKeepsMore = false;
  Loaded loaded = Loaded::Written;
  std::string why, bytes;
  bool more = false;
  if (common::ui::IsFolder(path)) {
    // Never deleted: creating the file in its place fails and is reported.
    loaded = create() ? Loaded::Written : Loaded::NotMade;
  } else if (!rt::pathExists(path)) {
    newRecord(s);
  } else if (const std::string what = rt::notAFile(path); !what.empty()) {
    keptBox(what);
    loaded = Loaded::Kept;
  } else if (!readHead(path, recl, bytes, more, why)) {
    keptBox(why);
    loaded = Loaded::Kept;
  } else if (bytes.empty()) {
    newRecord(s);  // it holds nothing to keep (a write cut short by a power loss)
  } else if (bytes.size() < recl) {
    const std::string damage = " is damaged: it holds " + std::to_string(bytes.size()) + " bytes of its record of " +
                               std::to_string(recl);
    if (const std::string bad = keepCopy(bytes, why); !bad.empty()) {
      kit::messageBox(kit::BoxOk, kit::IconExclamation,
                      "WARNING: The tablet menu file " + file() + damage + ".\r It is kept as " + bad +
                          ", and the file is made anew with every menu switched off.",
                      "TILK Warning", 1);
      newRecord(s);
    } else {
      kit::messageBox(kit::BoxOk, kit::IconExclamation,
                      "WARNING: The tablet menu file " + file() + damage + ", and no copy of it could be kept (" + why +
                          ").\r It is kept as it is; the menu settings of this session are not written to it.",
                      "TILK Warning", 1);
      loaded = Loaded::Kept;
    }
  } else {
    s = TabletMenuSet::read(reinterpret_cast<const std::uint8_t*>(bytes.data()));
    gKeepsMore = more;
  }
  switchOffEmpty(s);
  return loaded;
}

// Writes record 1, with what follows it in the file as it was, as the other answer files are
// written: a new file synced, then put in place of the old one. A file that is kept is left alone.
void save(Loaded loaded) {
  if (loaded == Loaded::Kept) return;
  std::uint8_t rec[TabletMenuSet::kRecl] = {};
  TabletMenuSet::write(gMenuSetupRec, rec);
  rt::PendingFile out;
  rt::Committed done = rt::Committed::Nothing;
  if (out.open(kMenuSetupFile) && out.write(rec, sizeof rec)) {
    bool whole = true;
    if (gKeepsMore) {
      std::FILE* f = rt::openFile(out.path(), "rb");
      whole = f && std::fseek(f, long(sizeof rec), SEEK_SET) == 0;
      char buf[65536];
      for (std::size_t n = 0; whole && (n = std::fread(buf, 1, sizeof buf, f)) > 0;) whole = out.write(buf, n);
      whole = whole && !std::ferror(f);
      if (f) std::fclose(f);
    }
    if (whole) done = out.commit();
  }
  const int error = out.error() ? out.error() : EIO;
  out.discard();
  switch (done) {
    case rt::Committed::Durable: return;
    case rt::Committed::NotDurable:
      kit::messageBox(kit::BoxOk, kit::IconExclamation,
                      "WARNING: The tablet menu file " + file() +
                          " was written, but its folder could not be synced: it may not outlast a power loss.",
                      "TILK Warning", 1);
      return;
    case rt::Committed::Nothing:
      kit::messageBox(kit::BoxOk, kit::IconExclamation,
                      "WARNING: Could not write the tablet menu file " + file() + " (" + rt::causeIn(error, kMenuSetupFile) +
                          ")\r It is left as it was.",
                      "TILK Warning", 1);
      return;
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
  if (loaded == Loaded::Written) save(loaded);
}

}  // namespace digitizer
