#include "common/workcopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <emmintrin.h>
#include <unistd.h>
#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <limits>
#include <locale>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/mapcoord.h"
#include "common/projectctl.h"
#include "common/tracefile.h"
#include "common/ui.h"
#include "kit/dialog.h"
#include "kit/window.h"
#include "runtime/codec.h"
#include "runtime/fileops.h"
#include "runtime/fmt.h"
#include "runtime/freefmt.h"
#include "runtime/openfile.h"
#include "runtime/paths.h"
#include "runtime/pending.h"
#include "runtime/units.h"

namespace common {

namespace {

constexpr int kAsciiUnit = 15;
// The unreadable traces a box names; the rest are counted.
constexpr std::size_t kNamedUnread = 8;

bool tieMode() { return gDataHooks.TieMode && gDataHooks.TieMode(); }
bool pitMode() { return gDataHooks.PitMode && gDataHooks.PitMode(); }

// A name as the file has it on disk (found case-blind); the name itself when there is none.
std::string onDisk(const std::string& name) { return rt::resolveExisting(name); }
bool exists(const std::string& name) { return FileExists(name) == 1; }

long long sizeOf(const std::string& path) {
  std::error_code ec;
  auto n = std::filesystem::file_size(onDisk(path), ec);
  return ec ? -1 : (long long)n;
}

// Gives `from` the name `to`, replacing a file of that name, which keeps its spelling on disk.
bool renameTo(const std::string& from, const std::string& to) {
  return rt::renameFile(onDisk(from), onDisk(to)) == 0;
}

// True when the name is gone.
bool removeName(const std::string& name) {
  const int e = rt::removeFile(onDisk(name));
  return e == 0 || e == ENOENT;
}

bool syncFolder() { return rt::syncFolderOf(".") == 0; }

// Gives each piece of the file (up to 64 KiB) to piece(bytes, n) as it is read; false when it
// cannot be opened or read (a folder in its place, a read error), with `why`, when given, the
// system's reason.
template <class F>
bool readPieces(const std::string& name, std::string* why, F piece) {
  const std::string path = onDisk(name);
  auto fail = [&](int error) {
    if (why) *why = error ? std::strerror(error) : rt::notAFile(path);
    return false;
  };
  if (!rt::readsWithoutWaiting(path)) return fail(0);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(errno);
  char buf[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      const int error = got < 0 ? errno : 0;
      ::close(fd);
      return got == 0 || fail(error);
    }
    piece(buf, std::size_t(got));
  }
}

// The whole file; false as readPieces.
bool readWhole(const std::string& name, std::string& bytes, std::string* why = nullptr) {
  bytes.clear();
  if (readPieces(name, why, [&](const char* p, std::size_t n) { bytes.append(p, n); })) return true;
  bytes.clear();
  return false;
}

// The same file, or files holding the same bytes.
bool sameFile(const std::string& a, const std::string& b) {
  return exists(a) && exists(b) && (ui::SameFile(onDisk(a), onDisk(b)) || ui::SameContents(onDisk(a), onDisk(b)));
}

// Gives the file `from` the further name `to`, which must be free: a hard link, or where the
// file system has none a byte copy. False when neither could be made, with `error`, when given,
// the system's reason.
bool keepCopy(const std::string& from, const std::string& to, int* error = nullptr) {
  const int e = rt::linkFile(onDisk(from), to);
  if (e == 0) return true;
  int cause = e;
  if (e != EEXIST) {
    std::string bytes;
    errno = 0;
    if (!readWhole(from, bytes)) {
      cause = errno ? errno : EIO;
    } else if (rt::commitFile(to, bytes, &cause) == rt::Committed::Durable) {
      return true;
    }
  }
  if (error) *error = cause ? cause : EIO;
  return false;
}

// name + ".BAD" for k = 1, name + ".BADk" beyond.
std::string badName(const std::string& name, int k) { return name + (k == 1 ? ".BAD" : ".BAD" + std::to_string(k)); }
constexpr int kMaxBad = 99;

void copyErrorBox(std::string_view message) {
  DataMessageBox(message, "Velkrin Error", 0, 4, 1);
}

// What the user does after a copy that failed for the system's reason `error` (0 unknown): a save
// is made again in the session, which goes on; a working copy at the start of the next TILK.
std::string tryAgain(int error, bool save) {
  if (error == 0) return "";
  const std::string mend = error == ENOSPC   ? "Free some space on the disk"
                           : error == EDQUOT ? "Free some space in your disk quota"
                           : error == EFBIG  ? "Raise the file size limit (ulimit -f)"
                                             : "Mend the cause";
  return " " + mend + (save ? ", then save again: the session goes on." : ", then start TILK again.");
}

void step() {
  if (gCopyStepHook) gCopyStepHook();
}

// The names of a pair and of its temporaries: TN1 and TN2 the new pair being put in place, TO1
// a second name of the old directory file, kept until the new pair is whole in place, TJ1 the
// save's journal.
struct PairNames {
  std::string tr1, tr2, tn1, tn2, to1, tj1;
  explicit PairNames(const rt::Text<16>& stem)
      : tr1(StemExt(stem, 'T', 'R', '1').trimmed()),
        tr2(StemExt(stem, 'T', 'R', '2').trimmed()),
        tn1(StemExt(stem, 'T', 'N', '1').trimmed()),
        tn2(StemExt(stem, 'T', 'N', '2').trimmed()),
        to1(StemExt(stem, 'T', 'O', '1').trimmed()),
        tj1(StemExt(stem, 'T', 'J', '1').trimmed()) {}
  std::string pair() const { return tr1 + " and " + tr2; }
};

void deleteTemporaryPair(const PairNames& n) {
  removeName(n.tn2);
  removeName(n.tn1);
}

// A file's length and crc32; length -1 for a file that is not there.
struct FileSum {
  long long length = -1;
  std::uint32_t crc = 0;
  bool operator==(const FileSum&) const = default;
};

// False when the file is there but cannot be read whole.
bool sumOf(const std::string& name, FileSum& s) {
  s = {};
  if (!exists(name)) return true;
  if (!rt::readsWithoutWaiting(onDisk(name))) return false;
  std::ifstream in(onDisk(name), std::ios::binary);
  if (!in) return false;
  constexpr std::size_t kChunk = std::size_t(1) << 20;
  const std::unique_ptr<char[]> buf(new char[kChunk]);  // not cleared: a small file touches little of it
  std::uint32_t crc = 0;
  long long length = 0;
  while (in) {
    in.read(buf.get(), std::streamsize(kChunk));
    const std::streamsize got = in.gcount();
    crc = libdeflate_crc32(crc, buf.get(), std::size_t(got));
    length += got;
  }
  if (in.bad()) return false;
  s = {length, crc};
  return true;
}

// The sum of a file made empty, taken from its bytes as they are written while each write
// appends to those before it; a file written otherwise is read to be summed.
struct WrittenSum {
  FileSum sum;
  bool appended = false;
  void start() { sum = {0, 0}; appended = true; }
  void add(long long offset, const std::uint8_t* bytes, std::size_t n) {
    if (!appended || offset != sum.length) {
      appended = false;
      return;
    }
    sum.crc = libdeflate_crc32(sum.crc, bytes, n);
    sum.length += (long long)n;
  }
  // The file's sum: the written one when the file is as long as what was written.
  bool of(const std::string& name, FileSum& s) const {
    if (appended && sizeOf(name) == sum.length) {
      s = sum;
      return true;
    }
    return sumOf(name, s);
  }
};
WrittenSum gWrittenDir, gWrittenBlocks;  // the new pair's TN1 and TN2 in a save

bool matches(const std::string& name, const FileSum& want) {
  FileSum s;
  return sumOf(name, s) && s == want;
}

// The journal of a save (VK6X0006.TJ1 beside the pair), written and synced before the save's
// first rename: the lengths and checksums of the new pair (TN1, TN2) and of the old (TR1, TR2),
// so that a start after a save cut short can prove which files belong to which pair. 60 bytes:
// "TILKSAVE"; for TN1, TN2, TR1 and TR2 in turn the length (I4 low word, I4 high word, -1 for
// no file) and the crc32 (I4); the crc32 of the 56 bytes before.
struct SaveJournal {
  FileSum new1, new2, old1, old2;
};
constexpr std::size_t kJournalSize = 60;
constexpr std::string_view kJournalMark = "TILKSAVE";

// 0, or the system's reason the journal could not be written and synced.
int writeJournal(const PairNames& n, const SaveJournal& j) {
  std::uint8_t r[kJournalSize];
  rt::putText(r, 0, 8, kJournalMark);
  std::size_t at = 8;
  for (const FileSum* f : {&j.new1, &j.new2, &j.old1, &j.old2}) {
    const auto length = std::uint64_t(f->length);
    rt::putI4(r, at, std::int32_t(std::uint32_t(length & 0xffffffffu)));
    rt::putI4(r, at + 4, std::int32_t(std::uint32_t(length >> 32)));
    rt::putI4(r, at + 8, std::int32_t(f->crc));
    at += 12;
  }
  rt::putI4(r, 56, std::int32_t(libdeflate_crc32(0, r, 56)));
  const std::string name = onDisk(n.tj1);
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno ? errno : EIO;
  const ssize_t put = ::write(fd, r, sizeof r);
  int error = put == ssize_t(sizeof r) ? 0 : put < 0 ? errno : ENOSPC;
  if (!error) error = rt::syncFile(fd, name);
  if (::close(fd) != 0 && !error) error = errno ? errno : EIO;
  return error;
}

// False when there is no journal, or it is not whole.
bool readJournal(const PairNames& n, SaveJournal& j) {
  // A FIFO in its place would keep the read waiting for a writer: it is no journal.
  if (!exists(n.tj1) || !rt::readsWithoutWaiting(onDisk(n.tj1))) return false;
  std::ifstream in(onDisk(n.tj1), std::ios::binary);
  std::uint8_t r[kJournalSize + 1];
  in.read(reinterpret_cast<char*>(r), sizeof r);
  if (in.bad() || in.gcount() != std::streamsize(kJournalSize) || rt::getText(r, 0, 8) != kJournalMark ||
      std::uint32_t(rt::getI4(r, 56)) != libdeflate_crc32(0, r, 56))
    return false;
  std::size_t at = 8;
  for (FileSum* f : {&j.new1, &j.new2, &j.old1, &j.old2}) {
    const std::uint64_t length =
        std::uint64_t(std::uint32_t(rt::getI4(r, at))) | std::uint64_t(std::uint32_t(rt::getI4(r, at + 4))) << 32;
    *f = {(long long)length, std::uint32_t(rt::getI4(r, at + 8))};
    at += 12;
  }
  return true;
}

// The copies an undo of a save keeps of the save's directory file (TR1 now) and block file
// (TN2): the first k whose TR1 copy is that file already (an undo cut short), else the first k
// with neither copy. 0 when all are taken.
int undoCopyIndex(const PairNames& n) {
  for (int k = 1; k <= kMaxBad; ++k)
    if (sameFile(badName(n.tr1, k), n.tr1) && (!exists(badName(n.tr2, k)) || sameFile(badName(n.tr2, k), n.tn2)))
      return k;
  for (int k = 1; k <= kMaxBad; ++k)
    if (!exists(badName(n.tr1, k)) && !exists(badName(n.tr2, k))) return k;
  return 0;
}

// The k of an undo that kept its copies and put the old directory file back, but had not yet
// removed TN2; 0 when there is none.
int finishedUndo(const PairNames& n) {
  if (!exists(n.tn2)) return 0;
  for (int k = 1; k <= kMaxBad; ++k)
    if (exists(badName(n.tr1, k)) && sameFile(badName(n.tr2, k), n.tn2)) return k;
  return 0;
}

std::string leftFiles(const PairNames& n) {
  std::string out;
  for (const std::string* f : {&n.tr1, &n.tr2, &n.tn1, &n.tn2, &n.to1, &n.tj1}) {
    if (!exists(*f)) continue;
    if (!out.empty()) out += ", ";
    out += onDisk(*f);
  }
  return out;
}

// The name goes; when it cannot, the box of the recovery names it with the system's reason.
bool drop(const std::string& name, PairRecoveryReport& r) {
  const int e = rt::removeFile(onDisk(name));
  if (e == 0 || e == ENOENT) return true;
  if (!r.left.empty()) r.left += ", ";
  r.left += onDisk(name) + " (" + std::strerror(e) + ")";
  return false;
}

// The folder synced; false, with the reason kept for the box, when it could not be.
bool syncFolder(PairRecoveryReport& r) {
  const int e = rt::syncFolderOf(".");
  if (e != 0) r.unsynced = std::strerror(e);
  return e == 0;
}

// The save's directory file is TR1 and TO1 the old one: both of the save's files are kept as
// copies (TR1 and, when it is there, TN2), and TO1 becomes TR1 again. Stuck, with the pair as it
// was, when a copy or the sync that makes them last fails before the rename; once TO1 is TR1 the
// old pair stands, and a failed sync after it only keeps the rest of the work for the next start.
int undoSave(const PairNames& n, PairRecoveryReport& r) {
  const int k = undoCopyIndex(n);
  if (!k) return kPairStuck;
  const std::string kept1 = badName(n.tr1, k), kept2 = badName(n.tr2, k);
  const bool blocks = exists(n.tn2);
  if (!(exists(kept1) || keepCopy(n.tr1, kept1)) || (blocks && !exists(kept2) && !keepCopy(n.tn2, kept2)) ||
      !syncFolder() || !renameTo(n.to1, n.tr1))
    return kPairStuck;
  r.kept1 = kept1;
  r.kept2 = blocks ? kept2 : "";
  syncFolder(r);
  return kPairKept;
}

// A lone TN2 that nothing proves to belong to the pair: kept, with a copy of the pair's TR1,
// under the first free pair of .BAD names; the pair stays as it is.
int setAside(const PairNames& n, PairRecoveryReport& r) {
  const int k = undoCopyIndex(n);
  if (!k) return kPairStuck;
  const std::string kept1 = badName(n.tr1, k), kept2 = badName(n.tr2, k);
  if (!(exists(kept1) || keepCopy(n.tr1, kept1)) || !(exists(kept2) || keepCopy(n.tn2, kept2)) || !syncFolder())
    return kPairStuck;
  r.kept1 = kept1;
  r.kept2 = kept2;
  return kPairSetAside;
}

// The temporaries a whole pair no longer needs, in the order a save leaves them: when one cannot
// be removed the others stay, so that the next start judges the files as this one did (a TN1
// still there tells that the save had not renamed it over TR1).
void dropTemporaries(const PairNames& n, PairRecoveryReport& r) {
  if (drop(n.tn2, r) && drop(n.tn1, r)) drop(n.to1, r);
}

// A save with its journal: the files it proves decide. The new pair is completed when TR1 is the
// new directory file and the new blocks are TR2 or TN2; the old pair stands (or is put back from
// TO1) when TR2 still holds the old blocks. Once TN2 is TR2 the new pair is whole in place, and
// it stands whatever a later call does: a sync that fails after the rename leaves the files it
// no longer needs, and the journal, for the next start to find beside the new pair.
int recoverByJournal(const PairNames& n, const SaveJournal& j, PairRecoveryReport& r) {
  const bool newDir = matches(n.tr1, j.new1), newBlk = matches(n.tr2, j.new2);
  const bool tn2New = exists(n.tn2) && matches(n.tn2, j.new2);
  const bool oldDir = matches(n.tr1, j.old1), oldBlk = matches(n.tr2, j.old2);
  const bool to1Old = exists(n.to1) && matches(n.to1, j.old1);
  const bool firstRenameDone = !exists(n.tn1) || !oldDir;
  if (newDir && firstRenameDone && (newBlk || tn2New)) {
    if (newBlk) {
      dropTemporaries(n, r);
      return kPairTidied;
    }
    if (renameTo(n.tn2, n.tr2)) {
      if (syncFolder(r)) dropTemporaries(n, r);
      return kPairFinished;
    }
    // The rename failed: TR2 still holds what it held.
  }
  if (!oldBlk || !(oldDir || to1Old)) return kPairStuck;
  int result = kPairDiscarded;
  if (!oldDir) {
    result = undoSave(n, r);
    if (result == kPairStuck || !r.unsynced.empty()) return result;
  } else if (const int k = finishedUndo(n)) {
    r.kept1 = badName(n.tr1, k);
    r.kept2 = badName(n.tr2, k);
    result = kPairKept;
  }
  dropTemporaries(n, r);
  return result;
}

// A save without a whole journal never got to its first rename, unless it was made by an
// earlier TILK that kept none: no TN1 or TN2 is renamed over a file of the pair.
int recoverWithoutJournal(const PairNames& n, PairRecoveryReport& r) {
  const bool tn1 = exists(n.tn1), tn2 = exists(n.tn2), to1 = exists(n.to1);
  if (to1 && !sameFile(n.tr1, n.to1)) {
    // TR1 is a save's: when nothing else is left, that save was done.
    if (!tn1 && !tn2) {
      drop(n.to1, r);
      return kPairTidied;
    }
    const int result = undoSave(n, r);
    if (result != kPairStuck && r.unsynced.empty()) dropTemporaries(n, r);
    return result;
  }
  int result = kPairDiscarded;
  if (tn2 && !tn1 && !to1) {
    if (const int k = finishedUndo(n)) {
      r.kept1 = badName(n.tr1, k);
      r.kept2 = badName(n.tr2, k);
      result = kPairKept;
    } else {
      result = setAside(n, r);
      if (result == kPairStuck) return result;
    }
  }
  dropTemporaries(n, r);
  return result;
}

// The sums of the pairs that a recovery of this run left whole with files beside them it could
// not remove (or whose removal waits for a folder sync that failed): such a pair is opened while
// it is as the recovery left it.
std::map<std::string, std::pair<FileSum, FileSum>> gWholeBesideTemporaries;

bool pairSums(const PairNames& n, std::pair<FileSum, FileSum>& sums) {
  return sumOf(n.tr1, sums.first) && sumOf(n.tr2, sums.second);
}

// The pair is as a recovery of this run left it whole.
bool leftWhole(const PairNames& n) {
  const auto it = gWholeBesideTemporaries.find(n.tr1);
  std::pair<FileSum, FileSum> now;
  return it != gWholeBesideTemporaries.end() && pairSums(n, now) && now == it->second;
}

}  // namespace

