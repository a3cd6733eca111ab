/*
 * Exercises the viewer's display list: vectors, polygons and one item per stored element (kind and
 * tag). Vectors and polygons stay in memory up to kMemVectors and kMemPolygons, and the rest go as
 * fixed-length records to Mirrane.tmp and Mirrane2.tmp in a private work folder, while items go to
 * Mirrane3.tmp. Each element is added by a Next call followed by its PUT call, and is read back
 * with GETVECT, GETPOLY or GETITEM, which return 0 when found and 1 past the count. Every test
 * starts from INITDISPLAY with no item tag and an item limit no test reaches except the one that
 * lowers it, and ends by removing the work folder.
 */
#include "viewer/displaylist.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit/record.h"
#include "runtime/codec.h"
#include "viewer/interpreter.h"
#include "viewer/stop.h"
#include "viewer/strokefont.h"

namespace {

namespace fs = std::filesystem;
using viewer::gDisplayList;

// A file that cannot be opened gives an empty vector, so a missing work file shows up as a size
// mismatch rather than a crash.
std::vector<std::uint8_t> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DisplayListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::record::reset();
    viewer::gCharSet.CHARSTART[1] = 1;  // no font needed here
    gDisplayList.ITEMTAG = 0;
    // One below the largest int, so only AFullListIsReportedNotOverrun, which lowers it to 3, ever
    // reaches the limit.
    gDisplayList.itemLimit = 2147483646;
    viewer::INITDISPLAY();
  }
  void TearDown() override { viewer::RemoveWorkFolder(); }

  // NextVector must come before each PUTVECT, which fills the vector it opened; the character
  // argument is 0 because these are plain lines.
  static void addLine(float x1, float y1, float x2, float y2, int pen) {
    viewer::NextVector();
    viewer::PUTVECT(x1, y1, x2, y2, pen, 0, viewer::VectorKind::Line);
  }
  std::string work(const char* name) { return viewer::WorkFolder() + "/" + name; }
};

TEST_F(DisplayListTest, VectorsBeyondTheMemoryListGoToTheWorkFile) {
  // Two vectors more than memory holds, so exactly two records spill; i % 100 keeps every pen in
  // 0..99.
  for (int i = 1; i <= viewer::kMemVectors + 2; ++i) addLine(float(i), 0, float(i), 1, i % 100);
  viewer::Vector v;
  ASSERT_EQ(viewer::GETVECT(v, viewer::kMemVectors), 0);
  EXPECT_EQ(v.X1, float(viewer::kMemVectors));
  ASSERT_EQ(viewer::GETVECT(v, viewer::kMemVectors + 1), 0);
  EXPECT_EQ(v.X1, float(viewer::kMemVectors + 1));
  EXPECT_EQ(v.pen, (viewer::kMemVectors + 1) % 100);
  EXPECT_EQ(viewer::GETVECT(v, viewer::kMemVectors + 3), 1);  // beyond NVECT

  // Record 1 of "Mirrane.tmp" is vector 10,001: X1, X2, Y1, Y2, pen, character.
  auto bytes = fileBytes(work("Mirrane.tmp"));
  // One kVectorRecl record for each of the two spilled vectors, and nothing for the vectors kept
  // in memory.
  ASSERT_EQ(bytes.size(), 2u * viewer::kVectorRecl);
  EXPECT_EQ(rt::getR4(bytes.data(), 0), 10001.0f);
  EXPECT_EQ(rt::getR4(bytes.data(), 4), 10001.0f);
  EXPECT_EQ(rt::getR4(bytes.data(), 8), 0.0f);
  EXPECT_EQ(rt::getR4(bytes.data(), 12), 1.0f);
  // The pen of vector 10,001 is 10001 % 100 = 1, stored as one signed byte, with the character
  // byte after it.
  EXPECT_EQ(rt::getI1(bytes.data(), 16), 1);
  EXPECT_EQ(bytes[17], 0);
  // Every vector has its item (reading an item first makes the file complete on disk).
  std::int8_t kind, tag;
  ASSERT_EQ(viewer::GETITEM(kind, tag, 1), 0);
  // Two bytes per vector for all kMemVectors + 2 vectors, so items are written for the vectors in
  // memory too, not only for those that spilled.
  EXPECT_EQ(fileBytes(work("Mirrane3.tmp")).size(), 2u * (viewer::kMemVectors + 2));
}

