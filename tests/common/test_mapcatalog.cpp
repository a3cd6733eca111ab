/*
 * Tests the map catalogue, a file of fixed 180-byte records, each holding a map's title, an order
 * field, three frame corners, T1 to T3, scale, type and flags. It also tests the trace routines
 * that work on the current map. LoadMapList reads the catalogue into gMapList, sorts the titles
 * case-blind and writes the order fields back, but only when the file was read whole.
 * MapNamesFile, ReadMapRecord and StampMapAt then open, read or stamp single records through
 * gMapRecordBuffer, whose MapRecNo picks the record. The trace tests fill gTraceBuffer or
 * gWorkPoints and open slot files with OPNFIL before the clip, copy and profile routines write
 * into them.
 */
#include <algorithm>
#include <cmath>

#include "common/elevname.h"
#include "tests/common/datatest.h"
#include "testfiles.h"

using namespace datatest;
using common::gMapList;
using common::gMapRecordBuffer;
using common::gTraceBuffer;

namespace {

class MapCatalog : public DataTest {};

// Builds a section record of type 2 whose three corners share x = 500: P1 at y 2100, z 450; P2
// below it at z 300; P3 along the run at y 2600. Each test changes single fields from this base.
common::MapRecordBuffer sectionRecord(std::string_view title) {
  common::MapRecordBuffer b;
  b.MapTitle = title;
  b.Order = 0;
  b.MapCorners = {{{500, 2100, 450}, {500, 2100, 300}, {500, 2600, 300}}};
  b.T1 = 1000.25;
  b.T2 = 12.5;
  b.T3 = 999.25;
  b.Scale = 1200;
  b.MapType = 2;
  b.MapFlags = "+0000000";
  return b;
}

// Packs each record into its own kMapRecl block and writes them end to end, so record n starts at
// byte (n - 1) * 180.
void writeCatalogue(const std::vector<common::MapRecordBuffer>& recs) {
  Bytes all;
  for (const auto& r : recs) {
    Bytes one(common::kMapRecl);
    common::PackMapRecord(r, one.data());
    append(all, one);
  }
  writeBytes("VK6X0000.NMS", all);
}

TEST_F(MapCatalog, RecordLayoutOf180Bytes) {
  common::MapRecordBuffer b = sectionRecord("North 2100");
  b.Order = 3;
  // The buffer is filled with 0xEE, so any byte that PackMapRecord left unwritten would break the
  // byte-for-byte round trip below.
  Bytes r(common::kMapRecl, 0xEE);
  common::PackMapRecord(b, r.data());
  // The title is padded with blanks to 64 bytes, not ended with a zero.
  EXPECT_EQ(rt::getText(r, 0, 64), std::string("North 2100") + std::string(54, ' '));
  EXPECT_EQ(rt::getI4(r, 64), 3);
  EXPECT_EQ(rt::getR8(r, 68), 500);    // P1 x, not 8-byte aligned
  EXPECT_EQ(rt::getR8(r, 84), 450);    // P1 z
  // Corner i, axis j sits at 68 + 24*i + 8*j, so P2 y is at 68 + 24 + 8 = 100.
  EXPECT_EQ(rt::getR8(r, 100), 2100);  // P2 y
  EXPECT_EQ(rt::getR8(r, 124), 2600);  // P3 y
  EXPECT_EQ(rt::getR8(r, 132), 300);   // P3 z
  // T1, T2 and T3 follow the corners at 140, 148 and 156. Then come the 4-byte scale at 164, the
  // type at 168 and 8 flag bytes at 172, filling exactly 180 bytes.
  EXPECT_EQ(rt::getR8(r, 140), 1000.25);
  EXPECT_EQ(rt::getR8(r, 148), 12.5);
  EXPECT_EQ(rt::getR8(r, 156), 999.25);
  EXPECT_EQ(rt::getR4(r, 164), 1200.0f);
  EXPECT_EQ(rt::getI4(r, 168), 2);
  EXPECT_EQ(rt::getText(r, 172, 8), "+0000000");

  // Unpacking and packing again must reproduce the record byte for byte.
  common::MapRecordBuffer back;
  common::UnpackMapRecord(r.data(), back);
  Bytes again(common::kMapRecl);
  common::PackMapRecord(back, again.data());
  EXPECT_EQ(again, r);
}

TEST_F(MapCatalog, TitlesSortedAndOrderFieldsWritten) {
  // The titles differ only in case, so the sort must be case-blind; the two equal titles keep
  // their file order here.
  writeCatalogue({sectionRecord("b pit"), sectionRecord("A Pit"), sectionRecord("a pit")});
  common::LoadMapList();
  ASSERT_EQ(gMapList.MapCount, 3);
  // The listed titles are upper-cased, and MapOrder[k] is the file record holding the k-th sorted
  // title.
  EXPECT_EQ(gMapList.MapTitles[1], "A PIT");
  EXPECT_EQ(gMapList.MapTitles[2], "A PIT");
  EXPECT_EQ(gMapList.MapTitles[3], "B PIT");
  EXPECT_EQ(gMapList.MapOrder[1], 2);
  EXPECT_EQ(gMapList.MapOrder[2], 3);
  EXPECT_EQ(gMapList.MapOrder[3], 1);
  Bytes f = fileBytes("VK6X0000.NMS");
  ASSERT_EQ(f.size(), 540u);
  // Record i's order field receives MapOrder[i], the file record at sorted place i, not its own
  // rank: record 1 gets 2, although "b pit" sorts third.
  EXPECT_EQ(rt::getI4(f, 64), 2);
  EXPECT_EQ(rt::getI4(f, 180 + 64), 3);
  EXPECT_EQ(rt::getI4(f, 360 + 64), 1);
  EXPECT_EQ(rt::getText(f, 0, 5), "b pit");  // the stored titles keep their case
  // LoadMapList leaves the catalogue unit closed when it returns.
  EXPECT_FALSE(rt::unitOpen(common::kMapNamesUnit));
}

TEST_F(MapCatalog, MissingOrEmptyCatalogueGivesNoMaps) {
  // A stale count must drop to 0 both for a missing file and for an empty one.
  gMapList.MapCount = 5;
  common::LoadMapList();
  EXPECT_EQ(gMapList.MapCount, 0);
  writeBytes("VK6X0000.NMS", {});
  gMapList.MapCount = 5;
  common::LoadMapList();
  EXPECT_EQ(gMapList.MapCount, 0);
}

TEST_F(MapCatalog, MoreThan2000MapsAreCappedWithAMessage) {
  // Of 2003 identical records, only the first 2000 are listed.
  std::vector<common::MapRecordBuffer> recs(2003, sectionRecord("SECTION"));
  writeCatalogue(recs);
  common::LoadMapList();
  EXPECT_EQ(gMapList.MapCount, 2000);
  EXPECT_TRUE(logHas("More than 2000 maps"));
  EXPECT_EQ(rt::getI4(fileBytes("VK6X0000.NMS"), 2000 * 180 + 64), 0);  // record 2001 untouched
}

// A catalogue cut inside a record (or unreadable past one) lists the maps before the cut, says so
// naming its last whole record, and is never written in the session: neither the order fields
// nor a save time. Read whole, the same catalogue gets its order fields.
TEST_F(MapCatalog, ACatalogueCutShortIsToldAndNeverWritten) {
  std::vector<common::MapRecordBuffer> recs;
  for (int i = 14; i >= 1; --i) recs.push_back(sectionRecord("MAP " + std::to_string(100 + i)));  // sorted, all move
  // The cuts fall inside record 1, inside record 2, just inside record 7, in the middle of record
  // 8, one byte short of the end, and at the full 14 * 180 = 2520.
  for (const std::size_t cut : {std::size_t(100), std::size_t(236), std::size_t(1081), std::size_t(1300),
                                std::size_t(2519), std::size_t(2520)}) {
    SCOPED_TRACE(cut);
    kit::record::reset();
    writeCatalogue(recs);
    fs::resize_file("VK6X0000.NMS", cut);
    const Bytes before = fileBytes("VK6X0000.NMS");
    // Whole records before the cut, for example 1081 / 180 = 6.
    const int whole = int(cut / 180);
    common::LoadMapList();
    EXPECT_EQ(gMapList.MapCount, whole);
    // ReadWhole is the flag that blocks writing later; only the uncut file sets it.
    EXPECT_EQ(gMapList.ReadWhole, cut == 2520);
    // Picks record 1 for the stamp tried next.
    gMapRecordBuffer.MapRecNo = 1;
    if (cut == 2520) {
      EXPECT_TRUE(kit::record::log().empty());
      // Record 1 ("MAP 114") sorts last, so its order field holds MapOrder[1] = 14, the record of
      // "MAP 101".
      EXPECT_EQ(rt::getI4(fileBytes("VK6X0000.NMS"), 64), 14);
      EXPECT_EQ(common::StampMapAt(1000.5), common::kMapOk);
      continue;
    }
    // The wording changes when not even one record is whole, as with the cut at 100.
    EXPECT_TRUE(logHas(" The map names file VK6X0000.NMS (" + std::to_string(cut) + " bytes, records of 180) " +
                       (whole == 0 ? std::string("holds no whole record it can read")
                                   : "can be read only up to map " + std::to_string(whole) + ", its last whole record") +
                       ": the maps after it are not listed, and the file is not written in this session."));
    // A cut catalogue refuses the stamp with kMapNotWritten, and the file bytes stay as they were.
    EXPECT_EQ(common::StampMapAt(1000.5), common::kMapNotWritten);
    EXPECT_TRUE(logHas("the map names file VK6X0000.NMS could not be read whole at the start, and is not written."));
    EXPECT_EQ(fileBytes("VK6X0000.NMS"), before);
  }
}

// A frame value that no survey has (not a number, infinite, beyond 1e8) is told at the start,
// naming the map and the field; that map's record does not read, the others do. A plan map's x
// and y come from the project grid: the stored ones are not looked at.
TEST_F(MapCatalog, AFrameNoSurveyHasIsToldAndItsMapDoesNotRead) {
  const double nan = std::nan(""), inf = HUGE_VAL;
  struct Case {
    const char* field;
    int corner, axis, type;
    double value;
    bool refused;
  } cases[] = {
      {"P1.x", 0, 0, 2, nan, true},     {"P1.z", 0, 2, 2, nan, true},      {"P2.y", 1, 1, 2, inf, true},
      {"P2.z", 1, 2, 2, -inf, true},    {"P3.y", 2, 1, 2, 1.5e8, true},     {"P3.z", 2, 2, 6, nan, true},
      {"P1.z", 0, 2, 1, nan, true},     {"P1.x", 0, 0, 1, nan, false},      {"P3.x", 2, 0, 4, -1e8, false},
  };
  // Each case puts the bad value into one axis of one corner of the middle map. A refused map must
  // fail to read alone, leaving maps 1 and 3 readable.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " of map type " + std::to_string(c.type));
    kit::record::reset();
    common::MapRecordBuffer odd = sectionRecord("ODD");
    odd.MapType = c.type;
    odd.MapCorners[std::size_t(c.corner)][std::size_t(c.axis)] = c.value;
    writeCatalogue({sectionRecord("ONE"), odd, sectionRecord("THREE")});
    common::LoadMapList();
    EXPECT_EQ(gMapList.MapCount, 3);
    EXPECT_TRUE(gMapList.ReadWhole);
    EXPECT_EQ(logHas(std::string(" Map 2 of the map names file VK6X0000.NMS cannot be opened: its frame value ") +
                     c.field + " is no coordinate of a survey."),
              c.refused);
    // The refusal is the only message, so an accepted value leaves the log empty.
    EXPECT_EQ(kit::record::log().empty(), !c.refused);
    // The refused map fails ReadMapRecord, while map 3 still reads and fills the buffer.
    EXPECT_EQ(common::ReadMapRecord(2), !c.refused);
    EXPECT_TRUE(common::ReadMapRecord(3));
    EXPECT_EQ(gMapRecordBuffer.MapTitle, "THREE");
  }
  {
    SCOPED_TRACE("two maps");
    common::MapRecordBuffer a = sectionRecord("A"), b = sectionRecord("B");
    // Two bad maps are named together in one message, each with its field.
    a.MapCorners[0][0] = nan;
    b.MapCorners[1][2] = inf;
    writeCatalogue({a, sectionRecord("GOOD"), b});
    common::LoadMapList();
    EXPECT_TRUE(logHas(" Maps of the map names file VK6X0000.NMS cannot be opened, a frame value of each being no "
                       "coordinate of a survey: map 1 (P1.x), map 3 (P2.z)."));
  }
}

