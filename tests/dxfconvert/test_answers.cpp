// The converter's answer file: record layout, defaults, the file check and the upgrade of the
// two older record lengths.
#include <gtest/gtest.h>

#include "dxfcheck.h"
#include "dxfconvert/answers.h"
#include "kit/record.h"
#include "runtime/codec.h"

using namespace dxfconvert;
using dxftest::enterScratch;
using dxftest::readFile;
using dxftest::testName;
using dxftest::writeFile;

namespace {

// A record of kAnsRecl bytes, which is 4612 as FieldsSitAtTheirOffsets asserts.
std::vector<std::uint8_t> packed(const ConverterAnswerSet& a) {
  std::vector<std::uint8_t> r(kAnsRecl);
  PackAnswerSet(a, r.data());
  return r;
}

// A version-1 record (3,304 bytes).
std::string v1Record(int set, const std::string& title, const std::string& dxf, float scale, int colourBase) {
  std::vector<std::uint8_t> r(kAnsReclV1, 0);
  rt::putI4(r.data(), 0, set);
  rt::putText(r.data(), 4, 64, title);
  rt::putI4(r.data(), 68, kAnsReclV1);
  rt::putText(r.data(), 72, 64, dxf);
  rt::putR4(r.data(), 136, scale);
  for (int k = 1; k <= 99; ++k) rt::putText(r.data(), 140 + 28 * (k - 1), 28, "V1PEN" + std::to_string(k));
  // The colour of pen k is colourBase+k, so base 10 gives pen 98 the colour 108.
  for (int k = 1; k <= 98; ++k) rt::putI4(r.data(), 2912 + 4 * (k - 1), colourBase + k);
  return std::string(reinterpret_cast<const char*>(r.data()), r.size());
}

// A version-2 record (3,764 bytes): the current layout up to byte 3760.
std::string v2Record(int set, const std::string& title, float scale, int noRot, int colourBase) {
  ConverterAnswerSet a;
  DefaultAnswerSet(a);
  a.SetNumber = set;
  a.Title = title;
  a.PlotScale = scale;
  a.NoPlanRotation = noRot;
  for (int k = 1; k <= 99; ++k) {
    a.PenColour[k] = colourBase + k;
    a.PenLayerName[k] = "V2L" + std::to_string(k);
  }
  std::vector<std::uint8_t> full = packed(a);
  // Packs a full current record, puts the version-2 length at 68 and keeps only its first 3764
  // bytes.
  rt::putI4(full.data(), 68, kAnsReclV2);
  // Bytes 3760 to 3763 are PenMode in the current layout. The upgrade must drop this 77, so
  // PenMode comes out 0.
  rt::putI4(full.data(), 3760, 77);  // not carried over
  return std::string(reinterpret_cast<const char*>(full.data()), kAnsReclV2);
}

ConverterAnswerSet recordOf(const std::string& file, int k) {
  ConverterAnswerSet a;
  // k is 1-based. Record k starts at (k-1)·4612 bytes into the file.
  UnpackAnswerSet(reinterpret_cast<const std::uint8_t*>(file.data()) + std::size_t(k - 1) * kAnsRecl, a);
  return a;
}

void upgrade(int foundRecl) {
  // The backup names line up with the lengths given to UpdateVn. V1 records are copied to
  // DELVORV1.ANS and V2 records to DELVORV2.ANS, as the upgrade tests read back. The three -1
  // slots have no name.
  std::array<rt::Text<12>, 5> backups = {rt::Text<12>("DELVORV1.ANS"), rt::Text<12>("DELVORV2.ANS"), {}, {}, {}};
  UpdateVn("DELVOR", "DELVOR.ANS", foundRecl, backups, {kAnsReclV1, kAnsReclV2, -1, -1, -1}, kAnsRecl);
}

}  // namespace

