// TILK on a copy of the demo project with damaged inputs, a shared or read-only folder and odd
// answer-set values: what it writes (or leaves alone) is read back byte for byte by the test.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <zlib.h>

#include "otheruser.h"
#include "smalldisk.h"
#include "tilkrun.h"

namespace fs = std::filesystem;
using namespace tilkrun;

namespace {

// Every map's trace pairs and the map catalogue of the folder, by file name.
std::map<std::string, std::string> mapFiles(const fs::path& d) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(d)) {
    const std::string n = e.path().filename().string();
    const std::string ext = e.path().extension().string();
    std::error_code ec;
    if (n.rfind("TILK.", 0) == 0 || !e.is_regular_file(ec)) continue;  // the working copy; a FIFO is not read
    if (ext == ".TR1" || ext == ".TR2" || ext == ".TU1" || ext == ".TU2" || ext == ".NMS") out[n] = readFile(e.path());
  }
  return out;
}

// The project control file with the first 15-column field of its origin line (line 2, after
// the leading blank) replaced.
std::string pcfWithOriginX(const fs::path& d, const std::string& field) {
  std::string pcf = readFile(d / "VK6X0000.PCF");
  const std::size_t line2 = pcf.find('\n') + 1;
  return pcf.replace(line2 + 1, 15, field);
}

}  // namespace

// The project control file with its origin line (line 2) replaced.
std::string pcfWithOriginLine(const fs::path& d, const std::string& line) {
  std::string pcf = readFile(d / "VK6X0000.PCF");
  const std::size_t line2 = pcf.find('\n') + 1;
  return pcf.replace(line2, pcf.find('\n', line2) - line2, line);
}