bool PairPending(const rt::Text<16>& stem) {
  const PairNames n(stem);
  return exists(n.tn1) || exists(n.tn2) || exists(n.to1) || exists(n.tj1);
}

// A save (copyit) goes: TN2 and TN1 written whole and synced; TO1 made a second name of TR1;
// the journal TJ1 written and synced, the folder synced; TN1 renamed to TR1, the folder synced;
// TN2 renamed to TR2, the folder synced; TO1 removed (the folder synced when the new TR1 holds
// the old one's bytes); TJ1 removed. Recovery keeps the journal until its own work is synced,
// so that a recovery cut short is taken up again by the next.
PairRecoveryReport RecoverPair(const rt::Text<16>& stem) {
  const PairNames n(stem);
  PairRecoveryReport r;
  gWholeBesideTemporaries.erase(n.tr1);
  if (!PairPending(stem)) return r;
  r.files = leftFiles(n);
  SaveJournal j;
  r.result = readJournal(n, j) ? recoverByJournal(n, j, r) : recoverWithoutJournal(n, r);
  if (r.result == kPairStuck) {
    r.unsynced.clear();
    r.left.clear();
    r.files = leftFiles(n);
    return r;
  }
  // The journal goes only once the rest of the work is on disk and nothing else is left.
  if (r.unsynced.empty() && syncFolder(r) && r.left.empty()) drop(n.tj1, r);
  if (PairPending(stem)) {
    std::pair<FileSum, FileSum> sums;
    if (pairSums(n, sums)) gWholeBesideTemporaries[n.tr1] = sums;
  }
  return r;
}