TEST(AnswerRecord, FieldsSitAtTheirOffsets) {
  ConverterAnswerSet a;
  DefaultAnswerSet(a);
  a.SetNumber = 3;
  a.PenMode = 2;
  a.SingleDxf = 1;
  a.HasXdata = 1;
  a.Force2D = 1;
  a.NoPlanRotation = 1;
  std::vector<std::uint8_t> r = packed(a);
  ASSERT_EQ(r.size(), 4612u);
  EXPECT_EQ(rt::getI4(r, 0), 3);
  EXPECT_EQ(rt::getText(r, 4, 64).substr(0, 24), "Plot to AutoCAD DXF File");
  EXPECT_EQ(rt::getI4(r, 68), 4612);
  // Eleven characters are compared, so the blank after the name shows the field is blank-padded.
  EXPECT_EQ(rt::getText(r, 72, 11), "QVPLOT.DXF ");
  EXPECT_EQ(rt::getR4(r, 584), 100.0f);
  EXPECT_EQ(rt::getText(r, 588, 8), "QVPEN01 ");
  // Pen k's name sits at 588+28·(k-1), so pen 99 is at 3332. Colours follow from 3360, 4 bytes
  // each, so pen 8 is at 3388 with 219 and pen 99 is at 3752 with 5.
  EXPECT_EQ(rt::getText(r, 588 + 28 * 98, 8), "QVPEN99 ");
  EXPECT_EQ(rt::getI4(r, 3360), 7);
  EXPECT_EQ(rt::getI4(r, 3360 + 4 * 7), 219);
  EXPECT_EQ(rt::getI4(r, 3360 + 4 * 98), 5);
  EXPECT_EQ(rt::getI4(r, 3756), 1);
  EXPECT_EQ(rt::getI4(r, 3760), 2);
  EXPECT_EQ(rt::getI4(r, 3764), 1);
  EXPECT_EQ(rt::getText(r, 3768, 6), "LAYER ");
  EXPECT_EQ(rt::getText(r, 3800, 9), "CELL.PLT ");
  EXPECT_EQ(rt::getI4(r, 4312), 1);
  EXPECT_EQ(rt::getI4(r, 4316), 1);
  // The reserved tail holds 192 zero bytes (4320 to 4511), then 100 blanks up to the record's end.
  for (std::size_t i = 4320; i < 4512; ++i) ASSERT_EQ(r[i], 0) << i;
  for (std::size_t i = 4512; i < 4612; ++i) ASSERT_EQ(r[i], ' ') << i;
  // Unknown reserved bytes survive a read and write.
  r[4400] = 9;
  ConverterAnswerSet b;
  UnpackAnswerSet(r.data(), b);
  EXPECT_EQ(packed(b), r);
}

TEST(AnswerRecord, DefaultColoursOfEveryPenRow) {
  // Pairs of pen and default colour, taken across the pen table.
  const std::pair<int, int> samples[] = {{1, 7}, {10, 250}, {11, 174}, {15, 11}, {21, 240}, {29, 51},
                                         {38, 111}, {48, 4}, {58, 3}, {67, 218}, {70, 253}, {75, 7},
                                         {85, 1}, {99, 5}};
  for (auto [pen, colour] : samples) EXPECT_EQ(DefaultPenColour(pen), colour) << pen;
}

TEST(AnswerFileCheck, StatusOfEachKindOfFile) {
  enterScratch(testName());
  struct Case {
    const char* name;
    std::string bytes;  // "-" for no file
    int status;
    int recl;
  } cases[] = {
      {"missing", "-", 1, -5},
      {"empty", "", 2, -5},
      {"short header", std::string(40, 'x'), 3, -5},
      {"current", std::string(reinterpret_cast<const char*>(packed(dxftest::defaultSet()).data()), 4612), 0, 4612},
      {"version 2", v2Record(1, "old", 50, 0, 0), 0, 3764},
  };
  for (const auto& c : cases) {
    std::filesystem::remove("DELVOR.ANS");
    if (c.bytes != "-") writeFile("DELVOR.ANS", c.bytes);
    int status = -9, recl = -5;
    CheckAnsFile("DELVOR.ANS", status, recl);
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_EQ(recl, c.recl) << c.name;
  }
}