TEST_F(MapCatalog, CreateRefusesAnExistingFile) {
  writeCatalogue({sectionRecord("KEEP")});
  const Bytes before = fileBytes("VK6X0000.NMS");
  // Mode 5 refuses a file that already exists and leaves its bytes alone. Once the file is
  // removed, 5 succeeds with FileOpen at -1, 6 sets FileOpen to 0, and 3 reopens the file.
  EXPECT_EQ(common::MapNamesFile(5), common::kMapNotOpened);
  EXPECT_EQ(fileBytes("VK6X0000.NMS"), before);
  fs::remove("VK6X0000.NMS");
  EXPECT_EQ(common::MapNamesFile(5), common::kMapOk);
  EXPECT_EQ(gMapRecordBuffer.FileOpen, -1);
  EXPECT_EQ(common::MapNamesFile(6), common::kMapOk);
  EXPECT_EQ(gMapRecordBuffer.FileOpen, 0);
  EXPECT_EQ(common::MapNamesFile(3), common::kMapOk);
  gMapRecordBuffer.MapRecNo = 1;
  // The new file is empty, so record 1 cannot be read.
  EXPECT_EQ(common::MapNamesFile(1), common::kMapNotRead);
}

TEST_F(MapCatalog, OpenOfAMissingFileFails) {
  // Modes 3 and 4 need the file to exist; mode 9 succeeds without it.
  EXPECT_EQ(common::MapNamesFile(3), common::kMapNotOpened);
  EXPECT_EQ(common::MapNamesFile(4), common::kMapNotOpened);
  EXPECT_EQ(common::MapNamesFile(9), common::kMapOk);
}

