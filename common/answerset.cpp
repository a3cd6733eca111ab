/*
 * Reads and writes the fixed header of answer-file records and runs the answer-set selector over a
 * direct-access file open on the caller's unit. ANSLST opens the file, creating it in normal mode
 * when it is missing. It then reads records from 1 until a read fails or 999 are read, and checks
 * each header's stored record length against recl. Dialog 20001 is filled with one line per set,
 * plus a new-set line outside keep mode, and the pressed button decides the returned set and
 * holds. Every exit after the dialog loads goes through leaveDialog.
 */
#include "common/answerset.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/boxes.h"
#include "kit/dialog.h"
#include "kit/events.h"
#include "kit/graphics.h"
#include "kit/os.h"
#include "kit/window.h"
#include "runtime/codec.h"
#include "runtime/fileops.h"
#include "runtime/iostat.h"
#include "runtime/openfile.h"
#include "runtime/paths.h"
#include "runtime/units.h"

namespace common {

// Fields come from fixed offsets of the record: the set at 0, a 64-character title at 4 and the
// record length at 68, so the buffer must hold at least kSize (72) bytes.
AnswerSetHeader AnswerSetHeader::read(const std::uint8_t* r) {
  AnswerSetHeader h;
  h.Set = rt::getI4(r, kOffSet);
  h.Title = rt::getText(r, kOffTitle, 64);
  h.RecordLength = rt::getI4(r, kOffRecl);
  return h;
}

void AnswerSetHeader::write(std::uint8_t* r) const {
  rt::putI4(r, kOffSet, Set);
  rt::putText(r, kOffTitle, 64, Title.view());
  rt::putI4(r, kOffRecl, RecordLength);
}

namespace {

// Resource ids of the selector and its fields; kContinue and kQuit are compared against the
// pressed button's e.value1.
constexpr int kDialog = 20001;
constexpr int kList = 7001, kReuse = 7002, kPreserve = 7003, kGroup = 7004, kHelp = 7005, kHeading = 7006;
constexpr int kContinue = 1, kQuit = 2;

std::string problemText(std::string_view file) {
  return "There is a problem with answer file " + std::string(rt::trimRight(file)) +
         "\r Please delete this file and rerun this program"
         "\r This could be a system error - be sure ANSLST.RC"
         "\r is included in the resource script.";
}

const char* kHelpText =
    "Select the desired answer set from the choice box.\r"
    "The final choice will create a new answerset, using\r"
    "the default system responses.  If you choose a prior\r"
    "answer set, then it will either be reused (you may change\r"
    "any of the responses contained in the answer set; or, you\r"
    "may elect to use this answer set as the starting point for\r"
    "a new set of answers by selecting radio button \"Use this\r"
    "answerset as the starting point for a new set of answers\".";

// A file whose records have another length than this version writes. The user decides whether it
// is deleted; a copy is kept first, and nothing is removed when the copy cannot be made.
void wrongLengthFile(int unit, std::string_view file) {
  // The unit is closed first, so the caller gets the file back closed whether it is kept, copied
  // or deleted.
  rt::closeUnit(unit);
  const std::string name(rt::trimRight(file));
  const std::string path = rt::resolveExisting(name);
  const std::string keep = path + ".BAD";
  kit::beep("ON");
  kit::beep();
  const int answer = OKCANCEL(2, "There is a problem with answer file " + name +
                                     "\r Press \"OK\" to delete this file and exit this program."
                                     "\r Press \"CANCEL\" to exit without deleting the file."
                                     "\r The file size is not compatable with this version."
                                     "\r A copy of the file is kept as " + keep + ".");
  // Any answer but OK (1), including CANCEL (2) or closing the box, leaves the file untouched.
  if (answer != 1) return;
  if (!kit::copyFile(path, keep)) {
    ERRORBOX("ERROR: Could not keep a copy of answer file " + name + " as " + keep +
             "\r The file was not deleted.");
    return;
  }
  kit::deleteFile(path);
}

// The number is right-aligned in three columns: set 7 titled ABC gives "(   7 ) ABC".
std::string listLine(int n, std::string_view title) {
  char num[8];
  std::snprintf(num, sizeof num, "%3d", n);
  rt::Text<64> t(title);
  return "( " + std::string(num) + " ) " + std::string(t.view());
}

// Closes the selector's dialog so that its next use starts from the resource.
void leaveDialog() {
  if (kit::dialogLoaded(kDialog)) {
    kit::hideDialog(kDialog);
    kit::unloadDialog(kDialog);
  }
  // The window is filled white even when no dialog was loaded.
  kit::fillArea(255, 255, 255);
}

// Copies record `from` to record `to` with its first field set to `to`.
bool copyRecord(int unit, int recl, int from, int to) {
  // recl is the record size; a failed read returns false before anything is written.
  std::vector<std::uint8_t> buf(static_cast<std::size_t>(recl));
  if (rt::readRecord(unit, from, buf.data()) != rt::kOk) return false;
  rt::putI4(buf.data(), AnswerSetHeader::kOffSet, to);
  return rt::writeRecord(unit, to, buf.data()) == rt::kOk;
}

// Writes the chosen set into record 1 as the current set.
bool markCurrent(int unit, int recl, int chosen) {
  std::vector<std::uint8_t> buf(static_cast<std::size_t>(recl));
  // Only the first field of record 1 changes; its title and length are written back as read.
  if (rt::readRecord(unit, 1, buf.data()) != rt::kOk) return false;
  rt::putI4(buf.data(), AnswerSetHeader::kOffSet, chosen);
  return rt::writeRecord(unit, 1, buf.data()) == rt::kOk;
}

}  // namespace

void ANSLST(int unit, std::string_view file, int recl, int& set, int& holds, std::string_view title) {
  // Both outputs start at 0, so each early error return reports quit.
  set = 0;
  holds = 0;
  BlankWindow();
  if (!kit::loadDialog(kDialog)) {
    INFOBOX(problemText(file));
    return;
  }
  kit::setDialogTitle("Select Braxenhold Answerset");
  // A negative unit selects keep mode and the file is opened on its absolute value: -12 opens unit
  // 12 with no new-set line.
  const bool keep = unit < 0;
  const int u = keep ? -unit : unit;
  const std::string name(rt::trimRight(file));
  if (recl < int(AnswerSetHeader::kSize)) {
    // Too short for the header: no answer file can be read or written with it.
    leaveDialog();
    INFOBOX(problemText(file));
    return;
  }

  int m = 0;
  int defaultSet = 1;
  // The loop repeats only after an empty file was removed, so the next pass finds it missing and
  // creates it.
  for (;;) {
    holds = 0;
    if (!rt::pathExists(name)) {
      leaveDialog();
      if (keep) return;
      if (rt::openUnit(u, name, rt::FileStatus::New, rt::Access::Direct, recl) != rt::kOk) {
        INFOBOX(problemText(file));
        return;
      }
      set = 1;
      return;
    }
    // A folder (a FIFO, a device) in the file's place reads no record and cannot be made anew:
    // it is refused as a file that cannot be opened.
    const std::string path = rt::resolveExisting(name);
    if (const std::string why = rt::notAFile(path); !why.empty()) {
      leaveDialog();
      INFOBOX(problemText(file) + "\r " + name + ": " + why + ".");
      return;
    }
    errno = 0;
    if (rt::openUnit(u, name, rt::FileStatus::Old, rt::Access::Direct, recl) != rt::kOk) {
      const int cause = errno;
      leaveDialog();
      INFOBOX(problemText(file) + (cause ? "\r " + name + ": " + std::strerror(cause) + "." : std::string()));
      return;
    }
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(recl));
    m = 0;
    bool wrongLength = false;
    // m ends as the count of leading readable records; record 1's Set gives the preselected line,
    // values below 1 taken as 1.
    for (int k = 1; k <= kMaxAnswerSets; ++k) {
      if (rt::readRecord(u, k, buf.data()) != rt::kOk) break;
      AnswerSetHeader h = AnswerSetHeader::read(buf.data());
      // A stored length other than recl means the file was written with another record length, so
      // it is not listed.
      if (h.RecordLength != recl) {
        wrongLength = true;
        break;
      }
      if (k == 1) defaultSet = h.Set < 1 ? 1 : h.Set;
      m = k;
    }
    if (wrongLength) {
      leaveDialog();
      wrongLengthFile(u, name);
      return;
    }
    // No record could be read: a non-empty file shorter than one record (say 50 bytes with recl
    // 72) is treated as having the wrong length.
    if (m == 0) {
      const long long size = kit::fileSize(rt::resolveExisting(name));
      if (size > 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%5lld", size);
        leaveDialog();
        ERRORBOX(std::string("file size is ") + text);
        wrongLengthFile(u, name);
        return;
      }
      // An empty file is made anew. One that cannot be removed (its folder read-only) would be
      // found empty again and again.
      rt::closeUnit(u);
      if (const int e = rt::removeFile(path); e != 0 && e != ENOENT) {
        leaveDialog();
        INFOBOX(problemText(file) + "\r " + name + " is empty and could not be removed: " + std::strerror(e) + ".");
        return;
      }
      continue;
    }
    break;
  }