TEST_F(DisplayListTest, PolygonsBeyondTheMemoryListGoToTheWorkFile) {
  // kMemPolygons + 1 polygons leave exactly one record in Mirrane2.tmp; the fifth argument is i,
  // which GETPOLY returns as IPSTART.
  for (int i = 1; i <= viewer::kMemPolygons + 1; ++i) {
    viewer::NextPolygon();
    viewer::PUTPOLYGON(float(i), float(i) + 1, 2, 3, i, 4);
  }
  viewer::Polygon p;
  ASSERT_EQ(viewer::GETPOLY(p, viewer::kMemPolygons), 0);
  EXPECT_EQ(p.IPSTART, viewer::kMemPolygons);
  ASSERT_EQ(viewer::GETPOLY(p, viewer::kMemPolygons + 1), 0);
  // For polygon 1001 (kMemPolygons + 1, as the record at offset 0 shows) the second argument gives
  // XMAX = 1001 + 1 = 1002.
  EXPECT_EQ(p.XMAX, 1002.0f);
  // Only polygons were added, so the vector work file is never created.
  EXPECT_FALSE(fs::exists(work("Mirrane.tmp")));
  auto bytes = fileBytes(work("Mirrane2.tmp"));
  ASSERT_EQ(bytes.size(), std::size_t(viewer::kPolygonRecl));
  EXPECT_EQ(rt::getR4(bytes.data(), 0), 1001.0f);
  EXPECT_EQ(rt::getR4(bytes.data(), 4), 1002.0f);
  EXPECT_EQ(rt::getI4(bytes.data(), 16), 1001);
  EXPECT_EQ(rt::getI4(bytes.data(), 20), 4);
  // Polygons add nothing to the extents.
  EXPECT_EQ(gDisplayList.PXMIN, 999999);
  EXPECT_EQ(gDisplayList.PYMAX, -999999);
}

// A tag is whatever ITEMTAG holds when an element is added, so the polygon added after the tag
// became 5 also carries 5; kinds are 1 for a vector and 2 for a polygon.
TEST_F(DisplayListTest, ItemsKeepKindAndTagInOrder) {
  addLine(0, 0, 1, 1, 3);
  gDisplayList.ITEMTAG = 5;
  addLine(1, 1, 2, 2, 3);
  viewer::NextPolygon();
  viewer::PUTPOLYGON(0, 2, 0, 2, 1, 2);
  gDisplayList.ITEMTAG = -7;
  addLine(2, 2, 3, 3, 3);
  struct Want { std::int8_t kind, tag; };
  const Want want[] = {{1, 0}, {1, 5}, {2, 5}, {1, -7}};
  for (int n = 1; n <= 4; ++n) {
    std::int8_t kind, tag;
    ASSERT_EQ(viewer::GETITEM(kind, tag, n), 0);
    EXPECT_EQ(kind, want[n - 1].kind) << n;
    EXPECT_EQ(tag, want[n - 1].tag) << n;
  }
  std::int8_t kind, tag;
  EXPECT_EQ(viewer::GETITEM(kind, tag, 5), 1);
  auto bytes = fileBytes(work("Mirrane3.tmp"));
  // Four items of two bytes each: byte 5 is the tag of item 3 (offset 2·2+1), and byte 7, the tag
  // of item 4, is read as signed so that -7 survives.
  ASSERT_EQ(bytes.size(), 8u);
  EXPECT_EQ(bytes[5], 5);
  EXPECT_EQ(rt::getI1(bytes.data(), 7), -7);
}

// After INITDISPLAY there is no item file, and a single vector is enough to create it.
TEST_F(DisplayListTest, AFirstPolygonEdgeOpensTheItemFile) {
  EXPECT_FALSE(fs::exists(work("Mirrane3.tmp")));
  addLine(0, 0, 1, 0, 2);
  EXPECT_TRUE(fs::exists(work("Mirrane3.tmp")));
}

struct KindCase {
  int index;  // vector number
  viewer::VectorKind kind;
  int pen;
  unsigned char chr;
};