void RecoveryBox(const rt::Text<16>& stem, const PairRecoveryReport& r) {
  const PairNames n(stem);
  const std::string what = " A save of " + n.pair() + " that was cut short ";
  // What a whole pair still has beside it, and why.
  std::vector<std::string> left;
  for (const std::string* f : {&n.tn1, &n.tn2, &n.to1, &n.tj1})
    if (exists(*f)) left.push_back(onDisk(*f));
  std::string beside;
  for (std::size_t i = 0; i < left.size(); ++i)
    beside += (i == 0 ? "" : i + 1 == left.size() ? " and " : ", ") + left[i];
  const char* are = left.size() == 1 ? " is" : " are";
  std::string rest;
  if (!r.unsynced.empty())
    rest += " But its folder could not be synced to the disk afterwards (" + r.unsynced + ")" +
            (beside.empty() ? std::string(".") : ": " + beside + are + " left beside the pair until it can be.");
  if (!r.left.empty()) rest += " " + r.left + " could not be removed.";
  if (!rest.empty() && !beside.empty())
    rest += " Until " + beside + are + " gone the map opens as it is but is not saved: TILK tries again before each "
            "save and at its next start.";
  switch (r.result) {
    case kPairFinished:
      DataMessageBox(what + "is completed: the pair holds the traces of that save." + rest, "Velkrin Warning", 0, 4, 1);
      break;
    case kPairTidied:
      DataMessageBox(" The last save of " + n.pair() + " had put its files in place: the pair holds the traces of "
                     "that save" + (beside.empty() ? ", and the files it left beside the pair are removed." : ".") + rest,
                     "Velkrin Warning", 0, 4, 1);
      break;
    case kPairDiscarded:
      DataMessageBox(what + "is undone: the pair holds its traces as they were before that save." + rest,
                     "Velkrin Warning", 0, 4, 1);
      break;
    case kPairKept:
      DataMessageBox(what + "could not be completed: the pair holds its traces as they were before that save, and "
                            "the files of that save are kept as " + r.kept1 +
                         (r.kept2.empty() ? "" : " and " + r.kept2) + "." + rest,
                     "Velkrin Warning", 0, 3, 1);
      break;
    case kPairSetAside:
      DataMessageBox(what + "left " + n.tn2 + ", which cannot be proven to belong to the pair: it is kept as " +
                         r.kept2 + ", with a copy of " + n.tr1 + " as " + r.kept1 +
                         ", and the pair is opened as it is." + rest,
                     "Velkrin Warning", 0, 3, 1);
      break;
    case kPairStuck:
      DataMessageBox(what + "left files that could not be put in order: " + r.files +
                         " are kept as they are, and the map is neither opened nor saved while they are there.",
                     "Velkrin Error", 0, 1, 1);
      break;
    default:
      break;
  }
}