  // Outside keep mode line m + 1 stands for a new set, so 3 sets give 4 lines.
  const int lineCount = keep ? m : m + 1;
  std::vector<std::string> lines;
  for (int k = 1; k <= m; ++k) {
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(recl));
    rt::readRecord(u, k, buf.data());
    lines.push_back(listLine(k, AnswerSetHeader::read(buf.data()).Title.view()));
  }
  if (!keep) lines.push_back(listLine(m + 1, "   ( Enter a new set of answers starting with system defaults )"));
  // A current set beyond the list is clamped: 9 with 4 lines becomes 4.
  if (defaultSet > lineCount) defaultSet = lineCount;

  const std::string quotedTitle = "\"" + std::string(rt::trimRight(title)) + "\"";
  kit::putRadio(kReuse);
  kit::putText(kHeading, "Choose Answer Set from List Below for " + quotedTitle);
  kit::setDialogTitle("Select Answer Set: " + quotedTitle);
  for (int f : {kReuse, kPreserve, kGroup}) kit::setFieldEnabled(f, !keep);
  // Fields 1001 to 1004 are cleared and disabled unless gAnswerSelectorTexts names answer files.
  if (gAnswerSelectorTexts.AnswerFileNames.blank()) {
    for (int f = 1001; f <= 1004; ++f) {
      kit::putText(f, "");
      kit::setFieldEnabled(f, false);
    }
  } else {
    kit::setFieldEnabled(1001, true);
    kit::setFieldEnabled(1002, true);
    kit::setFieldEnabled(1003, false);
    kit::setFieldEnabled(1004, false);
    kit::putText(1003, gAnswerSelectorTexts.AnswerFileNames.view());
    kit::putText(1004, gAnswerSelectorTexts.ProgramName.view());
  }
  holds = -1;
  set = defaultSet;
  kit::putList(kList, lines);
  kit::selectListItem(kList, defaultSet);
  ShowDialogDefault();

  for (;;) {
    kit::Event e;
    kit::waitEvent(e);
    if (e.kind == kit::Resize) {
      kit::hideDialog(kDialog);
      ShowDialogDefault();
      continue;
    }
    if (e.kind != kit::PushButton || e.dialog != kDialog) continue;
    if (e.value1 == kContinue) {
      int s = kit::getListItem(kList);
      // A selection outside 1 to lineCount falls back to the default line.
      if (s < 1 || s > lineCount) s = defaultSet;
      const int r = kit::getRadio(kReuse);
      const bool newLine = !keep && s == m + 1;
      int chosen = s;
      // Radio value 2 starts a new set from the chosen one: the record is copied to m + 1 and that
      // set returned as holding answers; if the copy fails the dialog stays open.
      if (r == 2 && !newLine) {
        if (!copyRecord(u, recl, s, m + 1)) {
          ERRORBOX("ERROR: Could not copy answer set " + std::to_string(s) + " of " + name);
          continue;
        }
        chosen = m + 1;
        holds = -1;
      } else {
        holds = newLine ? 0 : -1;
      }
      // In keep mode the choice is also stored in record 1 as the current set.
      if (keep) markCurrent(u, recl, chosen);
      set = chosen;
      break;
    }
    // Quit and the close box both close the unit and return set 0, holds 0.
    if (e.value1 == kQuit || e.value1 == kit::CloseBoxButton) {
      rt::closeUnit(u);
      set = 0;
      holds = 0;
      break;
    }
    if (e.value1 == kHelp) {
      INFOBOX(kHelpText);
      ShowDialogDefault();
    }
  }
  leaveDialog();
}

// 70 becomes 72 (70 % 4 is 2, plus 2); 72 is unchanged.
void RoundRecl(int& recl) {
  if (recl % 4 != 0) recl += 4 - recl % 4;
}

void CloseUnits() {
  // Unit 95 is skipped and stays open.
  for (int u = 1; u <= 200; ++u)
    if (u != 95 && rt::unitOpen(u)) rt::closeUnit(u);
}

}  // namespace common
