// What the programs draw and write, pinned: TILK's shots of its view (as it opens and zoomed
// in), a print of it, its working pair and the map's pair after Exit and Save, on the demo's own
// map and on a large map written here; MIRRANE's picture of the demo plot. Reading, drawing and
// saving are made faster without changing a byte of what they produce: the sums below were
// taken from the build before those changes, and only a change meant to alter the output takes
// new ones.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/mapcoord.h"
#include "common/projectctl.h"
#include "common/tracefile.h"
#include "runtime/units.h"
#include "tilkrun.h"

namespace {

using namespace tilkrun;

constexpr int kBigMap = 11;  // "Bench 1280", a plan map without traces in the demo
constexpr std::size_t kCurMap = 80, kOrderSections = 1984;

// The large map: 1,500 traces of 20 to 120 points over the block grid, most of them unlabelled
// random walks, every 40th named with attributes, one of 6,000 points across the grid (a block
// larger than a unit's buffer), two locations; then every 97th entry deleted and two entries
// swapped, so that entries reach their blocks out of file order, as after edits. Its directory
// spans more than one piece of the readers' 1,024 entries.
void writeBigMap(const fs::path& d) {
  const fs::path here = fs::current_path();
  fs::current_path(d);
  ASSERT_EQ(common::VKRPROJN(), 0);
  const common::ProjectParams& p = common::gProjectParams;
  auto& t = common::gTraceBuffer;
  t.OpenSlot = 2;
  t.SlotMapType[2] = 1;
  ASSERT_EQ(common::OPNFIL(common::MapFileStem(kBigMap), 1, "TR"), 0);
  t.ReadSlot = t.WriteSlot = 2;
  t.KeepAttrs = 1;
  const double width = p.ProjNX * p.ProjDX, height = p.ProjNY * p.ProjDY;
  std::mt19937 rng(70);
  auto unit = [&] { return double(rng()) / 4294967296.0; };  // [0, 1), the same on every library
  auto place = [&](int k, double u, double v) {
    double x = u, y = v, z = 0;
    common::LocalToGlobal(p.ProjX0, p.ProjY0, 0, p.ProjRotation, x, y, z);
    t.TraceX[std::size_t(k)] = float(x - p.ProjX0);
    t.TraceY[std::size_t(k)] = float(y - p.ProjY0);
  };
  for (int i = 1; i <= 1500; ++i) {
    const bool location = i == 300 || i == 1100;
    if (location) {
      t.TraceName = t.LocationMark;
      t.LocationName = i == 300 ? "DH-300" : "DH-1100";
      t.TraceType = t.TraceName2 = t.TraceAttr3 = t.TraceAttr4 = common::kDeletedName;
      t.TraceNpt = 5;
      place(1, unit() * width, unit() * height);
      t.TraceX[2] = t.TraceX[1], t.TraceY[2] = t.TraceY[1];
      t.TraceX[3] = float(t.LocationName.len()), t.TraceY[3] = 1;
      t.TraceX[4] = t.TraceY[4] = t.TraceX[5] = t.TraceY[5] = 0;
      t.SlotRec[2] = t.SlotCount[2] + 1;
      ASSERT_EQ(common::WriteLocation(), 0);
      continue;
    }
    const bool named = i % 40 == 0;
    t.TraceName = named ? (i % 80 == 0 ? "1265" : "ORE-7") : "";
    t.TraceType = named ? rt::Text<16>("CREST") : rt::Text<16>("");
    t.TraceName2 = t.TraceAttr3 = t.TraceAttr4 = named ? common::kDeletedName : rt::Text<16>("");
    const int n = i == 700 ? 6000 : 20 + int(rng() % 101);
    const double step = i == 700 ? width / 7000 : 1;
    double u = unit() * (width - 2 * step * n), v = unit() * height;
    t.TraceNpt = n;
    for (int k = 1; k <= n; ++k) {
      u += step * 2 * unit();
      v = std::clamp(v + 2 * unit() - 1, 0.0, height);
      place(k, u, v);
    }
    t.SlotRec[2] = t.SlotCount[2] + 1;
    ASSERT_EQ(common::WriteTrace(), 0);
  }
  common::CloseSlot(2);
  fs::current_path(here);
  const fs::path tr1 = d / (std::string(common::MapFileStem(kBigMap).trimmed()) + ".TR1");
  std::string dir = readFile(tr1);
  for (std::size_t e = 97; e * 64 <= dir.size(); e += 97) dir.replace((e - 1) * 64, 16, std::string(common::kDeletedName.view()));
  const std::string tenth = dir.substr(9 * 64, 64);
  dir.replace(9 * 64, 64, dir.substr(1199 * 64, 64));
  dir.replace(1199 * 64, 64, tenth);
  writeFile(tr1, dir);
  patchAnswers(d / "PLYDIG.ANS", {{kCurMap, kBigMap}, {kOrderSections, 0}});
}

std::uint32_t crcOf(const std::string& bytes) {
  return std::uint32_t(crc32_z(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

// A picture's sum: its size and its pixels (not the PNG's bytes, which the encoder decides).
std::uint32_t pictureSum(const fs::path& file) {
  const vt_test::Picture pic = readShot(file);
  std::string bytes = std::to_string(pic.width) + "x" + std::to_string(pic.height) + ":";
  bytes.append(pic.rgb.begin(), pic.rgb.end());
  return crcOf(bytes);
}

// The print goes to a PNG through the hardcopy answers of a share folder of the test's own.
std::vector<std::string> printToPng(const fs::path& d, const fs::path& share) {
  fs::remove_all(share);
  fs::create_directories(share / "VANTEROS");
  fs::copy(fs::path(binDir()) / ".." / "share" / "VANTEROS" / "General", share / "VANTEROS" / "General",
           fs::copy_options::recursive);
  writeFile(share / "VANTEROS" / "General" / "HARDCOPY.ANS",
            "device=3\nfile=" + (d / "print.png").string() + "\nlandscape=1\npaper=Letter\ndpi=30\n");
  return {"PROGRAMDATA=" + share.string()};
}

struct Pinned {
  const char* name;
  bool bigMap;
  std::map<std::string, std::uint32_t> sums;  // file: its sum
};

TEST(Pinned, TilkPicturesAndPairsStayByteForByte) {
  const Pinned cases[] = {
      {"demo", false,
       {{"open.png", 0x7db25ea6}, {"zoom.png", 0xc914fea9}, {"print.png", 0x3e363164}, {"TILK.TR1", 0x5873d591},
        {"TILK.TR2", 0x6cfc5c70}, {"VK6X0006.TR1", 0x5873d591}, {"VK6X0006.TR2", 0x6cfc5c70}}},
      {"big", true,
       {{"open.png", 0xfbe137d3}, {"zoom.png", 0xf646835b}, {"print.png", 0x3c3a4549}, {"TILK.TR1", 0x46872943},
        {"TILK.TR2", 0xea353ce3}, {"VK6X0011.TR1", 0x46872943}, {"VK6X0011.TR2", 0xea353ce3}}},
  };
  for (const Pinned& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path d = demoFolder(std::string("_") + c.name);
    if (c.bigMap) {
      ASSERT_NO_FATAL_FAILURE(writeBigMap(d));
    }
    const fs::path share = d.parent_path() / (std::string(c.name) + "-share");
    TilkRun r = tilk(d, "idle\nshot open.png\nkey PageDown\nidle\nshot zoom.png\nkey F9\nanswer 1\nidle\nmenu 40032\n", {},
                     printToPng(d, share));
    fs::remove_all(share);
    ASSERT_EQ(r.status, 0);
    EXPECT_FALSE(r.hasStart("box "));
    for (const auto& [file, sum] : c.sums) {
      const std::uint32_t got = file.ends_with(".png") ? pictureSum(d / file) : crcOf(readFile(d / file));
      EXPECT_EQ(got, sum) << file << " sums 0x" << std::hex << got;
    }
  }
}

TEST(Pinned, MirranePictureStaysByteForByte) {
  const fs::path d = demoFolder();
  writeFile(d / "t.play", "idle\nshot plot.png\nclose\n");
  ASSERT_EQ(vt_test::runIn(d, binDir() + "/mirrane", {"FN=DEMOPLOT", "PREVIEW"},
                           {"KIT_PLAYBACK=t.play", "QT_QPA_PLATFORM=offscreen"}),
            0);
  const std::uint32_t got = pictureSum(d / "plot.png");
  EXPECT_EQ(got, 0xa4224dfau) << "plot.png sums 0x" << std::hex << got;
}

}  // namespace