// The kind is stored: a line in pen 0 stays a line, in memory and in the work file alike.
TEST_F(DisplayListTest, KindsSurviveMemoryAndWorkFile) {
  // Triples of (line pen 0, rectangle pen 0, cell) both below and above the memory bound.
  auto addTriple = [] {
    viewer::NextVector();
    viewer::PUTVECT(0, 0, 1, 1, 0, 0, viewer::VectorKind::Line);
    viewer::NextVector();
    viewer::PUTVECT(0, 0, 1, 1, 0, 0, viewer::VectorKind::Rect);
    viewer::NextVector();
    viewer::PUTVECT(0, 0, 1, 0, 4, 'Q', viewer::VectorKind::Char);
  };
  // The first triple lands on vectors 1 to 3, which stay in memory.
  addTriple();
  while (gDisplayList.NVECT < viewer::kMemVectors + 5) addLine(0, 0, 1, 1, 1);
  addTriple();
  // The filler lines stop at NVECT = kMemVectors + 5, so the second triple is vectors kMemVectors
  // + 6 to + 8, all of them in the work file.
  const int hi = viewer::kMemVectors + 6;
  const KindCase cases[] = {
      {1, viewer::VectorKind::Line, 0, 0}, {2, viewer::VectorKind::Rect, 0, 0},
      {3, viewer::VectorKind::Char, 4, 'Q'}, {hi, viewer::VectorKind::Line, 0, 0},
      {hi + 1, viewer::VectorKind::Rect, 0, 0}, {hi + 2, viewer::VectorKind::Char, 4, 'Q'},
  };
  for (const auto& c : cases) {
    viewer::Vector v;
    ASSERT_EQ(viewer::GETVECT(v, c.index), 0) << c.index;
    EXPECT_EQ(v.kind, c.kind) << c.index;
    EXPECT_EQ(v.pen, c.pen) << c.index;
    EXPECT_EQ(v.chr, c.chr) << c.index;
  }
}

// The extents take both ends of every vector: x runs over -5, 3, 1 and 0, giving -5..3, and y over
// 2, 8, -4 and 0, giving -4..8.
TEST_F(DisplayListTest, ExtentsFollowVectorEnds) {
  addLine(-5, 2, 3, 8, 1);
  addLine(1, -4, 0, 0, 1);
  EXPECT_EQ(gDisplayList.PXMIN, -5);
  EXPECT_EQ(gDisplayList.PXMAX, 3);
  EXPECT_EQ(gDisplayList.PYMIN, -4);
  EXPECT_EQ(gDisplayList.PYMAX, 8);
  viewer::INITDISPLAY();
  EXPECT_EQ(gDisplayList.NVECT, 0);
  EXPECT_EQ(gDisplayList.PXMIN, 999999);
  EXPECT_EQ(gDisplayList.PXMAX, -999999);
}

TEST_F(DisplayListTest, WorkFilesArePrivateAndRemoved) {
  for (int i = 1; i <= viewer::kMemVectors + 1; ++i) addLine(0, 0, 1, 1, 1);
  std::string folder = viewer::WorkFolder();
  ASSERT_FALSE(folder.empty());
  // The work folder does not sit directly in the current folder.
  EXPECT_NE(fs::absolute(folder).parent_path(), fs::current_path());
  EXPECT_TRUE(fs::exists(folder + "/Mirrane.tmp"));
  // DeleteWorkFiles removes the files, and the folder itself goes only with RemoveWorkFolder.
  viewer::DeleteWorkFiles();
  EXPECT_FALSE(fs::exists(folder + "/Mirrane.tmp"));
  EXPECT_FALSE(fs::exists(folder + "/Mirrane3.tmp"));
  viewer::RemoveWorkFolder();
  EXPECT_FALSE(fs::exists(folder));
}

// Two lines and a polygon use up the three items, so a fourth element must raise ProgramStop with
// status 1 instead of being stored.
TEST_F(DisplayListTest, AFullListIsReportedNotOverrun) {
  gDisplayList.itemLimit = 3;
  addLine(0, 0, 1, 1, 1);
  addLine(0, 0, 1, 1, 1);
  viewer::NextPolygon();
  viewer::PUTPOLYGON(0, 1, 0, 1, 1, 2);
  try {
    addLine(0, 0, 1, 1, 1);
    FAIL() << "no stop";
  } catch (const viewer::ProgramStop& s) {
    EXPECT_EQ(s.status, 1);
  }
  // The refused line was not counted, and the last log line is the error box shown before the
  // stop.
  EXPECT_EQ(gDisplayList.NVECT, 2);
  auto log = kit::record::log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().rfind("box PLOT Error | The plot file holds more elements", 0), 0u) << log.back();
}

}  // namespace
