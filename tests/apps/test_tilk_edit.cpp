// TILK's deleting, undoing, cycling and measuring commands run on the demo project under
// playback; the working pair and, after Exit and Save, the map's pair are decoded here.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "pngread.h"
#include "testfiles.h"
#include "tilkrun.h"

namespace {

using namespace tilkrun;
using vt_test::readFile;

constexpr std::uint32_t kHighlight = 0xC0C0C0;  // pen 10 of the screen palette
const std::string kGone("\0\0\0O\0\0\0O\0\0\0O\0\0\0O", 16);

std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}
std::vector<std::string> names(const std::vector<Trace>& ts) {
  std::vector<std::string> out;
  for (const Trace& t : ts) out.push_back(trimmed(t.name));
  return out;
}

struct DirEntry {
  std::string name;
  std::uint32_t first, last, prevFirst, prevLast;
};
std::vector<DirEntry> directory(const fs::path& d, const std::string& stem) {
  const std::string dir = readFile(d / (stem + ".TR1"));
  std::vector<DirEntry> out;
  for (std::size_t e = 0; e + 64 <= dir.size(); e += 64)
    out.push_back({dir.substr(e, 16), le32(dir, e + 48), le32(dir, e + 52), le32(dir, e + 56), le32(dir, e + 60)});
  return out;
}

// Every map's live traces, by stem.
std::map<std::string, std::vector<Trace>> allMaps(const fs::path& d) {
  std::map<std::string, std::vector<Trace>> out;
  for (const auto& e : fs::directory_iterator(d)) {
    const std::string f = e.path().filename().string();
    if (f.size() == 12 && f.rfind("VK6X", 0) == 0 && f.substr(8) == ".TR1" && f != "VK6X0000.TR1")
      out[f.substr(0, 8)] = liveTraces(d, f.substr(0, 8));
  }
  return out;
}

void putLe32(std::string& s, std::size_t off, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) s[off + std::size_t(k)] = char((v >> (8 * k)) & 0xFF);
}

// Makes a map's pair large: its live traces appended `copies` times, each copy in blocks of
// its own, so that drawing the map takes a while.
void enlarge(const fs::path& d, const std::string& stem, int copies) {
  std::string dir = readFile(d / (stem + ".TR1")), blk = readFile(d / (stem + ".TR2"));
  const std::string dir0 = dir, blk0 = blk;
  for (int c = 0; c < copies; ++c)
    for (std::size_t e = 0; e + 64 <= dir0.size(); e += 64) {
      const std::uint32_t first = le32(dir0, e + 48), last = le32(dir0, e + 52);
      const auto at = std::uint32_t(blk.size() / 16) + 1;
      blk += blk0.substr((first - 1) * 16, std::size_t(last - first + 1) * 16);
      std::string entry = dir0.substr(e, 64);
      for (std::size_t f : {48u, 56u}) putLe32(entry, f, at);
      for (std::size_t f : {52u, 60u}) putLe32(entry, f, at + last - first);
      dir += entry;
    }
  vt_test::writeFile(d / (stem + ".TR1"), dir);
  vt_test::writeFile(d / (stem + ".TR2"), blk);
}

// Section N-S 600 is shown mirrored: a trace at northing N lies at view x = 6723400 - N.
TEST(TilkEdit, DeleteUndoCycleAndMeasureOnTheDemoSection) {
  const fs::path d = demoFolder();
  // The neighbouring sections, drawn behind the edited one, made large.
  for (const char* stem : {"VK6X0009", "VK6X0010"}) enlarge(d, stem, 400);
  const auto before = allMaps(d);
  const auto dir0 = directory(d, "VK6X0006");
  ASSERT_EQ(names(before.at("VK6X0006")),
            (std::vector<std::string>{"TOPOLINE", "PIT-WEST", "PIT-EAST", "1160", "ORE-1", "ORE-2", "ORE-3"}));
  const std::string play =
      "idle\n"
      // The pit floor deleted by a click, brought back, deleted again by CANCEL, kept on the
      // list by FINISH, and brought back for good.
      "menu 40081\nclick -150 1160\nmenu 40119\nidle\n"
      "menu 40087\nkey Esc\nmenu 40119\nmenu 40087\nmenu 40119\nidle\n"
      // The west wall deleted along a pick line, pictured before and while it is highlighted.
      "menu 40081\nidle\nshot before.png\nclick 0 1200 2\nclick 200 1200 2\nidle\nshot picked.png\nmenu 40119\nidle\n"
      // Cycling: the first polyline in view is deleted after a pan, while the partner maps
      // are drawn again.
      "menu 40003\nkey Right\nwait 20\nkey Delete\nmenu 40119\nidle\n"
      // A construction line due north then due west.
      "menu 40036\nclick -100 1200\nclick -100 1203\nclick -104 1203\nmenu 40119\nidle\n"
      "menu 40032\n";
  TilkRun r = tilk(d, play);
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(r.has("status 1 | SHOWDIST:  Total Distance=        3.0 Last Segment=        3.0 Azimuth=  25."));
  EXPECT_TRUE(r.has("status 1 | SHOWDIST:  Total Distance=        7.0 Last Segment=        4.0 Azimuth= 295."));
  EXPECT_FALSE(r.hasStart("box TILK: UNDO Warning"));

  // The crossed wall is drawn in the highlight pen before FINISH.
  const vt_test::Picture a = vt_test::readPng(d / "before.png"), b = vt_test::readPng(d / "picked.png");
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_GT(b.count(kHighlight) - a.count(kHighlight), 100);

  // The working pair: the deleted entries keep their blocks' numbers as the previous ones; the
  // floor came back in a block of its own.
  const auto work = directory(d, "TILK");
  ASSERT_EQ(work.size(), dir0.size());
  for (std::size_t k : {0u, 1u}) {
    EXPECT_EQ(work[k].name, kGone) << k;
    EXPECT_EQ(work[k].prevFirst, dir0[k].first) << k;
    EXPECT_EQ(work[k].prevLast, dir0[k].last) << k;
  }
  for (std::size_t k = 2; k < work.size(); ++k) EXPECT_EQ(work[k].name, dir0[k].name) << k;
  EXPECT_NE(work[3].first, dir0[3].first);
  // The map's pair holds exactly the traces left, the floor as it was; no other map changed.
  auto after = allMaps(d);
  const std::vector<Trace>& sec = before.at("VK6X0006");
  EXPECT_EQ(after.at("VK6X0006"), (std::vector<Trace>(sec.begin() + 2, sec.end())));
  after.erase("VK6X0006");
  auto others = before;
  others.erase("VK6X0006");
  EXPECT_EQ(after, others);
}

TEST(TilkEdit, UndoListIsEmptyInTheNextSection) {
  const fs::path d = demoFolder();
  TilkRun r = tilk(d,
                   "idle\nmenu 40081\nclick -150 1160\nmenu 40119\nidle\n"
                   "key KP+\nidle\nmenu 40087\nidle\nmenu 40032\n");
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(r.hasStart("box TILK: UNDO Warning | There are no traces available to UNDO"));
  EXPECT_EQ(names(liveTraces(d, "VK6X0006")), (std::vector<std::string>{"TOPOLINE", "PIT-WEST", "PIT-EAST", "ORE-1", "ORE-2", "ORE-3"}));
}

}  // namespace
