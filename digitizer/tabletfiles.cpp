/*
 * Reads the tablet's two answer files and turns them into the editor's shared records. Each answer
 * file is a run of fixed-length records, and the set field of record 1 names the current set. The
 * two set types pack and unpack one record field by field. ReadCurrentSet and SaveCurrentSet keep
 * the current-set bookkeeping on a unit. readComm feeds the current set of SETCOMM.ANS into
 * gDigitizerComm for both ReadDigAnswers and TabletOpen, and TabletOpen reads it before it opens
 * the driver. LoadTabletCommands fills gButtonRec from SETBUTTN.ANS and then gMenuCellCommand from
 * the three menu files, reporting errors in message boxes rather than stopping.
 */
#include "digitizer/tabletfiles.h"

#include <vector>

#include "common/boxes.h"
#include "common/help.h"
#include "digitizer/blocks.h"
#include "digitizer/driver.h"
#include "editor/seams.h"
#include "kit/msgbox.h"
#include "runtime/codec.h"
#include "runtime/iostat.h"
#include "runtime/paths.h"
#include "runtime/units.h"

namespace digitizer {

namespace {
// ReadCurrentSet opens and closes this unit within one call, so the unit is free again between
// reads of SETCOMM.ANS.
constexpr int kCommUnit = 15;
constexpr const char* kCommReadError = "ERROR: Read Error on Digitizer setup file SETCOMM.ANS";
}  // namespace

DigitizerCommSet DigitizerCommSet::read(const std::uint8_t* r) {
  DigitizerCommSet s;
  s.Head = common::AnswerSetHeader::read(r);
  s.Wintab = rt::getI4(r, kOffWintab);
  s.Labels = rt::getText(r, kOffLabels, 16);
  return s;
}

void DigitizerCommSet::write(std::uint8_t* r) const {
  Head.write(r);
  rt::putI4(r, kOffWintab, Wintab);
  rt::putText(r, kOffLabels, 16, Labels.view());
}

DigitizerCommSet DigitizerCommSet::defaults() {
  DigitizerCommSet s;
  s.Head.Set = 1;
  s.Head.Title = "Default Answers for Calcomp Drawing Board COM2";
  s.Head.RecordLength = kRecl;
  s.Wintab = 1;
  s.Labels = "0123456789ABCDEF";
  return s;
}

// ButtonLabel is indexed 1 to 16, so button i takes the one character at i - 1 of Labels; for
// example, button 10 takes position 9, which is '9' in the default set.
void DigitizerCommSet::toComm(DigitizerComm& c) const {
  c.SetNumber = Head.Set;
  c.SetTitle = Head.Title;
  c.RecordLength = Head.RecordLength;
  c.TabletSwitch = Wintab;
  for (std::size_t i = 1; i <= 16; ++i) c.ButtonLabel[i] = Labels.view().substr(i - 1, 1);
}

// The labels are joined in button order, button 1 first, which undoes the one-character slices
// taken by toComm.
DigitizerCommSet DigitizerCommSet::fromComm(const DigitizerComm& c) {
  DigitizerCommSet s;
  s.Head.Set = c.SetNumber;
  s.Head.Title = c.SetTitle;
  s.Head.RecordLength = c.RecordLength;
  s.Wintab = c.TabletSwitch;
  std::string labels;
  for (std::size_t i = 1; i <= 16; ++i) labels += c.ButtonLabel[i].view();
  s.Labels = labels;
  return s;
}

// Text i starts at 72 + 40 i and command i at 712 + 32 i. The 16 texts fill bytes 72 to 711 and
// the 16 commands fill bytes 712 to 1,223, the last byte of the 1,224-byte record.
ButtonCommandSet ButtonCommandSet::read(const std::uint8_t* r) {
  ButtonCommandSet s;
  s.Head = common::AnswerSetHeader::read(r);
  for (std::size_t i = 0; i < 16; ++i) {
    s.Text[i] = rt::getText(r, kOffText + 40 * i, 40);
    s.Command[i] = rt::getText(r, kOffCommand + 32 * i, 32);
  }
  return s;
}

void ButtonCommandSet::write(std::uint8_t* r) const {
  Head.write(r);
  for (std::size_t i = 0; i < 16; ++i) {
    rt::putText(r, kOffText + 40 * i, 40, Text[i].view());
    rt::putText(r, kOffCommand + 32 * i, 32, Command[i].view());
  }
}

ButtonCommandSet ButtonCommandSet::defaults() {
  static const char* const kButtons[16][2] = {
      {"Digitize a point", "ID_ITEM_XYPOINTDIG"},
      {"End the trace", "ID_ITEM_END"},
      {"Close the trace", "ID_ITEM_CLOSE"},
      {"Finish the command", "ID_ITEM_FINISH"},
      {"Cancel", "ID_ITEM_CANCEL"},
      {"New pick", "ID_ITEM_NEWPICK"},
      {"Undo", "ID_ITEM_UNDOIT"},
      {"Redraw", "ID_ITEM_REDRAW"},
      {"Zoom", "ID_ITEM_ZOOM"},
      {"Digitize a polyline", "ID_ITEM_POLYLINE"},
      {"Digitize a location", "ID_ITEM_LOCATION"},
      {"Delete", "ID_ITEM_DELETE"},
      {"Extend", "ID_ITEM_EXTEND"},
      {"Replace", "ID_ITEM_REPLACE"},
      {"Split", "ID_ITEM_SPLIT"},
      {"Identify", "ID_ITEM_IDENT"},
  };
  // Row i of the table becomes button i + 1: column 0 is its description and column 1 its command
  // word.
  ButtonCommandSet s;
  s.Head.Set = 1;
  s.Head.Title = "Default Puck Buttons";
  s.Head.RecordLength = kRecl;
  for (std::size_t i = 0; i < 16; ++i) {
    s.Text[i] = kButtons[i][0];
    s.Command[i] = kButtons[i][1];
  }
  return s;
}

// The copy in the program folder wins whenever it exists. Otherwise the program-data path under
// code VK is returned, and callers such as TabletOpen and ReadCurrentSet still test whether it
// exists.
std::string SetCommPath() {
  std::string path;
  common::ExeDirFile(kSetCommFile, path);
  if (rt::pathExists(path)) return rt::resolveExisting(path);
  return rt::resolveExisting(common::PProgData(kSetCommFile, "VK"));
}

// Record 1 both holds a set and names the current one. When it names 1, the buffer already holds
// the answer and no second read is made. For example, if record 1 names 4, the buffer ends up
// holding record 4. The unit is closed on every path, including a failed open.
int ReadCurrentSet(int unit, const std::string& path, int recl, std::uint8_t* record) {
  if (!rt::pathExists(path)) return kSetMissing;
  if (rt::openUnit(unit, path, rt::FileStatus::Old, rt::Access::Direct, recl) != rt::kOk) {
    rt::closeUnit(unit);
    return kSetOpenFailed;
  }
  std::vector<std::uint8_t> buf(static_cast<std::size_t>(recl));
  int status = kSetUnreadable;
  if (rt::readRecord(unit, 1, buf.data()) == rt::kOk) {
    const int current = rt::getI4(buf.data(), common::AnswerSetHeader::kOffSet);
    if (current == 1 || rt::readRecord(unit, current, buf.data()) == rt::kOk) status = kSetRead;
  }
  rt::closeUnit(unit);
  // Only a set read in full reaches the caller.
  if (status == kSetRead) std::copy(buf.begin(), buf.end(), record);
  return status;
}

// Unlike ReadCurrentSet, this needs the unit already open and leaves it open. The set is written
// before record 1 is repointed, so record 1 never names a set whose write failed. The final read
// hands back the record as stored.
bool SaveCurrentSet(int unit, int set, int recl, std::uint8_t* record) {
  bool ok = rt::writeRecord(unit, set, record) == rt::kOk;
  std::vector<std::uint8_t> first(static_cast<std::size_t>(recl));
  ok = ok && rt::readRecord(unit, 1, first.data()) == rt::kOk;
  if (ok) {
    rt::putI4(first.data(), common::AnswerSetHeader::kOffSet, set);
    ok = rt::writeRecord(unit, 1, first.data()) == rt::kOk;
  }
  return ok && rt::readRecord(unit, set, record) == rt::kOk;
}

namespace {

// Reads the current set into the editor's copy; an unreadable set is reported and keeps the
// file, which nothing in this program could make again.
int readComm() {
  std::uint8_t rec[DigitizerCommSet::kRecl];
  const int status = ReadCurrentSet(kCommUnit, SetCommPath(), DigitizerCommSet::kRecl, rec);
  // Only an unreadable set gets a box here. A missing or unopenable file returns quietly, and
  // TabletOpen gives its own message when the file is missing.
  if (status == kSetUnreadable) common::ERRORBOX(kCommReadError);
  if (status != kSetRead) return status;
  // gDigitizerComm changes only after a full read, so any failure leaves the previous settings in
  // place.
  DigitizerCommSet::read(rec).toComm(gDigitizerComm);
  return status;
}

}  // namespace

void ReadDigAnswers(int& wintab) {
  // The switch is cleared first, so every failed read reports the tablet as unused.
  wintab = 0;
  if (readComm() == kSetRead) wintab = gDigitizerComm.TabletSwitch;
}

void TabletOpen(int& status) {
  status = 0;
  // The existence check comes before readComm so that a missing file gets this instruction box;
  // readComm alone would return without a message.
  if (!rt::pathExists(SetCommPath())) {
    kit::messageBox(kit::BoxOk, kit::IconInformation,
                    " You must initialize your digitizer communication parameters\r"
                    " before running this program.  See the pulldown File menu.",
                    "Braxenhold Error", 1);
    status = 1;
    return;
  }
  if (readComm() != kSetRead) {
    status = 1;
    return;
  }
  TabletDriverOpen(status);
  // Statuses other than 3 from the driver reach the caller unchanged.
  if (status == 3) {
    // A device that is not there, not readable, no tablet or held by another program: the user
    // is told once, and the session goes on without it.
    kit::messageBox(kit::BoxOk, kit::IconExclamation,
                    "The tablet could not be opened:\r " + gTabletDriver.OpenFailure +
                        "\rTILK goes on without the tablet.",
                    "Braxenhold Error", 1);
  }
}

void TabletPoint(int& x, int& y, int& button, bool& noPoint) {
  // noPoint follows only the button, since the driver signals no point with button -1.
  TabletDriverRead(x, y, button);
  noPoint = button == -1;
}

void TabletClose() { TabletDriverClose(); }

namespace {

// Declared here so that LoadTabletCommands can call it before its definition in the same unnamed
// namespace further down.
void loadButtons(int unit);

void menuBox(std::string_view text) { kit::messageBox(kit::BoxOk, kit::IconInformation, text, "Velkrin Error", 1); }

// Reads tablet menu m from its file on `unit`; false when the file or a line of it had an error
// (reported for the file and the header). The counts change only with a header that can be
// used; cells the file does not give stay blank.
bool loadMenu(int unit, std::size_t m) {
  // Menus are numbered 1 to 3: the file name is taken at m - 1, but the counts and cells are
  // stored at m.
  MenuCellCommand& g = gMenuCellCommand;
  const std::string_view name = kMenuFiles[m - 1];
  const std::string path = rt::resolveExisting(common::PProgData(name, "VK"));
  if (!rt::pathExists(path) || rt::openUnit(unit, path, rt::FileStatus::Old) != rt::kOk) {
    rt::closeUnit(unit);
    menuBox("Velkrin Error: Could not open menu file " + path + "\r Check your environmental settings.");
    return false;
  }
  int across = 0, up = 0;
  float r1 = 0, r2 = 0, r3 = 0;
  // The header goes into locals first, so an unusable header leaves the stored counts untouched.
  const int head = rt::readFormatted(unit, "(2I4,2F10.2,F4.2)", {across, up, r1, r2, r3});
  // A menu holds 1 to 100 cells; any other header would index outside the menu.
  if (head != rt::kOk || across < 1 || up < 1 || across * up > kMenuCells) {
    rt::closeUnit(unit);
    menuBox("Velkrin Error: Could not read menu file settings " + path + "\r Check your menu file.");
    return false;
  }
  // Reached only with 1 to 100 cells, such as 10 across by 10 up; 12 by 9, which is 108 cells, was
  // turned away above.
  g.CellsAcross[m] = across;
  g.CellsDown[m] = up;
  g.HeaderReal[m] = {r1, r2, r3};
  bool ok = true;
  // The loop goes on after a bad line so that the remaining lines are still read. The failed cell
  // keeps the blank that LoadTabletCommands put there.
  for (std::size_t k = 1; k <= std::size_t(across * up); ++k) {
    rt::Text<12> label;
    rt::Text<32> word;
    if (rt::readFormatted(unit, "(A12,A32)", {label, word}) != rt::kOk) {
      ok = false;
      continue;
    }
    g.Label[m][k] = label;
    g.Cell[m][k] = word;
  }
  rt::closeUnit(unit);
  return ok;
}

}  // namespace

void LoadTabletCommands(int unit) {
  loadButtons(unit);
  MenuCellCommand& g = gMenuCellCommand;
  // Every menu is blanked before any file is read, so a short or failed file leaves blanks rather
  // than the commands of an earlier load.
  for (auto& menu : g.Cell) menu.fill(rt::Text<32>());
  bool ok = true;
  // loadMenu is called before && ok so that every menu is still read after one fails. The single
  // summary box follows the per-file boxes.
  for (std::size_t m = 1; m <= 3; ++m) ok = loadMenu(unit, m) && ok;
  if (!ok)
    kit::messageBox(kit::BoxOk, kit::IconExclamation, "Velkrin Error: One or more digitizer menu files had errors",
                    "Velkrin Error", 1);
}

namespace {

void loadButtons(int unit) {
  const std::string path = rt::resolveExisting(common::PProgData(kSetButtonFile, "VK"));
  ButtonRec& b = gButtonRec;
  std::uint8_t rec[ButtonCommandSet::kRecl];
  const int status = ReadCurrentSet(unit, path, ButtonCommandSet::kRecl, rec);
  if (status == kSetRead) {
    const ButtonCommandSet set = ButtonCommandSet::read(rec);
    b.SetNumber = set.Head.Set;
    b.SetTitle = set.Head.Title;
    b.RecordLength = set.Head.RecordLength;
    // The set's arrays start at 0 while gButtonRec starts at 1, hence the shift by one.
    for (std::size_t i = 1; i <= 16; ++i) {
      b.ButtonText[i] = set.Text[i - 1];
      b.ButtonCommand[i] = set.Command[i - 1];
    }
    return;
  }
  if (status == kSetMissing) {
    kit::messageBox(kit::BoxOk, kit::IconExclamation,
                    "WARNING: No Digitizer button definition file exists.\rPlease create a button definition file: " +
                        path,
                    "Velkrin Warning", 1);
  } else {
    common::ERRORBOX("ERROR: Read Error on Digitizer button definition file " + std::string(kSetButtonFile));
  }
  // Both failure paths give every button the first default command, digitize a point. The
  // descriptions and header fields keep their earlier contents.
  for (std::size_t i = 1; i <= 16; ++i) b.ButtonCommand[i] = "ID_ITEM_XYPOINTDIG";
}

}  // namespace

}  // namespace digitizer