// Without a whole project control file the map points would pass through a wrong origin: Exit
// and Save writes nothing, says why, and the session goes on until left without saving. A blank
// or missing origin field is no origin, nor is one no survey can have.
TEST(TilkDamage, AnUnreadableProjectFileSavesNoMap) {
  struct Case {
    const char* what;
    std::string (*pcf)(const fs::path& d);
  } cases[] = {
      {"empty", [](const fs::path&) { return std::string(); }},
      {"NaN origin", [](const fs::path& d) { return pcfWithOriginX(d, "            NaN"); }},
      {"cut before the origin",
       [](const fs::path& d) { return readFile(d / "VK6X0000.PCF").substr(0, readFile(d / "VK6X0000.PCF").find('\n') + 1); }},
      {"origin line blank", [](const fs::path& d) { return pcfWithOriginLine(d, "                "); }},
      {"origin line empty", [](const fs::path& d) { return pcfWithOriginLine(d, ""); }},
      {"origin line a tab", [](const fs::path& d) { return pcfWithOriginLine(d, "\t"); }},
      {"origin line a comma", [](const fs::path& d) { return pcfWithOriginLine(d, ","); }},
      {"origin X only", [](const fs::path& d) { return pcfWithOriginLine(d, "     451200.0000"); }},
      {"origin Y beyond any survey",
       [](const fs::path& d) { return pcfWithOriginLine(d, "     451200.0000         3.4E38      1100.0000        25.0000"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path d = demoFolder();
    const std::string pcf = c.pcf(d);
    writeFile(d / "VK6X0000.PCF", pcf);
    const auto before = mapFiles(d);
    TilkRun r = tilk(d, "idle\nmenu 40032\nidle\nkey KP+\nidle\nanswer 1\nmenu 40030\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.hasStart("box *** Project Information Read Error *** | Velkrin could not read the project control file"));
    EXPECT_TRUE(r.hasStart("box Map Not Saved | The map is not saved: the project control file VK6X0000.PCF"));
    // The session went on to the question of "Exit, do NOT Save".
    EXPECT_GT(r.find("box Confirm EXIT | "), r.find("box Map Not Saved | "));
    EXPECT_TRUE(mapFiles(d) == before);
    EXPECT_EQ(readFile(d / "VK6X0000.PCF"), pcf);
  }
}

// One block of the map with a spoiled point count: the save leaves it out, as the reader reported,
// but keeps the map's pair as it was, byte for byte, and the box names the copies.
TEST(TilkDamage, ADamagedBlockIsKeptInACopyOfThePair) {
  const fs::path d = demoFolder();
  const std::vector<Trace> before = liveTraces(d, "VK6X0006");
  ASSERT_GE(before.size(), 2u);
  const std::string tr1 = readFile(d / "VK6X0006.TR1");
  std::string tr2 = readFile(d / "VK6X0006.TR2");
  // The first live entry's count, one too many; its points stay.
  std::size_t e = 0;
  while (tr1.substr(e, 16) == std::string("\0\0\0O\0\0\0O\0\0\0O\0\0\0O", 16)) e += 64;
  const std::size_t at = (le32(tr1, e + 48) - 1) * 16 + 16;
  const std::uint32_t npt = le32(tr2, at) + 1;
  for (int k = 0; k < 4; ++k) tr2[at + std::size_t(k)] = char((npt >> (8 * k)) & 0xFF);
  writeFile(d / "VK6X0006.TR2", tr2);

  TilkRun r = tilk(d, "idle\nmenu 40032\n");
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(r.hasStart("box SYSTEM Error |  TR1/TR2 FILE READ ERROR 604: Bad Block"));
  EXPECT_TRUE(r.hasStart("box Damaged Map Kept | Entries of the map that could not be read, left out of the save: 1"));
  EXPECT_NE(r.startingWith("box Damaged Map Kept").find("VK6X0006.TR1.BAD and VK6X0006.TR2.BAD"), std::string::npos);
  EXPECT_EQ(readFile(d / "VK6X0006.TR1.BAD"), tr1);
  EXPECT_EQ(readFile(d / "VK6X0006.TR2.BAD"), tr2);
  std::vector<Trace> want(before.begin() + 1, before.end());
  EXPECT_EQ(liveTraces(d, "VK6X0006"), want);

  // The next save finds every entry readable: no further copy.
  TilkRun again = tilk(d, "idle\nmenu 40032\n");
  ASSERT_EQ(again.status, 0);
  EXPECT_FALSE(again.hasStart("box Damaged Map Kept"));
  EXPECT_FALSE(fs::exists(d / "VK6X0006.TR1.BAD2"));
}

// A map without traces gets the border question once, when its working copy is made; the save
// copies what the session holds.
TEST(TilkDamage, AnEmptyMapIsSavedWithoutASecondBorderQuestion) {
  const fs::path d = demoFolder();
  writeFile(d / "VK6X0006.TR1", "");
  writeFile(d / "VK6X0006.TR2", "");
  TilkRun r = tilk(d, "push 20035 2\nidle\nmenu 40032\n");
  ASSERT_EQ(r.status, 0);
  // The question came while the working copy was made, before the session began, and never
  // during the save.
  std::size_t last = r.log.size();
  for (std::size_t i = 0; i < r.log.size(); ++i)
    if (r.log[i] == "dialog show 20035") last = i;
  ASSERT_LT(last, r.log.size());
  EXPECT_LT(last, r.find("title Digitize"));
  EXPECT_EQ(fs::file_size(d / "VK6X0006.TR1"), 0u);
  EXPECT_EQ(fs::file_size(d / "VK6X0006.TR2"), 0u);
}

// A map whose directory file is gone: its block file is kept byte for byte, and a box says so,
// before the map starts as the empty pair; leaving without a save keeps the copy.
TEST(TilkDamage, AMissingDirectoryFileKeepsItsBlocks) {
  const fs::path d = demoFolder();
  const std::string tr2 = readFile(d / "VK6X0006.TR2");
  ASSERT_GT(tr2.size(), 0u);
  fs::remove(d / "VK6X0006.TR1");
  TilkRun r = tilk(d, "push 20035 2\nidle\nanswer 1\nmenu 40030\n");
  ASSERT_EQ(r.status, 0);
  const std::size_t box = r.find("box Velkrin Warning |  VK6X0006.TR1 is missing: VK6X0006.TR2 is kept as VK6X0006.TR2.BAD, "
                                 "and the map starts as an empty pair.");
  EXPECT_LT(box, r.find("title Digitize"));
  EXPECT_EQ(readFile(d / "VK6X0006.TR2.BAD"), tr2);
  EXPECT_EQ(fs::file_size(d / "VK6X0006.TR2"), 0u);
}

// A start on a map whose directory file is gone, killed at each open of its block file (the read
// for its copy, the making of the new one): every later start opens the map as an empty pair,
// and the old block file is kept, once, as VK6X0006.TR2.BAD.
TEST(TilkDamage, AStartKilledWhileItMakesANewPairLocksNoStartOut) {
  const std::string strace = "/usr/bin/strace";
  if (access(strace.c_str(), X_OK) != 0) GTEST_SKIP() << "needs strace (scripts/install-deps) to stop a start";
  const std::string play = "push 20035 2\nidle\nanswer 1\nmenu 40030\n";
  for (int when = 1; when <= 3; ++when) {
    SCOPED_TRACE("killed at open " + std::to_string(when) + " of VK6X0006.TR2");
    const fs::path d = demoFolder("_" + std::to_string(when));
    const std::string tr2 = readFile(d / "VK6X0006.TR2");
    fs::remove(d / "VK6X0006.TR1");
    writeFile(d / "t.play", play);
    vt_test::runIn(d, strace,
                   {"-f", "-qq", "-o", "/dev/null", "-P", "VK6X0006.TR2", "-e", "trace=openat", "-e",
                    "inject=openat:signal=KILL:when=" + std::to_string(when), binDir() + "/tilk"},
                   {"KIT_PLAYBACK=t.play", "KIT_LOG=t.log", "QT_QPA_PLATFORM=offscreen"}, d / "strace.txt", 120);
    for (int start = 1; start <= 2; ++start) {
      SCOPED_TRACE("start " + std::to_string(start) + " after");
      TilkRun r = tilk(d, play);
      EXPECT_EQ(r.status, 0);
      EXPECT_LT(r.find("title Digitize"), r.log.size());
      EXPECT_FALSE(r.hasStart("box FILE Error"));
      for (const std::string& l : r.log) EXPECT_EQ(l.find("cut short"), std::string::npos) << l;
      EXPECT_TRUE(readFile(d / "VK6X0006.TR2.BAD") == tr2);
      EXPECT_FALSE(fs::exists(d / "VK6X0006.TR2.BAD2"));
      EXPECT_EQ(fs::file_size(d / "VK6X0006.TR1"), 0u);
      EXPECT_EQ(fs::file_size(d / "VK6X0006.TR2"), 0u);
    }
  }
}

// A save's journal as TILK writes it beside the pair: "TILKSAVE", the length (two 4-byte words)
// and crc32 of the new TR1 and TR2 and of the old ones, the crc32 of the 56 bytes before.
std::string saveJournal(const std::string& new1, const std::string& new2, const std::string& old1,
                        const std::string& old2) {
  std::string j = "TILKSAVE";
  auto word = [&j](std::uint32_t v) {
    for (int k = 0; k < 4; ++k) j += char(v >> (8 * k) & 0xff);
  };
  auto crc = [](const std::string& b) {
    return std::uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(b.data()), uInt(b.size())));
  };
  for (const std::string* f : {&new1, &new2, &old1, &old2}) {
    word(std::uint32_t(f->size()));
    word(0);
    word(crc(*f));
  }
  word(crc(j));
  return j;
}

// What a save cut short left of the edited map, found at the start: a state its journal proves
// is completed, with a box, and the map opens; a lone block file that nothing proves is kept as
// a copy, and the map opens as it was.
TEST(TilkDamage, TheStartPutsASaveCutShortInOrderOrKeepsItsFiles) {
  {
    SCOPED_TRACE("cut short between its renames");
    const fs::path d = demoFolder();
    ASSERT_EQ(tilk(d, "idle\nmenu 40032\n").status, 0);  // a pair as a save writes it
    const std::string tr1 = readFile(d / "VK6X0006.TR1"), tr2 = readFile(d / "VK6X0006.TR2");
    const std::vector<Trace> traces = liveTraces(d, "VK6X0006");
    ASSERT_GE(traces.size(), 2u);
    // The pair before that save: the same without its last trace, whose block ended the file.
    const std::size_t lastFirst = le32(tr1, tr1.size() - 64 + 48);
    const std::string old1 = tr1.substr(0, tr1.size() - 64), old2 = tr2.substr(0, (lastFirst - 1) * 16);
    writeFile(d / "VK6X0006.TO1", old1);
    writeFile(d / "VK6X0006.TR2", old2);
    writeFile(d / "VK6X0006.TN2", tr2);
    writeFile(d / "VK6X0006.TJ1", saveJournal(tr1, tr2, old1, old2));
    TilkRun r = tilk(d, "idle\nanswer 1\nmenu 40030\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_LT(r.find("box Velkrin Warning |  A save of VK6X0006.TR1 and VK6X0006.TR2 that was cut short is completed"),
              r.find("title Digitize"));
    EXPECT_EQ(readFile(d / "VK6X0006.TR2"), tr2);
    EXPECT_EQ(liveTraces(d, "VK6X0006"), traces);
    for (const char* f : {"VK6X0006.TN2", "VK6X0006.TO1", "VK6X0006.TJ1"}) EXPECT_FALSE(fs::exists(d / f)) << f;
  }
  {
    SCOPED_TRACE("a lone block file of another length");
    const fs::path d = demoFolder();
    const std::string tr1 = readFile(d / "VK6X0006.TR1"), tr2 = readFile(d / "VK6X0006.TR2");
    const std::string tn2 = tr2.substr(0, tr2.size() - 16);
    writeFile(d / "VK6X0006.TN2", tn2);
    const auto before = mapFiles(d);
    TilkRun r = tilk(d, "idle\nanswer 1\nmenu 40030\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_LT(r.find("box Velkrin Warning |  A save of VK6X0006.TR1 and VK6X0006.TR2 that was cut short left "
                     "VK6X0006.TN2, which cannot be proven to belong to the pair: it is kept as VK6X0006.TR2.BAD"),
              r.find("title Digitize"));
    EXPECT_FALSE(fs::exists(d / "VK6X0006.TN2"));
    EXPECT_EQ(readFile(d / "VK6X0006.TR2.BAD"), tn2);
    EXPECT_EQ(readFile(d / "VK6X0006.TR1.BAD"), tr1);
    EXPECT_TRUE(mapFiles(d) == before);  // every map's pair as it was
  }
}

// A directory file cut short lists only some of the map's traces: a box says so at the start,
// the whole entries are edited and saved, and the save keeps the pair as it was in .BAD copies,
// byte for byte, so that no trace of the block file is lost.
TEST(TilkDamage, ADirectoryFileCutShortIsKeptInACopyOfThePair) {
  for (const std::size_t cut : {std::size_t(0), std::size_t(63), std::size_t(447)}) {
    SCOPED_TRACE(cut);
    const fs::path d = demoFolder("_" + std::to_string(cut));
    const std::string tr1 = readFile(d / "VK6X0006.TR1").substr(0, cut), tr2 = readFile(d / "VK6X0006.TR2");
    ASSERT_EQ(readFile(d / "VK6X0006.TR1").size(), 448u);
    writeFile(d / "VK6X0006.TR1", tr1);
    // The traces of the whole entries, read from a pair of the whole entries alone.
    writeFile(d / "WANT.TR1", tr1.substr(0, cut / 64 * 64));
    writeFile(d / "WANT.TR2", tr2);
    const std::vector<Trace> want = liveTraces(d, "WANT");
    fs::remove(d / "WANT.TR1");
    fs::remove(d / "WANT.TR2");
    // Without a whole entry the map starts empty, and is offered its border.
    TilkRun r = tilk(d, std::string(cut < 64 ? "push 20035 2\n" : "") + "idle\nmenu 40032\n");
    ASSERT_EQ(r.status, 0);
    const std::string read = cut < 64 ? "no whole entry is left in it to read"
                                      : "only its " + std::to_string(cut / 64) + " whole entries are read";
    const std::size_t box =
        r.find("box Velkrin Warning |  VK6X0006.TR1 is cut short at " + std::to_string(cut) + " bytes: " + read);
    EXPECT_LT(box, r.find("title Digitize"));
    EXPECT_NE(r.startingWith("box Damaged Map Kept").find("VK6X0006.TR1.BAD and VK6X0006.TR2.BAD"), std::string::npos);
    // The demo's pair holds one block an entry, in order: the blocks past the whole entries are
    // those the box counts (all 7 for a file cut to nothing), and no entry is said unread.
    const std::string lost = std::to_string(7 - cut / 64);
    EXPECT_TRUE(r.hasStart("box Damaged Map Kept | VK6X0006.TR1 was found cut short at " + std::to_string(cut) +
                           " bytes.\\nBlocks of VK6X0006.TR2 that no entry of VK6X0006.TR1 reaches, their traces left "
                           "out of the save: " + lost + ".\\nThe map's files as they were are kept as"))
        << r.startingWith("box Damaged Map Kept");
    EXPECT_TRUE(readFile(d / "VK6X0006.TR1.BAD") == tr1);
    EXPECT_TRUE(readFile(d / "VK6X0006.TR2.BAD") == tr2);
    if (cut >= 64) {
      EXPECT_TRUE(liveTraces(d, "VK6X0006") == want);
    }
  }
}

// A folder in place of a file of the map's pair or of its save's temporaries: every read of it
// fails as a value, with a box; the map's files stay as they were and the program ends as it
// means to (after "Exit, do NOT Save" when the session could start, the save refused).
TEST(TilkDamage, AFolderInPlaceOfAFileOfThePairIsReported) {
  struct Case {
    const char* file;
    int status;
    const char* box;
  } cases[] = {
      {"VK6X0006.TR2", 0, "box Map Not Saved | The map is not saved: some of its entries could not be read"},
      // A temporary that cannot be removed beside a whole pair: the map opens, and is not saved.
      {"VK6X0006.TN1", 0,
       "box Velkrin Warning |  A save of VK6X0006.TR1 and VK6X0006.TR2 that was cut short is undone: the pair holds "
       "its traces as they were before that save. VK6X0006.TN1 (Is a directory) could not be removed. Until "
       "VK6X0006.TN1 is gone the map opens as it is but is not saved"},
      {"VK6X0006.TN2", 1, "box Velkrin Error |  VK6X0006.TR1 and VK6X0006.TR2 are not opened"},
      {"VK6X0006.TO1", 0,
       "box Velkrin Warning |  The last save of VK6X0006.TR1 and VK6X0006.TR2 had put its files in place: the pair "
       "holds the traces of that save. VK6X0006.TO1 (Is a directory) could not be removed. Until VK6X0006.TO1 "
       "is gone the map opens as it is but is not saved"},
      {"VK6X0006.TR1", 1,
       "box Velkrin Error |  Unexpected EOF in copyit : VK6X0006.TR1 could not be read at entry 1 (Is a directory). | 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path d = demoFolder(std::string("_") + c.file);
    fs::remove(d / c.file);
    fs::create_directory(d / c.file);
    const auto before = mapFiles(d);
    TilkRun r = tilk(d, "idle\nmenu 40032\nidle\nanswer 1\nmenu 40030\n");
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(r.hasStart(c.box));
    EXPECT_TRUE(mapFiles(d) == before);
    EXPECT_TRUE(fs::is_directory(d / c.file));
  }
}

// A point that no single-precision map coordinate holds is refused where it comes in, with a
// box, and a block that holds one is damage: nothing infinite reaches the map's files.
TEST(TilkDamage, CoordinatesBeyondAnyMapAreRefused) {
  auto finite = [](const std::vector<Trace>& traces) {
    for (const Trace& t : traces)
      for (const auto& [x, y] : t.pts)
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e30 || std::fabs(y) > 1e30) return false;
    return true;
  };
  struct Click {
    const char* what;
    std::vector<std::string> args;
    const char* stem;
    const char* play;  // a polyline of two good points around the far one
  } clicks[] = {
      {"a click at 1e39 on a section", {}, "VK6X0006", "click 1e39 1200\nclick -100 1200\nclick -100 1203\n"},
      {"far on the turned plan map", {"FL=DOPITS"}, "VK6X0003", "click 500 350\nclick -1e30 1e30\nclick 500 400\n"},
  };
  for (const Click& c : clicks) {
    SCOPED_TRACE(c.what);
    const fs::path d = demoFolder(std::string("_") + c.stem);
    const std::size_t before = liveTraces(d, c.stem).size();
    TilkRun r = tilk(d, std::string("idle\nkey Ctrl+P\n") + c.play + "key End\nkey F1\nidle\nmenu 40032\n", c.args);
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.hasStart("box Point Not Taken | The point ("));
    const std::vector<Trace> after = liveTraces(d, c.stem);
    ASSERT_EQ(after.size(), before + 1);
    EXPECT_EQ(after.back().pts.size(), 2u);
    EXPECT_TRUE(finite(after));
  }
  {
    SCOPED_TRACE("a block file holding 1e308");
    const fs::path d = demoFolder("_block");
    const std::vector<Trace> before = liveTraces(d, "VK6X0006");
    const std::string tr1 = readFile(d / "VK6X0006.TR1");
    std::string tr2 = readFile(d / "VK6X0006.TR2");
    std::size_t e = 0;
    while (tr1.substr(e, 16) == std::string("\0\0\0O\0\0\0O\0\0\0O\0\0\0O", 16)) e += 64;
    const double far = 1e308;
    tr2.replace((le32(tr1, e + 48) - 1) * 16 + 96, 8, reinterpret_cast<const char*>(&far), 8);
    writeFile(d / "VK6X0006.TR2", tr2);
    TilkRun r = tilk(d, "idle\nmenu 40032\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.hasStart("box SYSTEM Error |  TR1/TR2 FILE READ ERROR 604: Bad Block"));
    EXPECT_TRUE(r.hasStart("box Damaged Map Kept | Entries of the map that could not be read, left out of the save: 1"));
    EXPECT_TRUE(readFile(d / "VK6X0006.TR2.BAD") == tr2);
    const std::vector<Trace> after = liveTraces(d, "VK6X0006");
    EXPECT_TRUE(after == std::vector<Trace>(before.begin() + 1, before.end()));
    EXPECT_TRUE(finite(after));
  }
}

// Line types far outside 1 to 4 in the answer set (phase, ramp, mid and crest lines) are taken
// as the nearest line type: the drawing runs through (the sanitizers would stop it otherwise).
TEST(TilkDamage, LineTypesOutsideTheirRangeAreLimited) {
  const fs::path d = demoFolder();
  patchAnswers(d / "PITDIG.ANS", {{1924, INT_MIN}, {1928, INT_MIN}, {1932, INT_MAX}, {3044, INT_MIN},
                                  {14260, INT_MIN}, {14264, INT_MAX}});
  TilkRun r = tilk(d, "idle\nmenu 40032\n", {"FL=DOPITS"});
  EXPECT_EQ(r.status, 0);
  const std::string rec = ansRecord(d, "PITDIG.ANS", 1);
  for (std::size_t off : {1924u, 1928u, 3044u, 14260u}) EXPECT_EQ(i4(rec, off), 1) << off;
  for (std::size_t off : {1932u, 14264u}) EXPECT_EQ(i4(rec, off), 4) << off;
}

namespace {

// Runs TILK (of the bin folder) in the folder from a child process that first calls `prepare` (a
// mount namespace of its own, another user), with the entries of `env` added to its environment;
// the playback and the log lie outside the folder. The child's status, or -1 when prepare failed.
template <class Prepare>
TilkRun tilkInChild(const fs::path& d, const std::string& play, Prepare prepare, std::vector<std::string> env = {},
                    const std::string& bin = binDir()) {
  const fs::path playFile = d.string() + ".play", logFile = d.string() + ".log";
  writeFile(playFile, play);
  fs::permissions(playFile, fs::perms(0644));
  fs::remove(logFile);
  fs::permissions(d.parent_path(), fs::perms::others_all | fs::perms::group_all, fs::perm_options::add);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (!prepare()) _exit(77);
    env.insert(env.end(), {"KIT_PLAYBACK=" + playFile.string(), "KIT_LOG=" + logFile.string(),
                           "QT_QPA_PLATFORM=offscreen", "HOME=/tmp"});
    _exit(vt_test::runIn(d, bin + "/tilk", {}, env));
  }
  TilkRun r;
  int ws = 0;
  if (waitpid(pid, &ws, 0) != pid || !WIFEXITED(ws) || WEXITSTATUS(ws) == 77) return r;
  r.status = WEXITSTATUS(ws);
  std::istringstream in(readFile(logFile));
  for (std::string l; std::getline(in, l);) r.log.push_back(l);
  return r;
}

// The folder seen read-only through a bind mount of the child's own mount namespace.
bool readOnlyView(const fs::path& d) {
  const std::string dir = d.string();
  return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
         mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

}  // namespace

// The lock refuses only while another TILK runs: a lock file left by another user, or one in a
// folder that cannot be written, is taken; a lock that cannot be had at all says why.
TEST(TilkDamage, TheLockServesEveryUserOfTheFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user and to mount";
  // The other user runs the build installed where it can reach it, on a folder there.
  const vt_test::OtherUserFolder shared("tilk-lock");
  if (!shared.unusable().empty()) GTEST_SKIP() << shared.unusable();
  ASSERT_EQ(shared.install(shared.path() / "prefix"), "");
  const std::string kHeld = "box TILK | Another TILK is working in this folder.";
  {
    SCOPED_TRACE("lock file of another user");
    const fs::path d = demoFolder("", shared.path() / "work");
    // The first user's run leaves its lock file; the folder and the map are shared.
    writeFile(d / "TILK.LCK", "");
    ASSERT_EQ(chmod((d / "TILK.LCK").c_str(), 0644), 0);
    for (const auto& e : fs::directory_iterator(d))
      if (e.path().filename() != "TILK.LCK") {
        ASSERT_EQ(chown(e.path().c_str(), vt_test::kNobody, vt_test::kNobody), 0);
      }
    ASSERT_EQ(chown(d.c_str(), vt_test::kNobody, vt_test::kNobody), 0);
    const double t1 = r8(mapRecord(d, 6), 140);
    // That user reads the installed share folder and keeps its settings in a folder of its own.
    const fs::path appdata = shared.path() / "work" / "appdata";
    fs::create_directories(appdata);
    ASSERT_EQ(chown(appdata.c_str(), vt_test::kNobody, vt_test::kNobody), 0);
    TilkRun r = tilkInChild(d, "idle\nmenu 40032\n", vt_test::becomeNobody,
                            {"PROGRAMDATA", "APPDATA=" + appdata.string(), "XDG_CONFIG_HOME"},
                            (shared.path() / "prefix" / "bin").string());
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.hasStart(kHeld));
    EXPECT_GT(r8(mapRecord(d, 6), 140), t1);  // saved
  }
  {
    SCOPED_TRACE("a lock file made by this run is readable by everyone");
    const fs::path d = demoFolder();
    const mode_t old = umask(077);
    TilkRun r = tilk(d, "menu 40032\n");
    umask(old);
    EXPECT_EQ(r.status, 0);
    struct stat st {};
    ASSERT_EQ(stat((d / "TILK.LCK").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
  }
  {
    SCOPED_TRACE("read-only folder without a lock file");
    const fs::path d = demoFolder();
    const fs::path dd = d;
    TilkRun r = tilkInChild(d, "menu 40032\n", [&] { return readOnlyView(dd); });
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.hasStart(kHeld));
    // The folder and what to do (a line break of the box is "\n" in the log).
    EXPECT_TRUE(r.hasStart("box TILK | TILK cannot take the lock of this folder, the file TILK.LCK: Read-only file "
                           "system, in the folder " + fs::canonical(d).string() + ".\\nTILK needs TILK.LCK there, "
                           "readable by you: ask whoever may write the folder to make it (an empty file, readable by "
                           "all) or to let you write the folder, or work on a copy of the project in a folder of your "
                           "own. | 1"));
  }
  {
    SCOPED_TRACE("read-only folder with a lock file");
    const fs::path d = demoFolder();
    writeFile(d / "TILK.LCK", "");
    const fs::path dd = d;
    TilkRun r = tilkInChild(d, "menu 40032\n", [&] { return readOnlyView(dd); });
    EXPECT_NE(r.status, -1);
    EXPECT_FALSE(r.hasStart(kHeld));
    EXPECT_FALSE(r.hasStart("box TILK | TILK cannot take the lock"));
    EXPECT_TRUE(r.hasStart("title Digitize") || r.hasStart("box "));  // past the lock
  }
}

// ---------------------------------------------------------------------------------------------
// The project's other files: the control file, the catalogue, and a FIFO in place of an input.

namespace {

// The session of these rows: a polyline of three clicks (view coordinates) added and saved,
// then, when the save was refused, "Exit, do NOT Save". In pit design it is on map 3, the
// project's turned plan map; in plain digitizing on map 6, a north-south section.
const double kPlanClicks[3][2] = {{500, 350}, {520, 380}, {540, 350}};
std::string addPolylineAndSave(bool pit) {
  std::string play = "idle\nkey Ctrl+P\n";
  if (pit)
    for (const auto& c : kPlanClicks) play += "click " + std::to_string(c[0]) + " " + std::to_string(c[1]) + "\n";
  else
    play += "click -100 1200\nclick -150 1210\n";
  return play + "key End\nkey F1\nidle\nmenu 40032\nidle\nanswer 1\nmenu 40030\n";
}

// Where a click on the turned plan map lies in the world, from the demo's control file as
// written: turned by the rotation in the azimuth sense (from north towards east), then moved
// by the origin.
std::pair<double, double> planClickInWorld(const std::string& pcf, const double click[2]) {
  std::istringstream line2(pcf.substr(pcf.find('\n') + 1));
  double x0 = 0, y0 = 0, z0 = 0, rotation = 0;
  line2 >> x0 >> y0 >> z0 >> rotation;
  const double t = rotation * M_PI / 180;
  return {x0 + click[0] * std::cos(t) + click[1] * std::sin(t), y0 - click[0] * std::sin(t) + click[1] * std::cos(t)};
}

// The first n lines of a text.
std::string firstLines(const std::string& text, int n) {
  std::size_t end = 0;
  for (int i = 0; i < n; ++i) end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

}  // namespace

// A control file that is missing (or a link that loops) beside a catalogue of maps is refused as
// an unreadable one is, and no default file takes its place; a file cut after its header places
// every point, so the map is saved, its untouched traces bit for bit and the new polyline where
// it was clicked; one cut inside the values that place points refuses the save, naming the line.
TEST(TilkDamage, AControlFileMissingOrCutSavesOnlyWhatItPlaces) {
  struct Case {
    const char* what;
    void (*damage)(const fs::path& d, const std::string& pcf);
    const char* refusal;  // the save's box after "The map is not saved: "; nullptr: saved
  } cases[] = {
      {"missing", [](const fs::path& d, const std::string&) { fs::remove(d / "VK6X0000.PCF"); },
       "the project control file VK6X0000.PCF is missing or cannot be opened"},
      {"a link that loops",
       [](const fs::path& d, const std::string&) {
         fs::remove(d / "VK6X0000.PCF");
         fs::create_symlink("VK6X0000.PCF", d / "VK6X0000.PCF");
       },
       "the project control file VK6X0000.PCF is missing or cannot be opened"},
      {"cut after line 14",
       [](const fs::path& d, const std::string& pcf) { writeFile(d / "VK6X0000.PCF", firstLines(pcf, 14)); }, nullptr},
      {"cut after line 3",
       [](const fs::path& d, const std::string& pcf) { writeFile(d / "VK6X0000.PCF", firstLines(pcf, 3)); },
       "the project control file VK6X0000.PCF could not be read at line 4, the block sizes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path d = demoFolder();
    const std::string pcf = readFile(d / "VK6X0000.PCF");
    const std::vector<Trace> before = liveTraces(d, "VK6X0003");
    c.damage(d, pcf);
    const auto files = mapFiles(d);
    const bool link = fs::is_symlink(fs::symlink_status(d / "VK6X0000.PCF"));
    const std::string damaged = link ? "" : readFile(d / "VK6X0000.PCF");
    TilkRun r = tilk(d, addPolylineAndSave(true), {"FL=DOPITS"});
    EXPECT_EQ(r.status, 0);
    EXPECT_LT(r.find("box *** Project Information Read Error *** | Velkrin could not read the project control file"),
              r.find("title Digitize"));
    if (c.refusal) {
      EXPECT_TRUE(r.hasStart(std::string("box Map Not Saved | The map is not saved: ") + c.refusal));
      EXPECT_TRUE(mapFiles(d) == files);
      // The origin in use is not the file's: no box blames the file's origin for where points lie.
      EXPECT_FALSE(r.hasStart("box Velkrin Warning |  The origin in VK6X0000.PCF"));
    } else {
      EXPECT_FALSE(r.hasStart("box Map Not Saved"));
      const std::vector<Trace> after = liveTraces(d, "VK6X0003");
      ASSERT_EQ(after.size(), before.size() + 1);
      EXPECT_TRUE(std::vector<Trace>(after.begin(), after.end() - 1) == before);
      ASSERT_EQ(after.back().pts.size(), 3u);
      for (int i = 0; i < 3; ++i) {
        const auto [x, y] = planClickInWorld(pcf, kPlanClicks[i]);
        EXPECT_NEAR(after.back().pts[std::size_t(i)].first, x, 0.01) << i;
        EXPECT_NEAR(after.back().pts[std::size_t(i)].second, y, 0.01) << i;
      }
    }
    // No default file is left in the place of the project's.
    const fs::file_status now = fs::symlink_status(d / "VK6X0000.PCF");
    if (std::string(c.what) == "missing") {
      EXPECT_FALSE(fs::exists(now));
    } else if (link) {
      EXPECT_TRUE(fs::is_symlink(now));
    } else {
      EXPECT_EQ(readFile(d / "VK6X0000.PCF"), damaged);
    }
  }
}

// A catalogue cut inside a record lists the maps before the cut, says so in a box naming its last
// whole record, and stays as it is, byte for byte: the session on map 6 saves its traces but
// not the save time; cut before map 6, the map is refused. A frame value of map 6 that is no
// number is told naming the map and the field, and the map is refused.
TEST(TilkDamage, ACatalogueCutShortOrWithANaNFrameIsToldAndKept) {
  struct Case {
    const char* what;
    std::size_t cut;  // bytes kept; 0: whole, with a NaN at `nanAt`
    std::size_t nanAt;
    std::string box;
  } cases[] = {
      {"cut to 236", 236, 0, "can be read only up to map 1, its last whole record"},
      {"cut to 1081", 1081, 0, "can be read only up to map 6, its last whole record"},
      {"cut to 1300", 1300, 0, "can be read only up to map 7, its last whole record"},
      {"cut to 2519", 2519, 0, "can be read only up to map 13, its last whole record"},
      {"P1.x of map 6 NaN", 0, 5 * 180 + 68, "its frame value P1.x is no coordinate of a survey."},
      {"P2.z of map 6 NaN", 0, 5 * 180 + 108, "its frame value P2.z is no coordinate of a survey."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path d = demoFolder();
    std::string nms = readFile(d / "VK6X0000.NMS");
    ASSERT_EQ(nms.size(), 2520u);
    if (c.cut) nms.resize(c.cut);
    const double nan = std::nan("");
    if (c.nanAt) nms.replace(c.nanAt, 8, reinterpret_cast<const char*>(&nan), 8);
    writeFile(d / "VK6X0000.NMS", nms);
    const std::size_t traces = liveTraces(d, "VK6X0006").size();
    TilkRun r = tilk(d, addPolylineAndSave(false));
    const std::string boxStart = c.cut ? " The map names file VK6X0000.NMS (" + std::to_string(c.cut) +
                                             " bytes, records of 180) "
                                       : std::string(" Map 6 of the map names file VK6X0000.NMS cannot be opened: ");
    EXPECT_NE(r.startingWith("box Velkrin Warning | " + boxStart).find(c.box), std::string::npos);
    const bool refused = (c.cut > 0 && c.cut < 6 * 180) || c.nanAt > 0;
    if (refused) {
      EXPECT_EQ(r.status, 1);
      EXPECT_TRUE(r.hasStart("box FILE Error | ERROR: Map 6 cannot be read from the map names file VK6X0000.NMS"));
    } else {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(liveTraces(d, "VK6X0006").size(), traces + 1);
      EXPECT_TRUE(r.hasStart("box Velkrin Warning |  The map is saved, but its save time could not be recorded"));
    }
    EXPECT_TRUE(readFile(d / "VK6X0000.NMS") == nms);
  }
}

// A FIFO, or a link to a memory device (/dev/null reads as nothing, /dev/zero and /dev/full as
// zeros without end), in place of the control file, the catalogue or either file of a map's pair
// is refused at once, with the box its open error gives naming what stands there, and left as
// it is: TILK does not wait on it or read it for ever (a TILK still running after 5 seconds is
// killed), and no save drops the map's traces.
TEST(TilkDamage, AFifoOrADeviceInPlaceOfAnInputIsRefusedAtOnce) {
  struct Case {
    const char* file;
    int status;
    const char* box;  // the start of the box; its text names what stands there, "(@)"
  } cases[] = {
      {"VK6X0000.PCF", 0,
       "box *** Project Information Read Error *** | Velkrin could not read the project control file\\nVK6X0000.PCF "
       "cannot be opened (@). | 1"},
      {"VK6X0000.NMS", 1, "box FILE Error | ERROR: Map 6 cannot be read from the map names file VK6X0000.NMS (@) | 1"},
      {"VK6X0006.TR1", 1, "box OPNFIL ERROR AT 8100.1 | ERROR: VK6X0006.TR1 could not be opened (@) | 1"},
      {"VK6X0006.TR2", 1, "box OPNFIL ERROR AT 8100.2 | ERROR: VK6X0006.TR2 could not be opened (@) | 1"},
  };
  const char* kinds[] = {"", "/dev/null", "/dev/zero", "/dev/full"};  // "": a FIFO
  for (const Case& c : cases)
    for (const std::string kind : kinds) {
      SCOPED_TRACE(std::string(c.file) + " " + (kind.empty() ? "FIFO" : kind));
      const fs::path d = demoFolder(std::string("_") + c.file);
      ASSERT_TRUE(vt_test::placeNoFile(d / c.file, kind));
      const auto before = mapFiles(d);
      TilkRun r = tilk(d, addPolylineAndSave(false), {}, {}, 5);
      EXPECT_EQ(r.status, c.status);
      std::string box = c.box;
      box.replace(box.find('@'), 1, vt_test::noFileText(kind));
      EXPECT_TRUE(r.has(box)) << box;
      if (c.status == 0)
        EXPECT_TRUE(r.hasStart("box Map Not Saved | The map is not saved: the project control file VK6X0000.PCF is "
                               "missing or cannot be opened"));
      EXPECT_TRUE(vt_test::noFileLeft(d / c.file, kind));
      EXPECT_TRUE(mapFiles(d) == before);
    }
}

// A FIFO, or a link to a memory device, in place of a file TILK writes: the audit file, the saved
// views (F5, F7), the tablet menu file, the backup of Exit without Save (a FIFO for each second
// the run may end in). Each is refused at once with a box naming the file and what stands there,
// and left as it is; the session goes on to its end (a TILK still running after 5 seconds is
// killed).
TEST(TilkDamage, AFifoOrADeviceInPlaceOfAnOutputIsNamedAndTheSessionGoesOn) {
  struct Case {
    const char* file;  // "EXITNOSAVE": every backup name of the next 30 seconds
    const char* by;    // "": a FIFO, else the device linked to
    const char* box;   // "@": what stands there, "#": the folder
  } cases[] = {
      {"TKAUDIT.TMP", "",
       "box TILK Warning | The audit file TKAUDIT.TMP cannot be written (@, in the folder #): the input of this run is "
       "not logged in it. | 1"},
      {"TKAUDIT.TMP", "/dev/full",
       "box TILK Warning | The audit file TKAUDIT.TMP cannot be written (@, in the folder #): the input of this run is "
       "not logged in it. | 1"},
      {"QVZOOM01.TMP", "", "box View Not Saved | The view is not saved: QVZOOM01.TMP could not be written (@, in the folder #). | 1"},
      {"QVZOOM02.TMP", "/dev/zero",
       "box View Not Saved | The view is not saved: QVZOOM02.TMP could not be written (@, in the folder #). | 1"},
      {"MNUSETUP.ANS", "",
       "box TILK Warning | WARNING: Could not read the tablet menu file MNUSETUP.ANS (@)\\n It is kept as it is; the "
       "menu settings of this session are not written to it. | 1"},
      {"MNUSETUP.ANS", "/dev/zero",
       "box TILK Warning | WARNING: Could not read the tablet menu file MNUSETUP.ANS (@)\\n It is kept as it is; the "
       "menu settings of this session are not written to it. | 1"},
      {"EXITNOSAVE", "", "box ASCII File Open Error | ERROR: Could not open specified file EXITNOSAVE_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.by);
    const fs::path d = demoFolder(std::string("_") + c.file);
    std::vector<fs::path> placed;
    if (std::string(c.file) == "EXITNOSAVE") {
      const std::time_t now = std::time(nullptr);
      for (int s = 0; s < 30; ++s) {
        const std::time_t t = now + s;
        std::tm tm{};
        localtime_r(&t, &tm);
        char name[40];
        std::strftime(name, sizeof name, "EXITNOSAVE_%Y%m%d%H%M%S.CNT", &tm);
        placed.push_back(d / name);
      }
    } else {
      placed.push_back(d / c.file);
    }
    for (const fs::path& p : placed) ASSERT_TRUE(vt_test::placeNoFile(p, c.by));
    const auto before = mapFiles(d);
    TilkRun r = tilk(d, "idle\nkey F5\nidle\nkey F7\nidle\nmenu 40030\nanswer 1\n", {}, {}, 5);
    EXPECT_EQ(r.status, 0);
    std::string box = c.box;
    if (const std::size_t at = box.find('@'); at != std::string::npos)
      box.replace(at, 1, vt_test::noFileText(c.by));
    if (const std::size_t at = box.find('#'); at != std::string::npos) box.replace(at, 1, d.string());
    if (std::string(c.file) == "EXITNOSAVE") {
      const std::string told = r.startingWith(box);
      EXPECT_NE(told.find(": a FIFO, not a file | 1"), std::string::npos) << told;
    } else {
      EXPECT_TRUE(r.has(box)) << box;
    }
    EXPECT_TRUE(r.hasStart("box Confirm EXIT | Please Confirm Exit Without Save!"));
    for (const fs::path& p : placed) EXPECT_TRUE(vt_test::noFileLeft(p, c.by)) << p;
    EXPECT_TRUE(mapFiles(d) == before);
  }
}

// An answer file with a folder in its place holds no set: each program that reads it says so in
// the box of an answer file that cannot be opened and goes on without it, instead of trying it
// for ever. TILK at Redo Digitizer Setup and at a start with the digitizer in use keeps the
// session and its edits; DELVOR started on a plot file, alone or by MIRRANE's F10, ends. A
// program still running after a minute is killed.
TEST(TilkDamage, AnAnswerFileThatIsAFolderIsRefusedAndTheWorkGoesOn) {
  const std::string addAndSave = "idle\nkey Ctrl+P\nclick -100 1200\nclick -150 1210\nkey End\nkey F1\nidle\nmenu 40032\n";
  struct Case {
    const char* what;
    bool digitizerInUse;
    std::string play;
  } cases[] = {
      {"Redo Digitizer Setup", false, "idle\nmenu 40083\npush 10521 1\n" + addAndSave},
      {"a start with the digitizer in use", true, "push 10521 1\n" + addAndSave},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path d = demoFolder(c.digitizerInUse ? "_start" : "_menu");
    fs::create_directory(d / "DIGSETUP.ANS");
    if (c.digitizerInUse) {
      const std::string ans = readFile(d / "PLYDIG.ANS");
      patchAnswers(d / "PLYDIG.ANS", {{std::size_t(i4(ans, 0) - 1) * kAnsRecl + 72, 1}});
    }
    const std::size_t before = liveTraces(d, "VK6X0006").size();
    TilkRun r = tilk(d, c.play, {}, {}, 60);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.has("dialog show 10521"));
    EXPECT_EQ(liveTraces(d, "VK6X0006").size(), before + 1);
    EXPECT_TRUE(fs::is_directory(d / "DIGSETUP.ANS"));
  }

  const fs::path d = demoFolder("_delvor");
  fs::remove(d / "DELVOR.ANS");
  fs::create_directory(d / "DELVOR.ANS");
  const std::vector<std::string> env = {"KIT_PLAYBACK=box.play", "QT_QPA_PLATFORM=offscreen"};
  writeFile(d / "box.play", "push 10521 1\n");
  {
    SCOPED_TRACE("delvor FN=DEMOPLOT");
    std::vector<std::string> delvorEnv = env;
    delvorEnv.push_back("KIT_LOG=delvor.log");
    EXPECT_EQ(vt_test::runIn(d, binDir() + "/delvor", {"FN=DEMOPLOT"}, delvorEnv, {}, 60), 0);
    const std::string log = readFile(d / "delvor.log");
    EXPECT_NE(log.find("dialog show 10521\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("playback ended"), std::string::npos) << log;
  }
  {
    SCOPED_TRACE("MIRRANE's F10");
    writeFile(d / "m.play", "idle\nkey F10\nidle\nclose\n");
    EXPECT_EQ(vt_test::runIn(d, binDir() + "/mirrane", {"FN=DEMOPLOT", "PREVIEW"},
                             {"KIT_PLAYBACK=m.play", "KIT_LOG=m.log", "QT_QPA_PLATFORM=offscreen",
                              "KIT_CHILD_PLAYBACK=" + (d / "box.play").string(), "KIT_CHILD_LOG=" + (d / "child.log").string()},
                             {}, 60),
              0);
    // The converter runs on its own: its log tells when it has closed the box.
    std::string log;
    for (int i = 0; i < 600 && log.find("dialog hide 10521") == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      log = fs::exists(d / "child.log") ? readFile(d / "child.log") : "";
    }
    EXPECT_NE(log.find("dialog show 10521\ndialog hide 10521"), std::string::npos) << log;
  }
  EXPECT_TRUE(fs::is_directory(d / "DELVOR.ANS"));
  for (const auto& e : fs::directory_iterator(d)) EXPECT_NE(e.path().extension(), ".DXF") << e.path();
}

// A link that loops in place of a file of the map's pair or of the catalogue is not a missing file:
// the start names it with the system's reason and ends, and nothing is made in its place.
TEST(TilkDamage, ALinkThatLoopsInPlaceOfAnInputIsNamed) {
  struct Case {
    const char* file;
    std::string box;
  } cases[] = {
      {"VK6X0006.TR1", "box Velkrin Error |  VK6X0006.TR1 cannot be read (Too many levels of symbolic links): the map "
                       "is not opened, and its files are left as they are. | 1"},
      {"VK6X0006.TR2", "box Velkrin Error |  VK6X0006.TR2 cannot be read (Too many levels of symbolic links): the map "
                       "is not opened, and its files are left as they are. | 1"},
      {"VK6X0000.NMS", "box FILE Error | ERROR: The map names file VK6X0000.NMS in the folder\\n@\\ncannot be read: Too many "
                       "levels of symbolic links | 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path d = demoFolder(std::string("_") + c.file);
    fs::remove(d / c.file);
    fs::create_symlink(c.file, d / c.file);
    const auto before = mapFiles(d);
    TilkRun r = tilk(d, "idle\nmenu 40032\n", {}, {}, 60);
    EXPECT_EQ(r.status, 1);
    std::string box = c.box;
    if (const std::size_t at = box.find('@'); at != std::string::npos) box.replace(at, 1, fs::canonical(d).string());
    EXPECT_TRUE(r.has(box));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(d / c.file)));
    EXPECT_TRUE(mapFiles(d) == before);
    EXPECT_FALSE(fs::exists(d / "VK6X0006.TR2.BAD"));
  }
}

// --- A pair cut at a whole entry, and an origin far from the map's points ---

namespace {

// Each live entry of a pair apart from where its block lies (its name and world extents), with
// its block's records as stored, in directory order.
std::vector<std::string> storedTraces(const fs::path& d, const std::string& stem) {
  const std::string dir = readFile(d / (stem + ".TR1")), blk = readFile(d / (stem + ".TR2"));
  std::vector<std::string> out;
  for (std::size_t e = 0; e + 64 <= dir.size(); e += 64) {
    if (dir.substr(e, 16) == std::string("\0\0\0O\0\0\0O\0\0\0O\0\0\0O", 16)) continue;
    const std::size_t first = le32(dir, e + 48), last = le32(dir, e + 52);
    out.push_back(dir.substr(e, 48) + blk.substr((first - 1) * 16, (last - first + 1) * 16));
  }
  return out;
}

// The session of these rows: on the turned plan map of pit design, one polyline of two clicks
// (view coordinates), then Exit and Save.
constexpr double kClicks[2][2] = {{500, 350}, {520, 380}};
const std::string kAddPolyline = "idle\nkey Ctrl+P\nclick 500 350\nclick 520 380\nkey End\nkey F1\nidle\nmenu 40032\n";

}  // namespace

// A directory file cut at a whole entry beside its whole block file: the start names the pair
// and the blocks that no entry reaches, and the save keeps both files byte for byte as .BAD
// copies before it writes the traces of the whole entries and the new polyline.
TEST(TilkDamage, ADirectoryFileCutAtAWholeEntryIsKeptInACopyOfThePair) {
  struct Case {
    std::size_t cut;
    const char* box;
  } cases[] = {
      {128, "8 blocks of VK6X0003.TR2 are reached by no entry of VK6X0003.TR1, as when it is cut short at a whole "
            "entry. Its 2 entries are read"},
      {512, "1 block of VK6X0003.TR2 is reached by no entry of VK6X0003.TR1, as when it is cut short at a whole "
            "entry. Its 8 entries are read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cut);
    const fs::path d = demoFolder("_" + std::to_string(c.cut));
    ASSERT_EQ(readFile(d / "VK6X0003.TR1").size(), 576u);
    const std::string tr1 = readFile(d / "VK6X0003.TR1").substr(0, c.cut), tr2 = readFile(d / "VK6X0003.TR2");
    writeFile(d / "VK6X0003.TR1", tr1);
    const std::vector<std::string> want = storedTraces(d, "VK6X0003");
    TilkRun r = tilk(d, kAddPolyline, {"FL=DOPITS"});
    ASSERT_EQ(r.status, 0);
    const std::size_t box =
        r.find(std::string("box Velkrin Warning |  VK6X0003.TR1 and VK6X0003.TR2 are not a whole pair: ") + c.box);
    EXPECT_LT(box, r.find("title Digitize"));
    EXPECT_NE(r.startingWith("box Damaged Map Kept").find("VK6X0003.TR1.BAD and VK6X0003.TR2.BAD"), std::string::npos);
    // Blocks, as the start counted them: no entry is said unread.
    EXPECT_TRUE(r.hasStart("box Damaged Map Kept | Blocks of VK6X0003.TR2 that no entry of VK6X0003.TR1 reaches, their "
                           "traces left out of the save: " + std::string(c.box).substr(0, std::string(c.box).find(' ')) +
                           ".\\nThe map's files as they were are kept as"))
        << r.startingWith("box Damaged Map Kept");
    EXPECT_TRUE(readFile(d / "VK6X0003.TR1.BAD") == tr1);
    EXPECT_TRUE(readFile(d / "VK6X0003.TR2.BAD") == tr2);
    const std::vector<std::string> saved = storedTraces(d, "VK6X0003");
    ASSERT_EQ(saved.size(), want.size() + 1);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), saved.begin()));
  }
}

// A trace's name damaged in its directory entry, which its block holds a second time: the start
// names the pair and the trace, the session takes the block's name (a location stays one), the
// save keeps the damaged pair byte for byte as .BAD copies and then stores every trace as it was
// before the damage, and no box blames the origin for the damaged entry's points.
TEST(TilkDamage, ANameDamagedInItsEntryIsTakenFromItsBlock) {
  const std::string twelveMarks(12, '\\');
  struct Case {
    const char* what;
    const char* stem;
    std::size_t entry;   // from 0
    std::string bytes;   // put at the start of its name
    std::string named;   // in the start box
  } cases[] = {
      {"PIT-WEST with 00 00 00 80", "VK6X0006", 1, std::string("\0\0\0\x80", 4),
       "PIT-WEST (entry 2 reads \"\\x00\\x00\\x00\\x80WEST\")"},
      {"1235 with a bit flipped", "VK6X0003", 0, "1225", "1235 (entry 1 reads \"1225\")"},
      {"a location's mark", "VK6X0003", 5, std::string("\0\0\0\x80", 4),
       "the location DH-1235-1 (entry 6 reads \"\\x00\\x00\\x00\\x80" + twelveMarks + "\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path d = demoFolder("_" + std::to_string(&c - cases));
    const std::string stem = c.stem, pit = stem == "VK6X0003" ? "1" : "";
    const std::vector<std::string> want = storedTraces(d, stem);
    std::string tr1 = readFile(d / (stem + ".TR1"));
    tr1.replace(c.entry * 64, c.bytes.size(), c.bytes);
    writeFile(d / (stem + ".TR1"), tr1);
    const std::string tr2 = readFile(d / (stem + ".TR2"));
    TilkRun r = pit.empty() ? tilk(d, "idle\nkey Ctrl+P\nclick -100 1200\nclick -150 1210\nkey End\nkey F1\nidle\nmenu 40032\n")
                            : tilk(d, kAddPolyline, {"FL=DOPITS"});
    ASSERT_EQ(r.status, 0);
    const std::size_t box = r.find("box Velkrin Warning |  The name of 1 entry of " + stem + ".TR1 differs from the name its "
                                   "block in " + stem + ".TR2 holds, as when the entry is damaged: " + c.named +
                                   ". The session takes the names of the blocks, and a save keeps both files as they are "
                                   "now as .BAD copies.");
    EXPECT_LT(box, r.find("title Digitize"));
    EXPECT_FALSE(r.hasStart("box Velkrin Warning |  The origin in"));
    EXPECT_TRUE(r.hasStart("box Damaged Map Kept | Entries whose names differed from their blocks', taken with the "
                           "names of the blocks: 1.\\nThe map's files as they were are kept as " + stem + ".TR1.BAD and " +
                           stem + ".TR2.BAD."));
    EXPECT_TRUE(readFile(d / (stem + ".TR1.BAD")) == tr1);
    EXPECT_TRUE(readFile(d / (stem + ".TR2.BAD")) == tr2);
    const std::vector<std::string> saved = storedTraces(d, stem);
    ASSERT_EQ(saved.size(), want.size() + 1);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), saved.begin()));
  }
}

// The same cut pair while the disk fails one open or read of it at the start (strace makes the
// call fail): a read that fails is never taken for what the file holds. A pair check that could
// not be made says so, naming the file and the system's reason, and the save keeps the pair as
// .BAD copies; an entry that cannot be read ends the start with its box, the pair as it was. An
// open that succeeds when tried again is no fault. Either way no byte of the pair is lost.
TEST(TilkDamage, AFailingReadOfACutPairIsNeverTakenForItsContent) {
  const std::string strace = "/usr/bin/strace";
  if (access(strace.c_str(), X_OK) != 0) GTEST_SKIP() << "needs strace (scripts/install-deps) to make a read fail";
  const std::string unchecked =
      "box Velkrin Warning |  VK6X0003.TR1 and VK6X0003.TR2 could not be checked for blocks that no entry of "
      "VK6X0003.TR1 reaches, as when it is cut short at a whole entry: ";
  struct Case {
    const char* file;
    const char* call;
    int when;  // the call's count among those of the file
    int status;
    std::string box;
  } cases[] = {
      {"VK6X0003.TR1", "openat", 1, 0, unchecked + "VK6X0003.TR1 could not be read (Input/output error)."},
      {"VK6X0003.TR1", "read", 1, 0, unchecked + "VK6X0003.TR1 could not be read (Input/output error)."},
      {"VK6X0003.TR1", "read", 2, 0, unchecked + "VK6X0003.TR1 could not be read (Input/output error)."},
      {"VK6X0003.TR1", "openat", 2, 0, "box Velkrin Warning |  VK6X0003.TR1 and VK6X0003.TR2 are not a whole pair: 8 blocks"},
      {"VK6X0003.TR1", "read", 3, 1,
       "box Velkrin Error |  Unexpected EOF in copyit : VK6X0003.TR1 could not be read at entry 1 (Input/output error)."},
      {"VK6X0003.TR2", "openat", 1, 0, unchecked + "VK6X0003.TR2 could not be read (Input/output error)."},
      {"VK6X0003.TR2", "pread64", 1, 0, unchecked + "VK6X0003.TR2 could not be read (Input/output error)."},
  };
  for (const Case& c : cases) {
    const std::string row = std::string(c.file) + " " + c.call + " " + std::to_string(c.when);
    SCOPED_TRACE(row);
    const fs::path d = demoFolder("_" + std::string(c.file).substr(9) + c.call + std::to_string(c.when));
    const std::string tr1 = readFile(d / "VK6X0003.TR1").substr(0, 128), tr2 = readFile(d / "VK6X0003.TR2");
    writeFile(d / "VK6X0003.TR1", tr1);
    writeFile(d / "t.play", kAddPolyline);
    const int status = vt_test::runIn(
        d, strace,
        {"-f", "-qq", "-o", "/dev/null", "-P", c.file, "-e", "trace=openat,read,pread64", "-e",
         std::string("inject=") + c.call + ":error=EIO:when=" + std::to_string(c.when), binDir() + "/tilk", "FL=DOPITS"},
        {"KIT_PLAYBACK=t.play", "KIT_LOG=t.log", "QT_QPA_PLATFORM=offscreen"}, d / "strace.txt", 120);
    TilkRun r;
    std::istringstream in(readFile(d / "t.log"));
    for (std::string l; std::getline(in, l);) r.log.push_back(l);
    EXPECT_EQ(status, c.status) << readFile(d / "strace.txt");
    EXPECT_LT(r.find(c.box), r.find("title Digitize"));
    if (c.status == 0) {
      EXPECT_TRUE(r.hasStart("box Damaged Map Kept | "));
      EXPECT_TRUE(readFile(d / "VK6X0003.TR1.BAD") == tr1);
      EXPECT_TRUE(readFile(d / "VK6X0003.TR2.BAD") == tr2);
    } else {
      EXPECT_TRUE(readFile(d / "VK6X0003.TR1") == tr1);
      EXPECT_TRUE(readFile(d / "VK6X0003.TR2") == tr2);
    }
  }
}

// A read of the map catalogue that fails (EIO) is told as a failed read, naming the map where it
// stopped and the system's reason, never as a file that holds no whole record; the catalogue is
// not written. A failing read past its last record (the end of the file) is no damage.
TEST(TilkDamage, AFailingReadOfTheCatalogueIsToldAsOne) {
  const std::string strace = "/usr/bin/strace";
  if (access(strace.c_str(), X_OK) != 0) GTEST_SKIP() << "needs strace (scripts/install-deps) to make a read fail";
  struct Case {
    int when;  // the read of the file that fails
    int status;
    const char* box;  // nullptr: no box about the catalogue
  } cases[] = {
      {1, 1,
       "box Velkrin Warning |  The map names file VK6X0000.NMS could not be read at map 1 (Input/output error): no map "
       "is listed, and the file is not written in this session."},
      {2, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    const fs::path d = demoFolder("_" + std::to_string(c.when));
    const std::string nms = readFile(d / "VK6X0000.NMS");
    writeFile(d / "t.play", "idle\nanswer 1\nmenu 40030\n");
    const int status = vt_test::runIn(
        d, strace,
        {"-f", "-qq", "-o", "/dev/null", "-P", "VK6X0000.NMS", "-e", "trace=openat,read", "-e",
         "inject=read:error=EIO:when=" + std::to_string(c.when), binDir() + "/tilk"},
        {"KIT_PLAYBACK=t.play", "KIT_LOG=t.log", "QT_QPA_PLATFORM=offscreen"}, d / "strace.txt", 120);
    TilkRun r;
    std::istringstream in(readFile(d / "t.log"));
    for (std::string l; std::getline(in, l);) r.log.push_back(l);
    EXPECT_EQ(status, c.status) << readFile(d / "strace.txt");
    EXPECT_FALSE(r.hasStart("box Velkrin Warning |  The map names file VK6X0000.NMS (2520 bytes"));
    if (c.box) {
      EXPECT_LT(r.find(c.box), r.log.size());
    } else {
      EXPECT_FALSE(r.hasStart("box Velkrin Warning |  The map names file"));
    }
    EXPECT_TRUE(readFile(d / "VK6X0000.NMS") == nms);
  }
}

// The origin of the project control file far from the map's points (X 0, or 99,999,999 either
// way): the start says so in a box naming the file; the traces the session did not change are
// saved with their stored world coordinates bit for bit, and the new polyline lies where it was
// clicked. With the true origin there is no box, and the stored bytes stay as they are.
TEST(TilkDamage, AnOriginFarFromTheMapKeepsItsTracesBitForBit) {
  struct Case {
    const char* what;
    const char* originX;  // the 15 columns of the origin's X; nullptr: as laid out
    const char* box;      // the start box from its first numbers; nullptr: none
  } cases[] = {
      {"the true origin", nullptr, nullptr},
      {"X 0", "         0.0000", "(X 0.0000, Y 6723400.0000) puts points of VK6X0003.TR1 and VK6X0003.TR2 as far as "},
      {"X 99,999,999", "  99999999.0000", "(X 99999999.0000, Y 6723400.0000) puts points of VK6X0003.TR1 and "},
      {"X -99,999,999", " -99999999.0000", "(X -99999999.0000, Y 6723400.0000) puts points of VK6X0003.TR1 and "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path d = demoFolder();
    if (c.originX) writeFile(d / "VK6X0000.PCF", pcfWithOriginX(d, c.originX));
    const std::string pcf = readFile(d / "VK6X0000.PCF");
    const std::vector<std::string> before = storedTraces(d, "VK6X0003");
    TilkRun r = tilk(d, kAddPolyline, {"FL=DOPITS"});
    ASSERT_EQ(r.status, 0);
    const std::size_t box = r.find("box Velkrin Warning |  The origin in VK6X0000.PCF ");
    if (c.box) {
      EXPECT_LT(box, r.find("title Digitize"));
      EXPECT_NE(r.log[std::min(box, r.log.size() - 1)].find(c.box), std::string::npos);
    } else {
      EXPECT_FALSE(r.hasStart("box "));
    }
    const std::vector<std::string> after = storedTraces(d, "VK6X0003");
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    const std::vector<Trace> traces = liveTraces(d, "VK6X0003");
    ASSERT_EQ(traces.back().pts.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      const auto [x, y] = planClickInWorld(pcf, kClicks[i]);
      EXPECT_NEAR(traces.back().pts[i].first, x, 1e-3) << i;
      EXPECT_NEAR(traces.back().pts[i].second, y, 1e-3) << i;
    }
  }
}

// A full disk, on a small disk of its own (a tmpfs): with no room the start cannot make the
// working copy; with room for it but not for a second pair, Exit and Save cannot write the new
// pair. Each box names the file that was being written with the system's reason and says what to
// do; the map's files stay byte for byte, nothing of the save is left beside them, and after a
// failed save the session goes on (left without saving).
TEST(TilkDamage, AFullDiskIsToldWithTheFileItStoppedAndWhy) {
  const fs::path demo = demoFolder();
  const std::uintmax_t page = 4096;
  auto pages = [&](const fs::path& f) { return (fs::file_size(f) + page - 1) / page * page; };
  // The working copy of map 3 and the audit file fit; a second pair does not.
  const std::uintmax_t copyRoom = pages(demo / "VK6X0003.TR1") + pages(demo / "VK6X0003.TR2") + page;
  struct Case {
    const char* what;
    std::uintmax_t room;
    int status;
    std::string box;
  } cases[] = {
      {"the start", 0, 1,
       "the new block file of the working copy TILK.TR1 and TILK.TR2 (No space left on device): the map's files are "
       "left unchanged. Free some space on the disk, then start TILK again. | 1"},
      {"Exit and Save", copyRoom, 0,
       " of VK6X0003.TR1 and VK6X0003.TR2 (No space left on device): the map's files are left unchanged. Free some "
       "space on the disk, then save again: the session goes on. | 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path disk = demo.string() + "_disk", out = demo.string() + "_out";
    fs::remove_all(out);
    fs::create_directories(out);
    writeFile(out / "t.play", kAddPolyline + "idle\nanswer 1\nmenu 40030\n");
    const int status = vt_test::onSmallDisk(disk, 4 << 20, [&] {
      std::error_code ec;
      fs::copy(demo, disk / "proj", fs::copy_options::recursive, ec);
      if (ec || !vt_test::leaveRoom(disk / "filler", c.room)) return 254;
      const int st = vt_test::runIn(disk / "proj", binDir() + "/tilk", {"FL=DOPITS"},
                                    {"KIT_PLAYBACK=" + (out / "t.play").string(), "KIT_LOG=" + (out / "t.log").string(),
                                     "QT_QPA_PLATFORM=offscreen"},
                                    {}, 120);
      fs::create_directories(out / "after");
      for (const auto& e : fs::directory_iterator(disk / "proj"))
        if (e.path().filename().string().starts_with("VK6X0003.")) fs::copy(e.path(), out / "after", ec);
      return st;
    });
    if (status < 0) GTEST_SKIP() << "needs root to mount a small disk";
    ASSERT_NE(status, 254);
    EXPECT_EQ(status, c.status);
    TilkRun r;
    std::istringstream in(readFile(out / "t.log"));
    for (std::string l; std::getline(in, l);) r.log.push_back(l);
    const std::string said = r.startingWith("box Velkrin Error |  The traces could not be written to ");
    EXPECT_TRUE(said.ends_with(c.box)) << said;
    // The file that was being written: a temporary of the working copy or of the map.
    EXPECT_TRUE(said.find(c.status ? "to TILK.TN" : "to VK6X0003.TN") != std::string::npos) << said;
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(out / "after")) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"VK6X0003.TR1", "VK6X0003.TR2"}));
    EXPECT_TRUE(readFile(out / "after" / "VK6X0003.TR1") == readFile(demo / "VK6X0003.TR1"));
    EXPECT_TRUE(readFile(out / "after" / "VK6X0003.TR2") == readFile(demo / "VK6X0003.TR2"));
  }
}