namespace {

// The map of a hidden file that a byte copy of the map's files (a .BAD copy, or TO1 where the file
// system has no hard links) leaves when it is cut short before its rename: "." + the copy's name +
// "." + six letters or digits, in upper case here. 0 for any other name.
int copyLeftBy(const std::string& name) {
  if (name.size() < 20 || name[0] != '.' || name.compare(1, 4, "VK6X") != 0 || name[9] != '.' ||
      name[name.size() - 7] != '.')
    return 0;
  for (std::size_t i = name.size() - 6; i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return 0;
  const std::string ext = name.substr(10, name.size() - 17);
  const bool pairFile = ext.size() >= 7 && ext[0] == 'T' && (ext[1] == 'R' || ext[1] == 'U') &&
                        (ext[2] == '1' || ext[2] == '2') && ext.compare(3, 4, ".BAD") == 0 &&
                        std::all_of(ext.begin() + 7, ext.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  if (!pairFile && ext != "TO1") return 0;
  int map = 0;
  for (std::size_t i = 5; i < 9 && map >= 0; ++i)
    map = std::isdigit(static_cast<unsigned char>(name[i])) ? map * 10 + (name[i] - '0') : -1;
  return map > 0 ? map : 0;
}

}  // namespace

int RecoverPairs(int mapCount) {
  std::error_code ec;
  std::vector<int> maps;
  for (const auto& e : std::filesystem::directory_iterator(".", ec)) {
    std::string name = e.path().filename().string();
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    // A copy cut short left its hidden file: nothing names it, and it is removed.
    if (const int map = copyLeftBy(name); map >= 1 && map <= mapCount && e.is_regular_file(ec)) {
      rt::removeFile(e.path().filename().string());
      continue;
    }
    // VK6Xnnnn.TN1, .TN2, .TO1 or .TJ1 of a map of the catalogue; no other file is touched.
    if (name.size() != 12 || name.compare(0, 4, "VK6X") != 0 || name[8] != '.') continue;
    const std::string ext = name.substr(9);
    if (ext != "TN1" && ext != "TN2" && ext != "TO1" && ext != "TJ1") continue;
    int map = 0;
    for (std::size_t i = 4; i < 8 && map >= 0; ++i)
      map = std::isdigit(static_cast<unsigned char>(name[i])) ? map * 10 + (name[i] - '0') : -1;
    if (map < 1 || map > mapCount || name.substr(0, 8) != MapFileStem(map).trimmed()) continue;
    bool seen = false;
    for (int m : maps) seen = seen || m == map;
    if (!seen) maps.push_back(map);
  }
  std::sort(maps.begin(), maps.end());
  int done = 0;
  for (int map : maps) {
    const rt::Text<16> stem = MapFileStem(map);
    const PairRecoveryReport r = RecoverPair(stem);
    if (r.result == kPairUntouched) continue;
    RecoveryBox(stem, r);
    ++done;
  }
  return done;
}

bool KeepDamagedPair(const rt::Text<16>& stem, std::string& kept1, std::string& kept2) {
  const PairNames n(stem);
  for (int k = 1; k <= kMaxBad; ++k) {
    kept1 = badName(n.tr1, k);
    kept2 = badName(n.tr2, k);
    if (exists(kept1) || exists(kept2)) continue;
    std::string bytes1, bytes2;
    if (!readWhole(n.tr1, bytes1) || !readWhole(n.tr2, bytes2)) return false;
    if (rt::replaceFile(kept1, bytes1) && rt::replaceFile(kept2, bytes2)) return true;
    DelFile(kept1);
    DelFile(kept2);
    return false;
  }
  return false;
}

namespace {

// A directory file that is missing beside a block file with traces in it: the block file is kept
// as a byte copy before the pair is made anew, under the first .BAD name that is free or already
// holds those bytes (a start cut short after the copy made it). False, with a box, when it cannot
// be kept; `kept` is empty when there was nothing to keep.
bool keepLoneBlockFile(const std::string& dir, const std::string& blocks, std::string& kept) {
  kept.clear();
  if (!exists(blocks) || sizeOf(blocks) == 0) return true;
  std::string bytes;
  for (int k = 1; k <= kMaxBad && kept.empty(); ++k)
    if (!exists(badName(blocks, k)) || sameFile(badName(blocks, k), blocks)) kept = badName(blocks, k);
  if (!kept.empty() && exists(kept)) return true;
  std::string why;
  if (kept.empty() || !readWhole(blocks, bytes, &why) || !rt::replaceFile(kept, bytes)) {
    copyErrorBox(" " + dir + " is missing, and a copy of " + blocks + " could not be kept" +
                 (why.empty() ? std::string() : " (" + blocks + ": " + why + ")") + ": the map is not opened.");
    return false;
  }
  return true;
}

// A map without its directory file (or with an empty one and no block file, as a start cut short
// between the making of the two leaves it) starts as an empty pair: the old block file, its bytes
// kept, goes first, and its removal is synced before the new files are made, so that a start cut
// short anywhere leaves no directory file beside it or an empty one without it, which is such a map
// again, and never an empty directory file beside the old blocks.
bool startEmptyPair(const rt::Text<16>& source, const rt::Text<2>& kind, const std::string& dir,
                    const std::string& blocks) {
  std::string kept;
  if (!keepLoneBlockFile(dir, blocks, kept)) return false;
  if (exists(blocks)) {
    if (const int e = rt::removeFile(onDisk(blocks)); e != 0 && e != ENOENT) {
      copyErrorBox(" " + dir + " is missing, and " + blocks + (kept.empty() ? "" : ", kept as " + kept + ",") +
                   " could not be removed to start the map as an empty pair (" + std::strerror(e) +
                   "): the map is not opened, and its files are left as they are.");
      return false;
    }
    syncFolder();
  }
  if (!kept.empty())
    DataMessageBox(" " + dir + " is missing: " + blocks + " is kept as " + kept + ", and the map starts as an empty pair.",
                   "Velkrin Warning", 0, 3, 1);
  gTraceBuffer.OpenSlot = gTraceBuffer.ReadSlot;
  return OPNFIL(source, 1, kind) == 0;
}

// The blocks of a block file that no entry of its directory file reaches (as its block, or as
// the one before its last rewrite), past the last block that any entry held before its last
// rewrite. Blocks are only appended, and each becomes an entry's block as it is written: in a
// whole pair a block that no entry reaches was left behind by later rewrites of its entry, so it
// lies before the block that entry held before its last rewrite. One past all of those belongs to
// an entry that is no longer in the directory file. A run of such records is counted block by
// block (each its count + 6 records); a count that does not fit the run ends it as one block.
// -1 when a read of either file failed, with `why` naming the file and the system's reason: a
// read that fails says nothing of what the file holds.
long long unreachedBlocks(const std::string& dir, const std::string& blocks, std::string& why) {
  const long long records = sizeOf(blocks) / kTraceBlockRecl;
  if (records <= 0) return 0;
  auto inFile = [records](long long first, long long last) { return first >= 1 && first <= last && last <= records; };
  // The blocks the entries reach, two 4-byte numbers each (a block reached again at once is kept
  // once), read entry by entry: a map of many traces keeps 8 bytes a trace, not its directory
  // file. A pair whose entries reach their blocks in file order, as a copy writes it, needs them
  // in no other order.
  std::vector<std::array<std::int32_t, 2>> reached;
  reached.reserve(std::size_t(std::max(sizeOf(dir), 0LL) / kTraceDirRecl));
  bool ordered = true;
  auto reach = [&](long long first, long long last) {
    if (!reached.empty() && reached.back()[0] == first && reached.back()[1] == last) return;
    ordered = ordered && (reached.empty() || first >= reached.back()[0]);
    reached.push_back({std::int32_t(first), std::int32_t(last)});
  };
  long long horizon = 0;
  std::uint8_t entry[kTraceDirRecl];
  std::size_t have = 0;  // the bytes of `entry` read so far
  const bool read = readPieces(dir, &why, [&](const char* p, std::size_t n) {
    while (n > 0) {
      const std::size_t take = std::min(n, std::size_t(kTraceDirRecl) - have);
      std::memcpy(entry + have, p, take);
      have += take, p += take, n -= take;
      if (have < std::size_t(kTraceDirRecl)) return;
      have = 0;
      const long long first = rt::getI4(entry, 48), last = rt::getI4(entry, 52);
      const long long prevFirst = rt::getI4(entry, 56), prevLast = rt::getI4(entry, 60);
      if (inFile(first, last)) reach(first, last);
      if (!inFile(prevFirst, prevLast)) continue;
      reach(prevFirst, prevLast);
      if (prevFirst != first) horizon = std::max(horizon, prevLast);
    }
  });
  if (!read) {
    why = dir + " could not be read (" + why + ")";
    return -1;
  }
  if (!ordered) std::sort(reached.begin(), reached.end());
  int fd = -1;  // the block file, opened at the first run to count
  int error = 0;
  long long count = 0;
  auto countBlocks = [&](long long from, long long to) {
    if (fd < 0 && !error && (fd = ::open(onDisk(blocks).c_str(), O_RDONLY | O_CLOEXEC)) < 0) error = errno;
    for (long long rec = from; rec <= to && !error;) {
      ++count;
      std::uint8_t npt[4];
      if (rec + 1 > to) return;
      const ssize_t got = ::pread(fd, npt, 4, off_t(rec * kTraceBlockRecl));
      if (got < 0) error = errno;
      if (got != 4) return;
      const long long n = rt::getI4(npt, 0);
      if (n < 0 || rec + n + 5 > to) return;
      rec += n + 6;
    }
  };
  long long next = horizon + 1;  // the first record not known to be reached
  for (const auto& [first, last] : reached) {
    if (first > next) countBlocks(next, first - 1);
    next = std::max(next, (long long)last + 1);
  }
  if (next <= records) countBlocks(next, records);
  if (fd >= 0) ::close(fd);
  if (!error) return count;
  why = blocks + " could not be read (" + std::strerror(error) + ")";
  return -1;
}

// A directory file cut short lists only some of the map's traces: its whole entries are read,
// and the box says what is lost to the session. Not a whole number of entries, or empty beside a
// block file with blocks in it: cut short (so that the save keeps the pair as it is now), with the
// blocks its whole entries do not reach. A whole number of entries with blocks that no entry
// reaches (cut at a whole entry): those blocks. A pair whose check could not be made is told so,
// and marked unchecked.
void cutDirectoryFile(const std::string& dir, const std::string& blocks, PairDamage& damage) {
  const long long size = sizeOf(dir), blockSize = sizeOf(blocks);
  if (size < 0) return;
  const bool whole = size % kTraceDirRecl == 0 && size > 0;
  if (!whole && size == 0 && blockSize <= 0) return;
  std::string why;
  const long long lost = unreachedBlocks(dir, blocks, why);
  if (lost > 0) damage.unreached += lost;
  auto counted = [&] {
    return std::to_string(lost) + (lost == 1 ? " block of " + blocks + " is" : " blocks of " + blocks + " are");
  };
  if (!whole) {
    const long long entries = size / kTraceDirRecl;
    DataMessageBox(" " + dir + " is cut short at " + std::to_string(size) + " bytes: " +
                       (entries == 0   ? std::string("no whole entry is left in it to read")
                        : entries == 1 ? std::string("only its one whole entry is read")
                                       : "only its " + std::to_string(entries) + " whole entries are read") +
                       ", and the traces of " + blocks +
                       " that it no longer lists (" +
                       (lost >= 0 ? counted() + " reached by none of them" : "not counted: " + why) +
                       ") are left out of the map. A save keeps both files as they are now as .BAD copies.",
                   "Velkrin Warning", 0, 3, 1);
    damage.cutAt = size;
    return;
  }
  if (lost < 0) {
    DataMessageBox(" " + dir + " and " + blocks + " could not be checked for blocks that no entry of " + dir +
                       " reaches, as when it is cut short at a whole entry: " + why + ". Its entries are read as "
                       "they come, and a save keeps both files as they are now as .BAD copies.",
                   "Velkrin Warning", 0, 3, 1);
    damage.unchecked = true;
    return;
  }
  if (lost == 0) return;
  DataMessageBox(" " + dir + " and " + blocks + " are not a whole pair: " + counted() + " reached by no entry of " + dir +
                     ", as when it is cut short at a whole entry. " +
                     (size == kTraceDirRecl ? std::string("Its one entry is")
                                            : "Its " + std::to_string(size / kTraceDirRecl) + " entries are") +
                     " read, and the traces of those blocks are left out of the map. A save keeps both files as "
                     "they are now as .BAD copies.",
                 "Velkrin Warning", 0, 3, 1);
}

// Puts the temporary pair of a working copy of the map's pair `map`, written whole and synced,
// in place of its pair. Returns kCopyOk or kCopyWriteFailed (after its box, which says which
// step failed and that the map's own files are not touched by it); a failed working copy is only
// made again.
int commitWorkingCopy(const PairNames& n, const std::string& map) {
  const std::string untouched = " The working copy of " + map + " could not be made, so TILK ends; the map's own files " +
                                map + " are not changed by it.";
  if (const int e = rt::renameFile(onDisk(n.tn1), onDisk(n.tr1))) {
    deleteTemporaryPair(n);
    copyErrorBox(" The traces could not be written to " + n.tr1 + ": " + n.tn1 + " could not be renamed to it (" +
                 std::strerror(e) + ")." + untouched);
    return kCopyWriteFailed;
  }
  std::string failed;
  if (const int e = rt::syncFolderOf(".")) {
    failed = " The folder could not be synced to the disk after " + n.tn1 + " was renamed to " + n.tr1 + " (" +
             std::strerror(e) + "): " + n.tn2 + " is removed, not renamed to " + n.tr2 + ".";
  } else if (const int e2 = rt::renameFile(onDisk(n.tn2), onDisk(n.tr2))) {
    failed = " " + n.tn2 + " could not be renamed to " + n.tr2 + " (" + std::strerror(e2) + "): it is removed.";
  } else if (const int e3 = rt::syncFolderOf(".")) {
    failed = " " + n.tr1 + " and " + n.tr2 + " are in place, but the folder could not be synced to the disk after " +
             n.tn2 + " was renamed to " + n.tr2 + " (" + std::strerror(e3) + ").";
  } else {
    return kCopyOk;
  }
  removeName(n.tn2);
  copyErrorBox(failed + untouched);
  return kCopyWriteFailed;
}

// Puts the temporary pair of a save, written whole and synced, in place of the map's pair. The
// old TR1 keeps the second name TO1 until the new TR2 is in place, and the journal, synced with
// the folder before the first rename, proves to a start after a cut which files are whose. The
// folder is synced after each rename: a power loss cannot keep the second rename without the
// first. Returns kCopyOk or kCopyWriteFailed; every failure's box says what is on disk.
int commitSave(const PairNames& n) {
  const bool hadOld = exists(n.tr1);
  bool journal = false;
  // Before the first rename nothing of the map has changed: the box gives the step that failed
  // and the system's reason.
  auto unchanged = [&](const std::string& step, int error) {
    deleteTemporaryPair(n);
    removeName(n.to1);
    if (journal && syncFolder()) removeName(n.tj1);
    if (!journal) removeName(n.tj1);
    copyErrorBox(" The traces could not be written to " + n.tr1 + ": the map's files are left unchanged" +
                 (step.empty() ? std::string() : " (" + step + (error ? ": " + std::string(std::strerror(error)) : "") + ")") +
                 "." + tryAgain(error, true));
    return kCopyWriteFailed;
  };
  SaveJournal j;
  if (!gWrittenDir.of(n.tn1, j.new1) || !gWrittenBlocks.of(n.tn2, j.new2) || !sumOf(n.tr1, j.old1) ||
      !sumOf(n.tr2, j.old2))
    return unchanged("the new and the old pair could not be read to be checked", 0);
  if (int e = 0; hadOld && !keepCopy(n.tr1, n.to1, &e))
    return unchanged(n.to1 + ", a second name of the old " + n.tr1 + " kept until the new pair is in place, could not "
                     "be made", e);
  if (const int e = writeJournal(n, j)) return unchanged("the save's journal " + n.tj1 + " could not be written", e);
  journal = syncFolder();
  if (!journal)
    return unchanged("the folder could not be synced to the disk after the save's journal " + n.tj1 + " was written",
                     rt::syncFolderOf("."));
  if (const int e = rt::renameFile(onDisk(n.tn1), onDisk(n.tr1)))
    return unchanged(n.tn1 + " could not be renamed to " + n.tr1, e);
  const bool synced = syncFolder();
  if (!synced || !renameTo(n.tn2, n.tr2)) {
    const std::string what = synced ? " " + n.tn2 + " could not be renamed to " + n.tr2
                                    : " The folder of " + n.pair() + " could not be synced to the disk after " + n.tn1 +
                                          " was renamed to " + n.tr1;
    const bool back = hadOld ? renameTo(n.to1, n.tr1) : removeName(n.tr1);
    if (back && syncFolder()) {
      removeName(n.tn2);
      if (syncFolder()) removeName(n.tj1);
      copyErrorBox(what + ": the map's files are left unchanged");
    } else if (back) {
      copyErrorBox(what + ". The map's old " + n.tr1 + " is put back, so its files hold the traces as they were, but "
                   "the folder could not be synced to the disk: TILK checks the pair before its next save and at its "
                   "next start, and says what it did.");
    } else {
      copyErrorBox(what + ", nor could the map's old " + n.tr1 + " be put back: TILK puts the pair in order before its "
                   "next save and at its next start, and says what it did.");
    }
    return kCopyWriteFailed;
  }
  if (!syncFolder()) {
    copyErrorBox(" " + n.pair() + " are written, but their folder could not be synced to the disk: the save may not "
                 "outlast a power loss. TILK checks the pair before its next save and at its next start.");
    return kCopyWriteFailed;
  }
  // Without the journal, a start takes a TO1 that holds the bytes of TR1 for a save that had not
  // begun to rename: the journal stays while TO1 may be there.
  auto saved = [&](const std::string& but) {
    DataMessageBox(" " + n.pair() + " are saved, but " + but, "Velkrin Warning", 0, 3, 1);
    return kCopyOk;
  };
  if (hadOld && !removeName(n.to1))
    return saved(n.to1 + ", their directory file as it was before this save, could not be removed: it is kept with "
                 "the save's journal " + n.tj1 + ", and TILK removes both at its next start.");
  // A TO1 whose removal is not yet on disk still tells such a start that this save was done
  // while the new TR1 differs from it; when the new TR1 is the old one byte for byte (only
  // blocks changed, as by a rename of a location), the removal is synced before the journal goes.
  if (hadOld && j.new1 == j.old1 && !syncFolder())
    return saved("their folder could not be synced to the disk after " + n.to1 + " was removed: the save's journal " +
                 n.tj1 + " is kept, and TILK removes it at its next start.");
  if (!removeName(n.tj1))
    return saved("the save's journal " + n.tj1 + " could not be removed: TILK removes it at its next start.");
  return kCopyOk;
}

// The steps both copies share: a new pair built under the temporary names beside the target's,
// the read slot's live traces copied into it, the new pair synced to the disk and checked there.

// The live traces copied into the new pair.
struct CopiedTraces {
  bool written = true;              // every record was written
  long long records = 0;            // the block records the new pair must hold
  std::vector<std::string> unread;  // the live entries whose blocks could not be read
  std::vector<std::string> renamed; // the entries whose names differ from their blocks'; the blocks' are taken
  float farthest = 0;               // the largest map coordinate that the origin shifts
};

// The current entry, as a box names an entry whose block could not be read.
std::string unreadName(int entry) {
  const TraceBuffer& b = gTraceBuffer;
  return (b.TraceName == kLocationMark ? std::string("a location") : std::string(b.TraceName.trimmed())) + " (entry " +
         std::to_string(entry) + ")";
}

// The largest magnitude of the current trace's map coordinates that the project origin shifts
// (plan maps X and Y, sections their horizontal axis, angled sections none), over its points
// (of a location or bar only point 1, the one stored in world coordinates). Not inlined: in the
// copy's loop the maxima were kept in memory, and this loop runs over every point of a save.
[[gnu::noinline]] float farthestShifted(bool location) {
  const TraceBuffer& b = gTraceBuffer;
  const int t = b.SlotMapType[b.ReadSlot];
  const bool shiftsX = t >= 1 && t <= 5, shiftsY = t == 1;
  if (!shiftsX) return 0;
  const float none = b.NoPoint;
  float farX = 0, farY = 0;
  const int n = location ? std::min(b.TraceNpt, 1) : b.TraceNpt;
  for (int i = 1; i <= n; ++i) {
    if (b.TraceX[i] == none) continue;
    const float x = std::fabs(b.TraceX[i]), y = std::fabs(b.TraceY[i]);
    farX = farX < x ? x : farX;
    farY = farY < y ? y : farY;
  }
  return shiftsY ? std::max(farX, farY) : farX;
}

// A stored name for a box: its printable characters, the others as \xNN; trailing blanks go.
std::string shownName(const rt::Text<16>& name) {
  std::string out;
  for (const char ch : name.trimmed()) {
    const auto u = static_cast<unsigned char>(ch);
    if (u >= 0x20 && u < 0x7f) {
      out += ch;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    }
  }
  return out;
}

// The entry read last names its trace otherwise than its block, which holds the name a second
// time: the entry is damaged, and the block's name is taken. A block in the form WriteLocation
// gives a location (5 points, the X of point 3 the length of its name, stored as it is) was a
// location's, or a bar's where the damaged name holds more of a bar's mark, whose entry held
// that mark; its points are read again as such. False when the block cannot be read again.
bool takeBlockName(const rt::Text<16>& block) {
  TraceBuffer& b = gTraceBuffer;
  const std::string_view damaged = b.TraceName.view();
  rt::Text<16> again;
  if (b.TraceNpt == 5) {
    const auto bars = std::count(damaged.begin(), damaged.end(), '|');
    b.TraceName = bars > std::count(damaged.begin(), damaged.end(), '\\') ? kBarName : kLocationMark;
    if (ReadTracePoints(again) == 0 && b.TraceNpt == 5 && b.TraceX[3] == float(block.len())) return true;
  }
  b.TraceName = block;
  return ReadTracePoints(again) == 0;
}

// The entry as a box names one whose name differs from its block's: by the block's name.
std::string renamedName(int entry, const rt::Text<16>& damaged) {
  const TraceBuffer& b = gTraceBuffer;
  const std::string what = b.TraceName == kDeletedName ? std::string("a deleted trace")
                           : b.TraceName == kLocationMark ? "the location " + shownName(b.LocationName)
                           : b.TraceName == kBarName      ? "the bar " + shownName(b.LocationName)
                                                          : shownName(b.TraceName);
  return what + " (entry " + std::to_string(entry) + " reads \"" + shownName(damaged) + "\")";
}

// The names of a list, up to kNamedUnread of them, the rest counted.
std::string namedList(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t k = 0; k < names.size() && k < kNamedUnread; ++k) out += (k ? ", " : "") + names[k];
  if (names.size() > kNamedUnread) out += " and " + std::to_string(names.size() - kNamedUnread) + " more";
  return out;
}

// The new pair (TN1, TN2) made empty in the write slot; any earlier temporary files of a copy go
// first, in the order that keeps a lone TN2 meaningful.
bool startNewPair(const rt::Text<16>& target, const PairNames& n, int ws) {
  deleteTemporaryPair(n);
  rt::clearWriteFailure();
  gTraceBuffer.OpenSlot = ws;
  if (OPNFIL(target, 1, "TN") != 0) {
    deleteTemporaryPair(n);
    return false;
  }
  step();
  return true;
}

// Appends the live entries 1 .. count of the read slot to the new pair, each with one block. An
// unreadable block was reported by the reader; it is not carried into the copy. A directory
// entry that cannot be read ends the program (" Unexpected EOF in copyit ", with the file and
// the system's reason). With blockNames, an entry whose name differs from its block's takes the
// block's (takeBlockName).
CopiedTraces copyTraces(int count, const PairNames& n, bool blockNames) {
  TraceBuffer& b = gTraceBuffer;
  const int rs = b.ReadSlot, ws = b.WriteSlot;
  CopiedTraces c;
  c.records = b.TR2Count[ws];
  // The new pair is synced and checked whole afterwards and thrown away on any failure: its
  // records need no flush each.
  struct Deferred {
    Deferred() { DeferTraceFlushes(true); }
    ~Deferred() { DeferTraceFlushes(false); }
  } deferred;
  for (int i = 1; i <= count; ++i) {
    b.SlotRec[rs] = i;
    float xmin, xmax, ymin, ymax;
    errno = 0;
    if (ReadTraceHead(xmin, xmax, ymin, ymax) != 0) {
      const int cause = errno;
      CloseSlot(ws);
      deleteTemporaryPair(n);
      const std::string file = rt::unitPath(b.SlotUnit1[rs]);
      DataMessageBox(" Unexpected EOF in copyit : " + file.substr(file.rfind('/') + 1) + " could not be read at entry " +
                         std::to_string(i) + " (" + (cause ? std::strerror(cause) : "it ends before it") + ").",
                     "Velkrin Error", 0, 4, 1);
      StopProgram();
    }
    if (b.TraceName == kDeletedName) continue;
    rt::Text<16> block;
    if (ReadTracePoints(block) != 0) {
      c.unread.push_back(unreadName(i));
      continue;
    }
    const bool damaged = blockNames && b.TraceName != kLocationMark && b.TraceName != kBarName && block != b.TraceName;
    if (damaged) {
      const rt::Text<16> name = b.TraceName;
      if (!takeBlockName(block)) {
        c.unread.push_back(unreadName(i));
        continue;
      }
      c.renamed.push_back(renamedName(i, name));
      if (b.TraceName == kDeletedName) continue;
    }
    // Nothing changed the trace in the copy: its stored records are copied, so that its world
    // coordinates come back bit for bit whatever the origin.
    const bool location = b.TraceName == kLocationMark || b.TraceName == kBarName;
    if (location) b.LocationName = block;
    const float far = farthestShifted(location);
    b.SlotRec[ws] = b.SlotCount[ws] + 1;
    const int st = CopyTrace();
    if (st == kTraceReadError) {
      c.unread.push_back(unreadName(i));
      continue;
    }
    if (st != 0) {
      c.written = false;
      break;
    }
    // A damaged entry is not the origin's fault.
    if (!damaged) c.farthest = std::max(c.farthest, far);
    c.records += b.TraceNpt + 6;
    step();
  }
  return c;
}

// A file read front to back in large pieces, without a copy per record: take(k) gives the next
// k bytes in one piece (at most kPiece), nullptr once the file holds no more or a read failed.
class PieceReader {
 public:
  static constexpr std::size_t kPiece = std::size_t(1) << 20;
  explicit PieceReader(int fd) : fd_(fd), buf_(std::make_unique_for_overwrite<std::uint8_t[]>(kPiece)) {}
  const std::uint8_t* take(std::size_t k) {
    if (k > kPiece) return nullptr;
    if (end_ - at_ < k) {
      std::memmove(buf_.get(), buf_.get() + at_, end_ - at_);
      end_ -= at_;
      at_ = 0;
      while (end_ < k) {
        const ssize_t got = ::pread(fd_, buf_.get() + end_, kPiece - end_, off_t(next_));
        if (got <= 0) return nullptr;
        end_ += std::size_t(got);
        next_ += got;
      }
    }
    const std::uint8_t* p = buf_.get() + at_;
    at_ += k;
    return p;
  }

 private:
  int fd_;
  std::unique_ptr<std::uint8_t[]> buf_;
  std::size_t at_ = 0, end_ = 0;
  long long next_ = 0;
};

// An open file closed with its object.
struct OpenFd {
  int fd;
  OpenFd(const std::string& path, int flags) : fd(path.empty() ? -1 : ::open(path.c_str(), flags | O_CLOEXEC)) {}
  ~OpenFd() {
    if (fd >= 0) ::close(fd);
  }
  OpenFd(const OpenFd&) = delete;
  OpenFd& operator=(const OpenFd&) = delete;
};

// All of `from` (size bytes) into the empty file `to`, copied by the kernel, or else read and
// written in pieces; false when neither could copy it whole.
bool copyFileBytes(int from, int to, long long size) {
  long long done = 0;
  while (done < size) {
    loff_t in = done, out = done;
    const ssize_t n = ::copy_file_range(from, &in, to, &out, std::size_t(size - done), 0);
    if (n <= 0) break;
    done += n;
  }
  if (done == size) return true;
  std::vector<std::uint8_t> piece(PieceReader::kPiece);
  while (done < size) {
    const std::size_t want = std::size_t(std::min<long long>(size - done, (long long)piece.size()));
    const ssize_t got = ::pread(from, piece.data(), want, off_t(done));
    if (got <= 0) return false;
    for (ssize_t put = 0; put < got;) {
      const ssize_t w = ::pwrite(to, piece.data() + put, std::size_t(got - put), off_t(done + put));
      if (w <= 0) return false;
      put += w;
    }
    done += got;
  }
  return true;
}

// The read slot's pair copied whole, when the copy trace by trace (copyTraces) would write it
// byte for byte: no deleted entry; the blocks in the order of their entries, from the first
// record to the last of the file, each pointed at as its entry's block before its last rewrite
// too; every block whole and readable as ReadTracePoints reads it, its coordinates map
// coordinates, its name record (of a trace: the entry's name, byte for byte), count record
// (the count and 12 blanks) and attribute records as the copy writes them. Each entry's checks
// are the reader's; the farthest shifted coordinate is taken as the copy takes it. False, with
// the new pair still empty, for any pair that is not so: it is then copied trace by trace, which
// tells what it finds. The last trace is left in the trace buffer, as the copy leaves it.
bool copyWholePair(int count, int ws, CopiedTraces& c) {
  TraceBuffer& b = gTraceBuffer;
  const int rs = b.ReadSlot;
  if (count < 1 || b.KeepAttrs != 1 || b.SlotCount[ws] != 0 || b.TR2Count[ws] != 0) return false;
  // Counting the records flushes what the slots' units hold.
  const long long records = rt::recordCount(b.SlotUnit2[rs]);
  if (rt::recordCount(b.SlotUnit1[rs]) != count || rt::recordCount(b.SlotUnit1[ws]) != 0 ||
      rt::recordCount(b.SlotUnit2[ws]) != 0)
    return false;
  const OpenFd dir(rt::unitPath(b.SlotUnit1[rs]), O_RDONLY), blocks(rt::unitPath(b.SlotUnit2[rs]), O_RDONLY);
  struct stat s1 {}, s2 {};
  if (dir.fd < 0 || blocks.fd < 0 || ::fstat(dir.fd, &s1) != 0 || ::fstat(blocks.fd, &s2) != 0 ||
      s1.st_size != (long long)count * kTraceDirRecl || s2.st_size != records * kTraceBlockRecl)
    return false;
  const int t = b.SlotMapType[rs];
  const bool shiftsX = t >= 1 && t <= 5, shiftsY = t == 1;
  const float none = b.NoPoint;
  constexpr double kFloatMax = std::numeric_limits<float>::max();
  static_assert(std::endian::native == std::endian::little, "a point's reals are loaded as they lie");
  MapOrigin o;
  bool originTaken = false;
  PieceReader entries(dir.fd), recs(blocks.fd);
  long long next = 1;
  float farthest = 0;
  for (int i = 1; i <= count; ++i) {
    const std::uint8_t* e = entries.take(kTraceDirRecl);
    if (!e) return false;
    const rt::Text<16> name(rt::getText(e, 0, 16));
    if (name == kDeletedName) return false;
    const bool location = name == kLocationMark || name == kBarName;
    const long long first = rt::getI4(e, 48), last = rt::getI4(e, 52);
    if (first != next || rt::getI4(e, 56) != first || rt::getI4(e, 60) != last) return false;
    const long long span = last - first - 5;
    if (span < 0 || span > kMaxTracePoints || last > records) return false;
    const std::uint8_t* r = recs.take(std::size_t(span + 6) * kTraceBlockRecl);
    if (!r || rt::getI4(r, kTraceBlockRecl) != span) return false;
    if (!std::all_of(r + kTraceBlockRecl + 4, r + 2 * kTraceBlockRecl, [](std::uint8_t ch) { return ch == ' '; }))
      return false;
    if (!location && std::memcmp(e, r, 16) != 0) return false;
    const int npt = int(span);
    if (npt > 0 && !originTaken) {
      o = MapOriginOf(t);
      originTaken = true;
    }
    const int farPoints = !shiftsX ? 0 : location ? std::min(npt, 1) : npt;
    float farX = 0, farY = 0;
    const std::uint8_t* p = r + 6 * kTraceBlockRecl;
    if (location) {
      for (int k = 1; k <= npt; ++k, p += kTraceBlockRecl) {
        const double x = rt::getR8(p, 0), y = rt::getR8(p, 8);
        const double mx = k == 1 ? x - o.x : x, my = k == 1 ? y - o.y : y;
        if (!(std::fabs(mx) <= kFloatMax && std::fabs(my) <= kFloatMax)) return false;
        const float fx = float(mx);
        if (k > farPoints || fx == none) continue;
        farX = std::fabs(fx);
        farY = std::fabs(float(my));
      }
    } else {
      // Two lanes (X, Y) a point, without a branch: a point whose X is the missing point's adds
      // 0 to maxima that are never below it. The lanes' conversion rounds as float() does.
      const __m128d origin = _mm_set_pd(o.y, o.x), limit = _mm_set1_pd(kFloatMax);
      const __m128d absD = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
      const __m128 absF = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)), missing = _mm_set1_ps(none);
      __m128d fitsAll = _mm_castsi128_pd(_mm_set1_epi32(-1));
      __m128 far = _mm_setzero_ps();
      for (int k = 1; k <= npt; ++k, p += kTraceBlockRecl) {
        const __m128d m = _mm_sub_pd(_mm_loadu_pd(reinterpret_cast<const double*>(p)), origin);
        const __m128d ok = _mm_cmple_pd(_mm_and_pd(m, absD), limit);
        fitsAll = _mm_and_pd(fitsAll, ok);
        const __m128 f = _mm_cvtpd_ps(_mm_and_pd(m, ok));
        const __m128 counted = _mm_cmpneq_ps(_mm_shuffle_ps(f, f, 0), missing);
        far = _mm_max_ps(_mm_and_ps(counted, _mm_and_ps(f, absF)), far);
      }
      const bool fits = _mm_movemask_pd(fitsAll) == 3;
      farX = _mm_cvtss_f32(far);
      farY = _mm_cvtss_f32(_mm_shuffle_ps(far, far, 1));
      if (!fits) return false;
      if (farPoints == 0) farX = farY = 0;
    }
    farthest = std::max(farthest, shiftsY ? std::max(farX, farY) : farX);
    next = last + 1;
  }
  if (next != records + 1) return false;
  const OpenFd newDir(rt::unitPath(b.SlotUnit1[ws]), O_WRONLY), newBlocks(rt::unitPath(b.SlotUnit2[ws]), O_WRONLY);
  if (newDir.fd < 0 || newBlocks.fd < 0 || !copyFileBytes(dir.fd, newDir.fd, s1.st_size) ||
      !copyFileBytes(blocks.fd, newBlocks.fd, s2.st_size)) {
    // Should a truncation fail, the copy trace by trace leaves bytes past its own, and the check of
    // the new pair's size fails it.
    for (const int fd : {newDir.fd, newBlocks.fd}) {
      if (fd >= 0) {
        [[maybe_unused]] const int r = ::ftruncate(fd, 0);
      }
    }
    return false;
  }
  b.SlotCount[ws] = count;
  b.TR2Count[ws] = int(records);
  c.records = records;
  c.farthest = farthest;
  // The trace buffer as the copy of the last trace leaves it.
  b.SlotRec[rs] = count;
  float xmin, xmax, ymin, ymax;
  rt::Text<16> block;
  if (ReadTraceHead(xmin, xmax, ymin, ymax) == 0 && ReadTracePoints(block) == 0 &&
      (b.TraceName == kLocationMark || b.TraceName == kBarName))
    b.LocationName = block;
  b.SlotRec[ws] = count;
  step();
  return true;
}