TEST(AnswerFileUpgrade, VersionTwoKeepsEverySetAndItsBackup) {
  enterScratch(testName());
  kit::record::reset();
  kit::record::setRootHidden(true);
  // Record 1 names set 2 as current. The colour bases 0, 100 and 200 give pen 1 the colours 1, 101
  // and 201, which is 100·(k-1)+1.
  std::string old = v2Record(2, "first set", 250.0f, 1, 0) + v2Record(0, "second set", 40.0f, 0, 100) +
                    v2Record(0, "third set", 1.5f, 1, 200);
  writeFile("DELVOR.ANS", old);
  upgrade(kAnsReclV2);
  // The backup is the old file byte for byte.
  EXPECT_EQ(readFile("DELVORV2.ANS"), old);
  std::string now = readFile("DELVOR.ANS");
  ASSERT_EQ(now.size(), 3u * 4612u);
  const char* titles[] = {"first set", "second set", "third set"};
  const float scales[] = {250.0f, 40.0f, 1.5f};
  const int noRot[] = {1, 0, 1};
  for (int k = 1; k <= 3; ++k) {
    ConverterAnswerSet a = recordOf(now, k);
    EXPECT_EQ(a.Title, titles[k - 1]);
    EXPECT_EQ(a.RecordLength, 4612);
    EXPECT_EQ(a.PlotScale, scales[k - 1]);
    EXPECT_EQ(a.NoPlanRotation, noRot[k - 1]);
    EXPECT_EQ(a.PenColour[1], 100 * (k - 1) + 1);
    EXPECT_EQ(a.PenColour[99], 100 * (k - 1) + 99);
    EXPECT_EQ(a.PenLayerName[42], "V2L42");
    EXPECT_EQ(a.PenMode, 0);  // byte 3760 of the old record is not carried over
    EXPECT_EQ(a.SingleDxf, 0);
    // Fields that lie past byte 3764 take the defaults written at 3768 and 3800.
    EXPECT_EQ(a.LayerRoot, "LAYER");
    EXPECT_EQ(a.PlotFileName, "CELL.PLT");
    EXPECT_EQ(a.HasXdata + a.Force2D, 0);
  }
  EXPECT_EQ(recordOf(now, 1).SetNumber, 2);  // the current set stays current
  bool informed = false;
  // The upgrade is told to the user in a box whose text contains "NOT an error".
  for (const auto& l : kit::record::log()) informed = informed || l.find("NOT an error") != std::string::npos;
  EXPECT_TRUE(informed);
}

TEST(AnswerFileUpgrade, VersionOneKeepsItsNamesAndGivesPen99ItsDefault) {
  enterScratch(testName());
  kit::record::reset();
  kit::record::setRootHidden(true);
  std::string name64(64, 'N');
  // Sixty N's plus ".DXF" fill the whole 64-byte field, with no blank left.
  name64.replace(60, 4, ".DXF");
  std::string old = v1Record(1, "one", name64, 12.5f, 10) + v1Record(0, "two", "B.DXF", 3.0f, 20);
  writeFile("DELVOR.ANS", old);
  upgrade(kAnsReclV1);
  EXPECT_EQ(readFile("DELVORV1.ANS"), old);
  std::string now = readFile("DELVOR.ANS");
  ASSERT_EQ(now.size(), 2u * 4612u);
  ConverterAnswerSet a = recordOf(now, 1);
  EXPECT_EQ(a.DxfFileName.str(), name64);  // the whole 64-character name, blank-padded
  EXPECT_EQ(a.DxfFileName.len(), 64u);
  EXPECT_EQ(a.PlotScale, 12.5f);
  EXPECT_EQ(a.PenLayerName[99], "V1PEN99");
  // Pen 98 keeps 10+98 = 108, while pen 99, which has no colour in version 1, gets its default of
  // 5.
  EXPECT_EQ(a.PenColour[98], 108);
  EXPECT_EQ(a.PenColour[99], 5);
  // Version 1 has no rotation word, so NoPlanRotation comes out 0.
  EXPECT_EQ(a.NoPlanRotation, 0);
  EXPECT_EQ(recordOf(now, 2).Title, "two");
}

TEST(AnswerFileUpgrade, CurrentAndUnknownLengthsAreLeftAlone) {
  enterScratch(testName());
  kit::record::reset();
  kit::record::setRootHidden(true);
  // 4612 is the current length and 1000 matches no entry, so neither length is upgraded: the bytes
  // stay, no backup is made and nothing is logged.
  for (int recl : {4612, 1000}) {
    std::string bytes(std::size_t(recl), 'q');
    writeFile("DELVOR.ANS", bytes);
    upgrade(recl);
    EXPECT_EQ(readFile("DELVOR.ANS"), bytes) << recl;
  }
  EXPECT_FALSE(dxftest::exists("DELVORV1.ANS"));
  EXPECT_FALSE(dxftest::exists("DELVORV2.ANS"));
  EXPECT_TRUE(kit::record::log().empty());
}

TEST(AnswerFileUpgrade, FailedBackupLeavesTheFileAsItWas) {
  enterScratch(testName());
  kit::record::reset();
  kit::record::setRootHidden(true);
  std::string old = v2Record(1, "keep me", 5.0f, 0, 0);
  writeFile("DELVOR.ANS", old);
  std::filesystem::create_directory("DELVORV2.ANS");  // the copy cannot replace a folder
  upgrade(kAnsReclV2);
  // When the backup cannot be made, the file is not rewritten and the failure is logged.
  EXPECT_EQ(readFile("DELVOR.ANS"), old);
  bool told = false;
  for (const auto& l : kit::record::log()) told = told || l.find("ERROR: Could not backup old answerset") != std::string::npos;
  EXPECT_TRUE(told);
}