TEST_F(MapCatalog, StampRecordsTheSaveTime) {
  writeCatalogue({sectionRecord("ONE"), sectionRecord("TWO")});
  gMapRecordBuffer.MapRecNo = 2;
  // The given time goes only into T1 of record MapRecNo. T2, T3 and record 1 keep their values,
  // and FileOpen ends at 0.
  ASSERT_EQ(common::StampMapAt(1000.25), 0);
  Bytes f = fileBytes("VK6X0000.NMS");
  EXPECT_EQ(rt::getR8(f, 180 + 140), 1000.25);
  EXPECT_EQ(rt::getR8(f, 180 + 156), 999.25);
  EXPECT_EQ(rt::getR8(f, 180 + 148), 12.5);
  EXPECT_EQ(rt::getR8(f, 140), 1000.25);  // record 1 as it was
  EXPECT_EQ(gMapRecordBuffer.FileOpen, 0);

  // StampMap uses the current time in place of a given one.
  ASSERT_EQ(common::StampMap(), 0);
  double t1 = rt::getR8(fileBytes("VK6X0000.NMS"), 180 + 140);
  EXPECT_GT(t1, 13000);  // days since 1988: some time after 2023
}

// A save whose stamp cannot be made says so: the catalogue missing, or the map's record not in it.
TEST_F(MapCatalog, AStampThatCannotBeMadeIsTold) {
  struct Case {
    const char* what;
    bool catalogue;
    int record;
    int status;
    const char* why;
  } cases[] = {{"no catalogue", false, 1, common::kMapNotOpened, "could not be opened"},
               {"no such record", true, 3, common::kMapNotRead, "could not be read"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::record::reset();
    // Each case starts from no catalogue, so the first shows the open failing and the second a
    // read past the single record.
    fs::remove("VK6X0000.NMS");
    if (c.catalogue) writeCatalogue({sectionRecord("ONE")});
    const Bytes before = c.catalogue ? fileBytes("VK6X0000.NMS") : Bytes{};
    gMapRecordBuffer.MapRecNo = c.record;
    // The status tells which step failed, the warning box names it, and the file is left
    // unchanged.
    EXPECT_EQ(common::StampMapAt(1000.25), c.status);
    EXPECT_TRUE(logHas(std::string("box Velkrin Warning |  The map is saved, but its save time could not be recorded: "
                                   "the map names file VK6X0000.NMS ") + c.why));
    EXPECT_EQ(c.catalogue ? fileBytes("VK6X0000.NMS") : Bytes{}, before);
  }
}

TEST_F(MapCatalog, MapNamesWriteErrorIsReported) {
  { std::ofstream("VK6X0000.NMS"); }
  ASSERT_EQ(common::MapNamesFile(3), common::kMapOk);
  gMapRecordBuffer = sectionRecord("FULL");
  gMapRecordBuffer.MapRecNo = 1;
  {
    // Inside this scope writes fail as on a full disk, so mode 2 returns kMapNotWritten and shows
    // the error box.
    const vt_test::DiskFullAt full(0);
    EXPECT_EQ(common::MapNamesFile(2), common::kMapNotWritten);
  }
  EXPECT_TRUE(logHas("box SYSTEM Error | ERROR Writing Map Names Data File"));
}

TEST_F(MapCatalog, PlanCornersComeFromTheProjectGrid) {
  auto& p = common::gProjectParams;
  p.ProjX0 = 1000;
  p.ProjY0 = 2000;
  // The grid spans NX*DX = 200 by NY*DY = 100, giving the unrotated corners (0,100), (0,0) and
  // (200,0).
  p.ProjNX = 10;
  p.ProjNY = 5;
  p.ProjDX = 20;
  p.ProjDY = 20;
  p.ProjRotation = 90;
  common::MapRecordBuffer plan = sectionRecord("BENCH 1250");
  plan.MapType = 1;
  writeCatalogue({plan});
  ASSERT_EQ(common::MapNamesFile(3), 0);
  gMapRecordBuffer.MapRecNo = 1;
  ASSERT_EQ(common::MapNamesFile(1), 0);
  const auto& c = gMapRecordBuffer.MapCorners;
  // (0, 100), (0, 0), (200, 0) turned clockwise by 90 degrees and moved by the origin.
  EXPECT_NEAR(c[0][0], 1100, 1e-4);
  EXPECT_NEAR(c[0][1], 2000, 1e-4);
  EXPECT_NEAR(c[1][0], 1000, 1e-4);
  EXPECT_NEAR(c[1][1], 2000, 1e-4);
  EXPECT_NEAR(c[2][0], 1000, 1e-4);
  EXPECT_NEAR(c[2][1], 1800, 1e-4);
  EXPECT_EQ(c[0][2], 450);  // z as stored
}

// Traced from the base record with ProjX0 = 100 and ProjY0 = 2000. For types 2 and 3, x spans the
// 500 from P2 to P3, starting at 100; type 6 spans the same 500 from 0. Type 4 gives x = 500 - 100
// at both ends. Type 1 gives x and y less the project origin. The section types take y from z, 300
// to 450.
TEST_F(MapCatalog, ExtentsByType) {
  auto& p = common::gProjectParams;
  p.ProjX0 = 100;
  p.ProjY0 = 2000;
  struct Case {
    int type;
    float xmin, ymin, xmax, ymax;
  } cases[] = {{2, 100, 300, 600, 450}, {3, 100, 300, 600, 450}, {4, 400, 300, 400, 450},
               {6, 0, 300, 500, 450}, {1, 400, 100, 400, 100}};
  for (const Case& c : cases) {
    gMapRecordBuffer = sectionRecord("S");
    gMapRecordBuffer.MapType = c.type;
    float xmin, ymin, xmax, ymax;
    common::MapExtents(xmin, ymin, xmax, ymax);
    EXPECT_EQ(xmin, c.xmin) << c.type;
    EXPECT_EQ(ymin, c.ymin) << c.type;
    EXPECT_EQ(xmax, c.xmax) << c.type;
    EXPECT_EQ(ymax, c.ymax) << c.type;
  }
}

TEST(ElevFromName, NamesAndNumbers) {
  struct Case {
    const char* name;
    int status;
    float elev;
    const char* after;
  } cases[] = {{"1250", 0, 1250, "1250."},   {"1250.5", 0, 1250.5f, "1250.5"},
               {"PIT", 1, 0, "PIT."},        {"", 0, 0, ""},
               {"  975", 0, 975, "  975."},  {"-20", 0, -20, "-20."},
               {"12345678", 0, 12345678, "12345678"}, {"TOPOLINE", 1, 0, "TOPOLINE"}};
  for (const Case& c : cases) {
    rt::Text<16> name(c.name);
    float e = -1;
    // Status 0 means the name read as a number. A point is appended to a name that has none,
    // except for the empty name and the 8-character names here.
    EXPECT_EQ(common::ElevFromName(name, e), c.status) << c.name;
    if (c.status == 0) {
      EXPECT_EQ(e, c.elev) << c.name;
    }
    EXPECT_EQ(name, c.after) << c.name;
  }
  // The deleted-name marker never reads as an elevation.
  rt::Text<16> deleted = common::kDeletedName;
  float e;
  EXPECT_EQ(common::ElevFromName(deleted, e), 1);
}

TEST(PolyArea, SignedByTurningSense) {
  const float cx[] = {0, 0, 1, 1}, cy[] = {0, 1, 1, 0};
  const float ax[] = {0, 1, 1, 0}, ay[] = {0, 0, 1, 1};
  const float rx[] = {10, 10, 14, 14}, ry[] = {5, 8, 8, 5};
  float a;
  // Points in clockwise order (up, right, down) give a positive area and counter-clockwise ones a
  // negative area; the 4 by 3 rectangle gives 12.
  common::PolyArea(cx, cy, 4, a);
  EXPECT_EQ(a, 1);
  common::PolyArea(ax, ay, 4, a);
  EXPECT_EQ(a, -1);
  common::PolyArea(rx, ry, 4, a);
  EXPECT_EQ(a, 12);
  // Fewer than three points enclose nothing and give 0.
  common::PolyArea(cx, cy, 2, a);
  EXPECT_EQ(a, 0);
  common::PolyArea(cx, cy, 1, a);
  EXPECT_EQ(a, 0);
}

TEST(IndexSort, AscendingIndex) {
  const float v[] = {0, 5, -1, 3, 3, 10};
  int idx[6];
  // Values and indices are both 1-based, so v[0] is ignored. The values -1, 3, 3, 5, 10 give 2, 3,
  // 4, 1, 5, with the tied 3s in index order.
  common::IndexSort(v, idx, 5);
  EXPECT_EQ(idx[1], 2);
  EXPECT_EQ(idx[2], 3);
  EXPECT_EQ(idx[3], 4);
  EXPECT_EQ(idx[4], 1);
  EXPECT_EQ(idx[5], 5);
}

TEST_F(MapCatalog, OrderStepsSortsSteepRunsByY) {
  common::gProjectParams.ProjUnits = "METERS";
  gMapRecordBuffer.Scale = 20;  // d = 0.05 * 20 = 1
  // Across points 2 to 5, x stays between 5 and 6, forming the steep run checked below, and their
  // y values are out of order.
  setTrace("P", {{0, 100}, {5, 90}, {5.5f, 70}, {5.2f, 80}, {6, 75}, {10, 60}, {20, 50}, {20.5f, 55}});
  common::OrderSteps(0.05f);
  const auto& t = gTraceBuffer;
  // Run 2..5 lies between 100 (before) and 60 (after): sorted descending.
  EXPECT_EQ(t.TraceY[2], 90);
  EXPECT_EQ(t.TraceY[3], 80);
  // Each x moves with its y, so the points are reordered whole.
  EXPECT_EQ(t.TraceX[3], 5.2f);
  EXPECT_EQ(t.TraceY[4], 75);
  EXPECT_EQ(t.TraceY[5], 70);
  EXPECT_EQ(t.TraceX[5], 5.5f);
  // The run starting at the second-to-last point is left alone.
  EXPECT_EQ(t.TraceY[7], 50);
  EXPECT_EQ(t.TraceY[8], 55);
}

// The project is not rotated here; the box is 0..100 by 0..100.
TEST_F(MapCatalog, ClipWriteTracesSplitsAtTheBox) {
  ASSERT_EQ(common::OPNFIL("VK6X0002", 1, "TR"), 0);
  auto& w = common::gWorkPoints;
  const float px[] = {-50, 50, 50, 150, 150, -20, -20};
  const float py[] = {50, 50, 80, 80, 20, 20, 150};
  for (int i = 0; i < 7; ++i) {
    // Points go into the 1-based work arrays.
    w.WorkX[i + 1] = px[i];
    w.WorkY[i + 1] = py[i];
  }
  gTraceBuffer.TraceName = "1250";
  // Slot 1 starts empty; SlotCount[1] counts the pieces written.
  gTraceBuffer.SlotRec[1] = 0;
  common::ClipWriteTraces(7, 0, 0, 100, 100);
  // In: (0,50) (50,50) (50,80) (100,80); crossing wholly: (100,20) (0,20); none for the last.
  ASSERT_EQ(gTraceBuffer.SlotCount[1], 2);
  Bytes blk = fileBytes("VK6X0002.TR2");
  // Each piece is six 16-byte header records followed by one 16-byte record per point, holding x
  // then y as doubles; the point count sits in the second header record.
  ASSERT_EQ(blk.size(), (4 + 6 + 2 + 6) * 16u);
  EXPECT_EQ(rt::getI4(blk, 16), 4);
  EXPECT_EQ(rt::getR8(blk, 6 * 16), 0);
  EXPECT_EQ(rt::getR8(blk, 9 * 16), 100);
  EXPECT_EQ(rt::getR8(blk, 9 * 16 + 8), 80);
  EXPECT_EQ(rt::getI4(blk, 11 * 16), 2);
  EXPECT_EQ(rt::getR8(blk, 16 * 16), 100);
  EXPECT_EQ(rt::getR8(blk, 17 * 16), 0);
}

TEST_F(MapCatalog, CopyContoursTakesTheLevelAndRenamesIt) {
  // Topography in slot 3, new map in slot 2; plan map at base elevation 1200.
  gMapRecordBuffer.MapCorners[1][2] = 1200;
  gTraceBuffer.OpenSlot = 3;
  ASSERT_EQ(common::OPNFIL("VK6X0001", 1, "TR"), 0);
  gTraceBuffer.WriteSlot = 3;
  setTrace("1250", {{10, 10}, {20, 10}, {20, 20}});
  ASSERT_EQ(appendTrace(), 0);
  setTrace("1260", {{10, 10}, {30, 10}});
  ASSERT_EQ(appendTrace(), 0);
  setTrace("BORDER", {{0, 0}, {30, 10}});
  ASSERT_EQ(appendTrace(), 0);
  setTrace("1250", {{500, 500}, {600, 600}});  // outside the box
  ASSERT_EQ(appendTrace(), 0);

  gTraceBuffer.OpenSlot = 2;
  ASSERT_EQ(common::OPNFIL("TILK", 1, "TR"), 0);
  gTraceBuffer.ReadSlot = 3;
  gTraceBuffer.WriteSlot = 2;
  gTraceBuffer.SlotRec[2] = 0;
  // Unit 60 takes the copy log that is read back below.
  ASSERT_EQ(rt::openUnit(60, "COPY.LOG", rt::FileStatus::Unknown), rt::kOk);
  // The first 1250 trace lies 50 above the base of 1200, matching level 50, so it is copied as
  // TOPO. The other traces give nothing, as the count of 1 shows.
  const float levels[] = {0, 50};
  const rt::Text<16> names[] = {"", "TOPO"};
  common::CopyContours(0, 0, 100, 100, "DEFAULT", 1, levels, names, 10, 60);
  rt::closeUnit(60);
  ASSERT_EQ(gTraceBuffer.SlotCount[2], 1);
  gTraceBuffer.ReadSlot = 2;
  gTraceBuffer.SlotRec[2] = 1;
  float a, b, c, d;
  // Reads back the single record in slot 2 to check its name and point count.
  ASSERT_EQ(common::ReadTraceHead(a, b, c, d), 0);
  EXPECT_EQ(gTraceBuffer.TraceName, "TOPO");
  rt::Text<16> block;
  ASSERT_EQ(common::ReadTracePoints(block), 0);
  EXPECT_EQ(gTraceBuffer.TraceNpt, 3);
  const std::string log = fileText("COPY.LOG");
  EXPECT_NE(log.find("Adding Trace"), std::string::npos) << log;
  EXPECT_NE(log.find("TOPO"), std::string::npos) << log;
  // One log line, for the single trace added.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

TEST_F(MapCatalog, TopoProfileOfANorthSouthSection) {
  auto& p = common::gProjectParams;
  p.ProjX0 = 0;
  p.ProjY0 = 0;
  // Section along x = 500 from y = 100 to y = 600, elevations 300 .. 450, scale 0: no steps.
  gMapRecordBuffer = sectionRecord("NS 500");
  gMapRecordBuffer.MapCorners = {{{500, 100, 450}, {500, 100, 300}, {500, 600, 300}}};
  gMapRecordBuffer.Scale = 0;
  gTraceBuffer.OpenSlot = 3;
  ASSERT_EQ(common::OPNFIL("VK6X0001", 1, "TR"), 0);
  gTraceBuffer.WriteSlot = 3;
  // East-west contours crossing the section at y = 200 (elev 350) and y = 400 (elev 400).
  setTrace("350", {{400, 200}, {600, 200}});
  ASSERT_EQ(appendTrace(), 0);
  setTrace("400", {{400, 400}, {600, 400}});
  ASSERT_EQ(appendTrace(), 0);
  setTrace("SURVEY", {{400, 300}, {600, 300}});
  ASSERT_EQ(appendTrace(), 0);

  gTraceBuffer.OpenSlot = 2;
  // The new map's slot is marked as a section of type 2.
  gTraceBuffer.SlotMapType[2] = 2;
  ASSERT_EQ(common::OPNFIL("TILK", 1, "TR"), 0);
  gTraceBuffer.ReadSlot = 3;
  gTraceBuffer.WriteSlot = 2;
  gTraceBuffer.SlotRec[2] = 0;
  gTraceBuffer.KeepAttrs = 1;
  // The box 100, 300, 600, 450 matches the section's run along y and its height range; SURVEY is
  // not a number and adds no crossing.
  common::TopoProfile(100, 300, 600, 450, "TOPOLINE", 0);
  ASSERT_EQ(gTraceBuffer.SlotCount[2], 1);
  const auto& t = gTraceBuffer;
  ASSERT_EQ(t.TraceNpt, 4);
  // s = 0, 100, 300, 500 on map X = 100 + s; ends take the nearest work point's elevation.
  const float ex[] = {100, 200, 400, 600}, ey[] = {350.01f, 350.01f, 400.01f, 400.01f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(t.TraceX[i + 1], ex[i], 1e-3) << i;
    EXPECT_NEAR(t.TraceY[i + 1], ey[i], 1e-3) << i;
  }
  // Record 3 of the output file holds the block label written with the profile.
  EXPECT_EQ(rt::getText(fileBytes("TILK.TR2"), 3 * 16, 16), "   1BLK         ");
}

TEST_F(MapCatalog, TopoProfileIsCappedAt20000Points) {
  auto& p = common::gProjectParams;
  p.ProjX0 = 0;
  p.ProjY0 = 0;
  gMapRecordBuffer = sectionRecord("NS 500");
  gMapRecordBuffer.MapCorners = {{{500, 0, 450}, {500, 0, 300}, {500, 30000, 300}}};
  gMapRecordBuffer.Scale = 0;
  gTraceBuffer.OpenSlot = 3;
  ASSERT_EQ(common::OPNFIL("VK6X0001", 1, "TR"), 0);
  gTraceBuffer.WriteSlot = 3;
  // Two zigzag contours that cross the section line 15,000 times each.
  for (const char* name : {"350", "360"}) {
    auto& t = gTraceBuffer;
    t.TraceName = name;
    t.TraceNpt = 15001;
    // Odd points sit at x 499 and even ones at 501, so each of the 15000 segments crosses x = 500:
    // 30000 crossings over both contours, past the 20000 limit.
    for (int i = 1; i <= 15001; ++i) {
      t.TraceX[i] = (i % 2) ? 499.0f : 501.0f;
      t.TraceY[i] = float(i);
    }
    ASSERT_EQ(appendTrace(), 0);
  }
  gTraceBuffer.OpenSlot = 2;
  gTraceBuffer.SlotMapType[2] = 3;
  ASSERT_EQ(common::OPNFIL("TILK", 1, "TR"), 0);
  gTraceBuffer.ReadSlot = 3;
  gTraceBuffer.WriteSlot = 2;
  gTraceBuffer.SlotRec[2] = 0;
  common::TopoProfile(0, 300, 30000, 450, "TOPOLINE", 0);
  EXPECT_TRUE(logHas("More than 20000 points"));
  ASSERT_EQ(gTraceBuffer.SlotCount[2], 1);
  // One trace is still written, holding at most kMaxTracePoints points.
  EXPECT_LE(gTraceBuffer.TraceNpt, common::kMaxTracePoints);
}

}  // namespace