// The new pair reaches the disk whole, and is checked there, before it replaces the target's.
// False, with the temporary pair deleted and a box, when it does not.
bool finishNewPair(const PairNames& n, int ws, const CopiedTraces& c, bool saveBack) {
  TraceBuffer& b = gTraceBuffer;
  const int entries = b.SlotCount[ws];
  const int records = b.TR2Count[ws];
  bool ok = c.written;
  if (rt::syncUnit(b.SlotUnit2[ws]) != rt::kOk || rt::syncUnit(b.SlotUnit1[ws]) != rt::kOk) ok = false;
  CloseSlot(ws);
  if (ok && (records != c.records || sizeOf(n.tn1) != (long long)entries * kTraceDirRecl ||
             sizeOf(n.tn2) != (long long)records * kTraceBlockRecl))
    ok = false;
  if (ok) {
    step();
    return true;
  }
  // The file whose write failed, and why (a disk that filled up): the first failure of the copy.
  const rt::WriteFailure& f = rt::firstWriteFailure();
  const std::string file = f.path.substr(f.path.rfind('/') + 1);
  const std::string of = saveBack ? n.pair() : "the working copy " + n.pair();
  const std::string where = file == onDisk(n.tn1) || file == n.tn1   ? n.tn1 + ", the new directory file of " + of
                            : file == onDisk(n.tn2) || file == n.tn2 ? n.tn2 + ", the new block file of " + of
                                                                     : n.tr1;
  deleteTemporaryPair(n);
  copyErrorBox(" The traces could not be written to " + where +
               (f.error && where != n.tr1 ? " (" + std::string(std::strerror(f.error)) + ")" : "") +
               ": the map's files are left unchanged." + tryAgain(f.error, saveBack));
  return false;
}

// A copy that did not replace the target's pair leaves the write slot closed and empty.
int copyFailed(int ws) {
  gTraceBuffer.SlotCount[ws] = 0;
  gTraceBuffer.TR2Count[ws] = 0;
  return kCopyWriteFailed;
}

// The map's own pair (read slot), opened for reading only: a missing one is made empty, after a
// block file with traces in it is kept; a pair with temporaries of a save beside it, or a file of
// it that cannot be looked at, is not opened. A directory file cut short (or one that could not
// be checked so) is told, and goes into `damage`.
bool openMapPair(const rt::Text<16>& source, const rt::Text<2>& kind, PairDamage& damage) {
  const std::string src1(StemExt(source, kind[0], kind[1], '1').trimmed());
  const std::string src2(StemExt(source, kind[0], kind[1], '2').trimmed());
  if (kind == "TR" && PairPending(source) && !leftWhole(PairNames(source))) {
    copyErrorBox(" " + PairNames(source).pair() + " are not opened: files of a save that was cut short are beside "
                 "them (" + leftFiles(PairNames(source)) + ").");
    return false;
  }
  // A name that is there but leads to nothing that can be looked at (a link that loops) is not a
  // missing file, which the pair would be made anew over.
  for (const std::string* f : {&src1, &src2}) {
    if (exists(*f)) continue;
    if (const std::string why = rt::notAFile(onDisk(*f)); !why.empty()) {
      copyErrorBox(" " + *f + " cannot be read (" + why + "): the map is not opened, and its files are left as they are.");
      return false;
    }
  }
  if (!exists(src1) || (!exists(src2) && sizeOf(src1) == 0)) return startEmptyPair(source, kind, src1, src2);
  if (kind == "TR") cutDirectoryFile(src1, src2, damage);
  gTraceBuffer.OpenSlot = gTraceBuffer.ReadSlot;
  return OPNFIL(source, 0, kind, true) == 0;
}

// A single-precision map coordinate this far from the origin holds a point only to half the
// spacing of the reals there; a map whose points lie where that is coarser than 0.01 is told
// at the start of its session, naming the project control file whose origin puts them there.
// An origin that was not read from the file (missing, unopened, its line cut) is the default,
// already told at start-up; the save is refused then, and this box would blame the file's origin.
void farOriginBox(const std::string& pair, float farthest) {
  const int unread = PlacingLineUnread();
  if (unread == kFileUnopened || unread == 2) return;
  const double half = (double(std::nextafter(farthest, INFINITY)) - farthest) / 2;
  if (!(half > 0.01)) return;
  auto number = [](double v) {
    std::string t = rt::format("(F15.4)", {v});
    return t.substr(std::min(t.find_first_not_of(' '), t.size()));
  };
  std::ostringstream far, hold;
  far.imbue(std::locale::classic());
  hold.imbue(std::locale::classic());
  far << std::fixed << std::setprecision(0) << farthest;
  hold << half;
  const ProjectParams& p = gProjectParams;
  DataMessageBox(" The origin in " + std::string(kProjectFile) + " (X " + number(p.ProjX0) + ", Y " + number(p.ProjY0) +
                     ") puts points of " + pair + " as far as " + far.str() +
                     " from it, where the session's map coordinates hold a point only to " + hold.str() + ". Traces the session does not change are saved as they are; "
                     "points digitized or changed are rounded so. Check the origin in " + std::string(kProjectFile) +
                     ".",
                 "Velkrin Warning", 0, 3, 1);
}

// Session start: the map's pair copied into the working pair, which stays open in the write
// slot. A map without traces first gets its border and topography (Initmap), outside pit
// design.
int makeWorkingCopy(const rt::Text<16>& source, const rt::Text<16>& target, bool openSource, PairDamage* out) {
  TraceBuffer& b = gTraceBuffer;
  const int rs = b.ReadSlot, ws = b.WriteSlot;
  const PairNames n(target);
  const rt::Text<2> kind = tieMode() ? "TU" : "TR";
  const std::string src1(StemExt(source, kind[0], kind[1], '1').trimmed());
  const std::string src2(StemExt(source, kind[0], kind[1], '2').trimmed());
  PairDamage damage;
  if (out) *out = {};
  if (openSource && !openMapPair(source, kind, damage)) return kCopyOpenFailed;
  if (!startNewPair(target, n, ws)) return kCopyOpenFailed;
  int count = b.SlotCount[rs];
  if (count == 0 && !pitMode() && gDataHooks.Initmap) {
    gDataHooks.Initmap();
    count = b.SlotCount[rs];
  }
  CopiedTraces c;
  if (!copyWholePair(count, ws, c)) c = copyTraces(count, n, true);
  damage.unread += int(c.unread.size());
  damage.renamed = int(c.renamed.size());
  if (out) *out = damage;
  if (!finishNewPair(n, ws, c, false) || commitWorkingCopy(n, src1 + " and " + src2) != kCopyOk) return copyFailed(ws);
  if (!c.renamed.empty()) {
    const bool one = c.renamed.size() == 1;
    DataMessageBox(" " + (one ? "The name of 1 entry of " + src1 + " differs from the name its block in " + src2 + " holds"
                              : "The names of " + std::to_string(c.renamed.size()) + " entries of " + src1 +
                                    " differ from the names their blocks in " + src2 + " hold") +
                       ", as when " + (one ? "the entry is" : "the entries are") + " damaged: " + namedList(c.renamed) +
                       ". The session takes the names of the blocks, and a save keeps both files as they are now as "
                       ".BAD copies.",
                   "Velkrin Warning", 0, 3, 1);
  }
  farOriginBox(src1 + " and " + src2, c.farthest);
  b.OpenSlot = ws;
  if (OPNFIL(target, 0, "TR") != 0) return kCopyOpenFailed;
  return kCopyOk;
}

// Exit and Save: the working pair copied back over the map's pair, which is reopened for
// reading only. A missing working pair is an error, and one without traces is copied as it is; a
// save that cannot carry every live trace is not made. Files left by an earlier save of the
// map are put in order first.
int saveWorkingCopy(const rt::Text<16>& source, const rt::Text<16>& target, bool openSource, PairDamage* damage) {
  TraceBuffer& b = gTraceBuffer;
  const int rs = b.ReadSlot, ws = b.WriteSlot;
  const rt::Text<2> kind = tieMode() ? "TU" : "TR";
  const PairNames n(target);
  if (damage) *damage = {};
  if (openSource) {
    const std::string src1(StemExt(source, kind[0], kind[1], '1').trimmed());
    if (!exists(src1)) {
      copyErrorBox(" The working copy " + src1 + " is missing: the map's traces are left unchanged");
      return kCopySourceMissing;
    }
    b.OpenSlot = rs;
    if (OPNFIL(source, 0, kind) != 0) return kCopyOpenFailed;
  }
  if (PairPending(target)) {
    // An earlier save of this session was cut short: its files are put in order first.
    const PairRecoveryReport r = RecoverPair(target);
    RecoveryBox(target, r);
    if (PairPending(target)) return kCopyWriteFailed;
  }
  if (!startNewPair(target, n, ws)) return kCopyOpenFailed;
  for (const auto& tap : {std::pair{&gWrittenDir, b.SlotUnit1[ws]}, std::pair{&gWrittenBlocks, b.SlotUnit2[ws]}}) {
    // Named apart: clang 14 cannot capture a structured binding.
    auto* const sum = tap.first;
    const int unit = tap.second;
    sum->start();
    rt::tapWrites(unit, [sum](long long offset, const std::uint8_t* bytes, std::size_t n) { sum->add(offset, bytes, n); });
  }
  // The working copy's names are the session's own: they are copied as they are.
  const CopiedTraces c = copyTraces(b.SlotCount[rs], n, false);
  if (damage) damage->unread = int(c.unread.size());
  if (!finishNewPair(n, ws, c, true)) return copyFailed(ws);
  if (!c.unread.empty()) {
    deleteTemporaryPair(n);
    copyErrorBox(" The map is not saved: traces of the working copy could not be read: " + namedList(c.unread) + ". " + n.pair() +
                 " are left unchanged.");
    return copyFailed(ws);
  }
  if (commitSave(n) != kCopyOk) return copyFailed(ws);
  b.OpenSlot = ws;
  if (OPNFIL(target, 0, "TR", true) != 0) return kCopyOpenFailed;
  return kCopyOk;
}

}  // namespace

int copyit(const rt::Text<16>& source, const rt::Text<16>& target, bool openSource, bool saveBack,
           PairDamage* damage) {
  return saveBack ? saveWorkingCopy(source, target, openSource, damage)
                  : makeWorkingCopy(source, target, openSource, damage);
}

int SaveAscii(std::string_view fileName) {
  TraceBuffer& b = gTraceBuffer;
  std::string path(rt::trimRight(fileName));
  const bool interactive = path.size() <= 1;
  if (interactive) {
    path.clear();
    if (!kit::selectFile(kit::FileSave | kit::FileConfirmOverwrite | kit::FileKeepFilter, path,
                         "QV topo file|*.cnt;*.pit|QV CNT file|*.cnt|QV PIT file|*.pit|All Files|*.*|",
                         "Select File for Saving Current Polylines") ||
        path.empty())
      return 2;
  }

  rt::closeUnit(kAsciiUnit);
  // Opened for writing: a folder of that name, or a file that may only be read, cannot be opened.
  errno = 0;
  if (const int st = rt::openUnit(kAsciiUnit, path, rt::FileStatus::Unknown, rt::Access::Sequential, 0, rt::Action::Write);
      st != rt::kOk) {
    const int cause = errno;
    ui::Beep();
    const std::string why = st == rt::kNotAFile || cause ? ": " + rt::whyNotOpened(st, path, cause) : "";
    DataMessageBox("ERROR: Could not open specified file " + path + why, "ASCII File Open Error", 1, 3, 1);
    rt::closeUnit(kAsciiUnit);
    return 1;
  }

  const int rs = b.ReadSlot;
  const int n = rs >= 1 && rs <= kTraceSlots ? b.SlotCount[rs] : 0;
  int polylines = 0, written = 0;
  bool writeOk = true;
  rt::clearWriteFailure();
  for (int i = 1; i <= n; ++i) {
    b.SlotRec[rs] = i;
    float xmin, xmax, ymin, ymax;
    if (ReadTraceHead(xmin, xmax, ymin, ymax) != 0) {
      rt::closeUnit(kAsciiUnit);
      return 0;
    }
    if (b.TraceName == kDeletedName || b.TraceName == kLocationMark || b.TraceName == kBarName)
      continue;
    ++polylines;
    if (interactive && gDataHooks.NameOnLevel) {
      bool atTop = false, atBottom = false;
      if (!gDataHooks.NameOnLevel(b.TraceName, atTop, atBottom)) continue;
    }
    double value = 0;
    std::string_view name = b.TraceName.trimmed();
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    if (!rt::parseReal(name, value)) continue;
    // Elevations are single-precision reals: the header shows the value as one.
    const float elev = float(value);
    rt::Text<16> block;
    if (ReadTracePoints(block) != 0) continue;
    const int type = gMapGeometry.CurMapType;
    int st = rt::writeFormatted(kAsciiUnit, "(F8.1,' 0.0  0.0  ',I5)", {elev, b.TraceNpt});
    for (int k = 1; k <= b.TraceNpt && st == rt::kOk; ++k)
      st = rt::writeFormatted(kAsciiUnit, "(2F15.3)",
                              {XGLOBAL(b.TraceX[k], type), YGLOBAL(b.TraceY[k], type)});
    if (st != rt::kOk) {
      writeOk = false;
      break;
    }
    ++written;
  }
  // The file is on the disk, name and all, before it is reported written: an exit backup is the
  // last copy of the work a user chose not to save. A write that fails (a full disk) and a sync
  // that fails after the file was written whole are told apart, with the system's reason.
  if (writeOk && rt::flushUnit(kAsciiUnit) != rt::kOk) writeOk = false;
  int unsynced = 0;
  if (writeOk && rt::syncUnit(kAsciiUnit) != rt::kOk) unsynced = rt::firstWriteFailure().error;
  if (rt::closeUnit(kAsciiUnit) != rt::kOk) writeOk = false;
  if (writeOk && !unsynced) unsynced = rt::syncFolderOf(path);
  if (!writeOk) {
    const int cause = rt::firstWriteFailure().error;
    ui::Beep();
    DataMessageBox("ERROR: Could not write specified file " + path + (cause ? ": " + std::string(std::strerror(cause)) : "") +
                       ". It holds only part of the polylines.",
                   "ASCII File Save Error", 1, 3, 1);
    return 1;
  }
  if (unsynced) {
    ui::Beep();
    DataMessageBox("The file " + path + " is written whole, but it could not be synced to the disk (" +
                       std::strerror(unsynced) + "): a power loss may lose it.",
                   "ASCII File Save Error", 1, 3, 1);
    return 1;
  }
  if (interactive) {
    ui::Beep();
    DataMessageBox(" Saved " + rt::format("(I6)", {written}) + " Records out of " +
                       rt::format("(I6)", {polylines}),
                   "ASCII File Save Results", 1, 4, 1);
  }
  return 0;
}

}  // namespace common
