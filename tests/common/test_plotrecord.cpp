#include "common/plotrecord.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "runtime/units.h"

namespace {

using common::PlotRecord;
using common::PlotStatus;
using common::PlotStream;

// One record read from a text, with what it must give.
struct RecordCase {
  const char* name;
  std::string input;
  PlotStatus status;
  int code;
  std::vector<double> reals;  // the first values of rec.reals
  std::vector<long long> ints;
  std::string text;           // rec.text() trimmed; "-" when the record has no text
  int indirect;
};

class ReadOneRecord : public ::testing::TestWithParam<RecordCase> {};

TEST_P(ReadOneRecord, GivesCodeAndValues) {
  const RecordCase& c = GetParam();
  PlotStream in;
  in.openText(c.input);
  PlotRecord rec;
  ASSERT_EQ(common::readPlotRecord(in, rec), c.status);
  EXPECT_EQ(rec.code, c.code);
  EXPECT_EQ(rec.indirect, c.indirect);
  for (std::size_t k = 0; k < c.reals.size(); ++k) EXPECT_DOUBLE_EQ(rec.reals[k], c.reals[k]) << k;
  for (std::size_t k = 0; k < c.ints.size(); ++k) EXPECT_EQ(rec.ints[k], c.ints[k]) << k;
  if (c.text == "-") EXPECT_EQ(rec.textWidth, 0);
  else EXPECT_EQ(std::string(rec.textTrimmed()), c.text);
}

const std::string k150(150, 'x');

INSTANTIATE_TEST_SUITE_P(
    Records, ReadOneRecord,
    ::testing::Values(
        RecordCase{"PairOnOneLine", "1\n10.5,-3.\n", PlotStatus::Ok, 1, {10.5, -3}, {}, "-", 0},
        RecordCase{"PairOverTwoLines", "3\n10.5\n-3\n", PlotStatus::Ok, 3, {10.5, -3}, {}, "-", 0},
        RecordCase{"BlankCommaBlank", "3\n1 , 2\n", PlotStatus::Ok, 3, {1, 2}, {}, "-", 0},
        RecordCase{"CodeWithWords", "6 pen words here\n4\n", PlotStatus::Ok, 6, {}, {4}, "-", 0},
        RecordCase{"LeadingBlanksAndCrlf", "   2\r\n  7.25  8\r\n", PlotStatus::Ok, 2, {7.25, 8},
                   {}, "-", 0},
        RecordCase{"BlankLinesBeforeCode", "\n  \n13\n1,1\n", PlotStatus::Ok, 13, {1, 1}, {}, "-",
                   0},
        RecordCase{"FortranForms", "15\n1D2 .5\n+3 -2.5e-1\n", PlotStatus::Ok, 15,
                   {100, 0.5, 3, -0.25}, {}, "-", 0},
        RecordCase{"TextWithCommasAndQuotes", "4\n1,2\n90.\nA, \"quoted\" 'text', B  \n",
                   PlotStatus::Ok, 4, {1, 2, 90}, {}, "A, \"quoted\" 'text', B", 0},
        RecordCase{"LongTextCutAt100", "14\n0,0\n0\n" + k150 + "\n", PlotStatus::Ok, 14, {0, 0, 0},
                   {}, std::string(100, 'x'), 0},
        RecordCase{"SectionNameCutAt32", "45\n" + k150 + "\n", PlotStatus::Ok, 45, {}, {},
                   std::string(32, 'x'), 0},
        RecordCase{"MarkerWithInteger", "43\n5,6\n2.5\n0\n", PlotStatus::Ok, 43, {5, 6, 2.5}, {0},
                   "-", 0},
        RecordCase{"GeometryOverLines", "39\n1,2,3\n4 5\n6\n", PlotStatus::Ok, 39, {1, 2, 3, 4, 5, 6},
                   {}, "-", 0},
        RecordCase{"Adjust", "42\n2.,100.\n", PlotStatus::Ok, 42, {2, 100}, {}, "-", 0},
        RecordCase{"ItemTagLine", "46\n   12  \n", PlotStatus::Ok, 46, {}, {12}, "-", 0},
        RecordCase{"RepeatCount", "39\n3*1,3*2\n", PlotStatus::Ok, 39, {1, 1, 1, 2, 2, 2}, {}, "-",
                   0},
        RecordCase{"Code10ThenPair", "10\n1\n4,5\n", PlotStatus::Ok, 1, {4, 5}, {}, "-", 1},
        RecordCase{"Code10EndsPlot", "10\n7\n", PlotStatus::Ok, 7, {}, {}, "-", 1},
        RecordCase{"Code10Twice", "10\n10\n9\n", PlotStatus::Ok, 9, {}, {}, "-", 2},
        RecordCase{"CodeZero", "0\n", PlotStatus::BadCode, 0, {}, {}, "-", 0},
        RecordCase{"Code47", "47\n", PlotStatus::BadCode, 47, {}, {}, "-", 0},
        RecordCase{"BadCodeAfter10", "10\n47\n", PlotStatus::BadCode, 47, {}, {}, "-", 1},
        RecordCase{"RealAsCode", "6.0\n", PlotStatus::BadValue, 0, {}, {}, "-", 0},
        RecordCase{"WordAsCode", "abc\n", PlotStatus::BadValue, 0, {}, {}, "-", 0},
        RecordCase{"EmptyFile", "", PlotStatus::End, 0, {}, {}, "-", 0},
        RecordCase{"OnlyBlankLines", "\n \n", PlotStatus::End, 0, {}, {}, "-", 0},
        RecordCase{"CutInsidePair", "1\n5\n", PlotStatus::Truncated, 1, {5, 0}, {}, "-", 0},
        RecordCase{"CutAfter10", "10\n", PlotStatus::Truncated, 10, {}, {}, "-", 1},
        RecordCase{"CutBeforeText", "4\n1,2\n30\n", PlotStatus::Truncated, 4, {1, 2, 30}, {}, "",
                   0},
        RecordCase{"BadValueInPair", "1\n5,x\n", PlotStatus::BadValue, 1, {5, 0}, {}, "-", 0},
        RecordCase{"InfinityRefused", "8\ninf\n", PlotStatus::BadValue, 8, {0}, {}, "-", 0},
        RecordCase{"BadItemTag", "46\n1 2\n", PlotStatus::BadValue, 46, {}, {0}, "-", 0},
        RecordCase{"LastLineWithoutEnd", "8\n2.5", PlotStatus::Ok, 8, {2.5}, {}, "-", 0},
        // A carriage return belongs to the line end only right before the line feed: elsewhere
        // it is part of the value, which does not read, or of the text.
        RecordCase{"CrlfAfterEveryGroup", "5\r\n-1.5,+.25\r\n3.\r\n-7\r\n", PlotStatus::Ok, 5, {-1.5, 0.25, 3}, {-7},
                   "-", 0},
        RecordCase{"LoneCarriageReturnAfterAValue", "1\n5,6\rX\n", PlotStatus::BadValue, 1, {5, 0}, {}, "-", 0},
        RecordCase{"CarriageReturnsInsideAText", "4\n1,2\n45.\nAB\rCD\r\r\n", PlotStatus::Ok, 4, {1, 2, 45}, {},
                   "AB\rCD\r", 0},
        RecordCase{"NulAfterAValue", std::string("1\n5,6\0\n", 7), PlotStatus::BadValue, 1, {5, 0}, {}, "-", 0},
        RecordCase{"SixteenDigits", "1\n1234567890123456,1.\n", PlotStatus::Ok, 1, {1234567890123456.0, 1}, {}, "-",
                   0}),
    [](const ::testing::TestParamInfo<RecordCase>& i) { return std::string(i.param.name); });

// The quick steps over moves and draws (skipPlainPairs, takePlainPairs) pass exactly the records
// the general read gives as such, with their values and line numbers, and leave every other
// record, and every form they do not take, to the general read.
TEST(PlotRecordReader, PairStepsAgreeWithTheGeneralRead) {
  struct Seen {
    PlotStatus status;
    int code;
    double x, y;
    long long lineNo, linesAfter;
  };
  auto general = [](const std::string& text) {
    PlotStream in;
    in.openText(text);
    std::vector<Seen> out;
    PlotRecord rec;
    for (PlotStatus st; (st = common::readPlotRecord(in, rec)) != PlotStatus::End;) {
      out.push_back({st, rec.code, rec.x(), rec.y(), rec.lineNo, in.lineNo()});
      if (st != PlotStatus::Ok) break;
    }
    return out;
  };
  bool kAll[47] = {};  // the moves and draws: 1-3, 11-13, 21-23, 31-33
  for (int c = 1; c <= 33; ++c) kAll[c] = c % 10 >= 1 && c % 10 <= 3;
  const bool kDraws[47] = {false, true, true};  // codes 1 and 2 only
  const std::string texts[] = {
      "1\n10.5,-3.\n2\n1 , 2\n3\n-0.25 7\r\n6\n4\n2\n.5,5.\n9\n",
      "12\n+1.5,2\n33\n123456789012345,1\n32\n1,2,99\n7\n",
      "1\n1234567890123456,1.\n2\n1,2\n",   // 16 digits: the general read
      "1\n1.2.3,4\n",                          // refused
      "2\n5,6\rX\n",                          // a lone carriage return
      std::string("2\n5,6\0\n2\n1,1\n", 14),  // a NUL after a value
      "2\n1D2,3\n2\n4,5\n",                  // an exponent: the general read
      "2\n3\n4\n1\n5,6\n",                  // a pair over two lines
      "2\n1,2\n2\n5\n",                      // cut inside the last pair
      "2\n1,2\n2\n5,6",                       // a last line without its end
      "02\n1,2\n 2\n3,4\n2 \n5,6\n10\n2\n7,8\n2\n-,1\n",
      "21\n1,2\n23\n3,4\n4\n0,0\n0.\n11\n",
      // The forms the quick step takes whole and their near misses, which the general read takes.
      "1\n51001.2500,123005.8903\n2\n.5,.25\n1\n5.,3.\n2\n51000,123000\n1\n0,0\n9\n",
      "1\n12345678.1234567,1.\n1\n1.,98765432.19876543\n1\n123456789012345,1\n",  // 15, 16, 15 digits
      "1\n123456789.12345,98765432.12345\n2\n12345678.12345,98765432.12345\n",        // 33 bytes, 32 bytes
      "1\n\n1,2\n2\n,5\n2\n1,2 \n2\n1,,2\n1\n1 ,2\n",                                // blank line, null value, blanks
      "1\n1\xB2,2\n",                                                                 // a byte above 127
      "47\n1,2\n",                                                                    // no plot code
  };
  for (const common::PlotScanLanes lanes : {common::PlotScanLanes::Sse2, common::PlotScanLanes::Avx512}) {
    if (!common::plotScanLanesAtHand(lanes)) continue;
    common::usePlotScanLanes(lanes);
    SCOPED_TRACE(int(lanes));
    for (const std::string& text : texts) {
      SCOPED_TRACE(text);
      const std::vector<Seen> want = general(text);
      for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        PlotStream in;
        in.openText(text);
        std::size_t k = 0;
        PlotRecord rec;
        for (;;) {
          if (mode == 0) {
            for (long long n = in.skipPlainPairs(); n > 0; --n, ++k) {
              ASSERT_LT(k, want.size());
              EXPECT_EQ(want[k].status, PlotStatus::Ok);
              EXPECT_TRUE(kAll[want[k].code]) << want[k].code;
            }
          } else {
            // Batches of 3 over every pair code, one at a time over the draws.
            const int batch = mode == 1 ? 3 : 1;
            PlotStream::PlainPair taken[3];
            for (int n = batch; n == batch;) {
              n = in.takePlainPairs(mode == 1 ? kAll : kDraws, taken, batch);
              for (int i = 0; i < n; ++i, ++k) {
                ASSERT_LT(k, want.size());
                EXPECT_EQ(want[k].status, PlotStatus::Ok);
                EXPECT_EQ(taken[i].code, want[k].code);
                EXPECT_TRUE(mode == 1 || taken[i].code <= 2) << taken[i].code;
                EXPECT_EQ(taken[i].x, want[k].x);
                EXPECT_EQ(taken[i].y, want[k].y);
              }
              if (n > 0) {
                EXPECT_EQ(in.lineNo(), want[k - 1].linesAfter);
              }
            }
          }
          if (k > 0 && k <= want.size()) {
            EXPECT_EQ(in.lineNo(), want[k - 1].linesAfter) << k;
          }
          const PlotStatus st = common::readPlotRecord(in, rec);
          if (st == PlotStatus::End) break;
          ASSERT_LT(k, want.size());
          EXPECT_EQ(st, want[k].status) << k;
          EXPECT_EQ(rec.code, want[k].code) << k;
          EXPECT_EQ(rec.lineNo, want[k].lineNo) << k;
          ++k;
          if (st != PlotStatus::Ok) break;
        }
        EXPECT_EQ(k, want.size());
      }
    }
  }
  common::usePlotScanLanes(common::PlotScanLanes::Avx512);
}

// Records as the plot writer gives them and their near misses, in random lengths: 1 to 16 digits
// around a point or without one, the other records and forms the general read takes.
std::string randomPlot(std::mt19937& rng, int records) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto digits = [&](int n) {
    std::string d;
    for (int i = 0; i < n; ++i) d += char('0' + pick(0, 9));
    return d;
  };
  auto value = [&] {
    const int whole = pick(0, 16), frac = pick(0, 16);
    switch (pick(0, 3)) {
      case 0: return digits(whole > 0 ? whole : 1);  // no point
      case 1: return digits(pick(0, 3) == 0 ? 0 : whole % 9) + "." + digits(frac % 9);
      default: return digits(whole) + "." + digits(frac);  // often past 15 digits
    }
  };
  static const int kCodes[] = {1, 2, 3, 11, 12, 13, 21, 22, 23, 31, 32, 33};
  std::string out;
  for (int r = 0; r < records; ++r) {
    std::string x = value(), y = value();
    if (x == ".") x = "0.";
    if (y == ".") y = ".0";
    const int code = kCodes[pick(0, 11)];
    std::string codeLine = std::to_string(code);
    std::string sep = ",", end = "\n";
    switch (pick(0, 39)) {
      case 0: x = "-" + x; break;
      case 1: y = "+" + y; break;
      case 2: sep = " , "; break;
      case 3: sep = " "; break;
      case 4: end = "\r\n"; break;
      case 5: y += "D1"; break;
      case 6: codeLine = "0" + codeLine; break;
      case 7: codeLine += " "; break;
      case 8: out += "6\n" + std::to_string(pick(1, 7)) + "\n"; break;
      case 9: out += "4\n" + x + "," + y + "\n45.\nSOME TEXT, 1.5\n"; break;
      case 10: out += "8\n2.5\n"; break;
      case 11: codeLine = "5"; y += "\n1.5\n7"; break;  // a marker: pair, size, integer
      default: break;
    }
    out += codeLine + "\n" + x + sep + y + end;
  }
  return out;
}

struct Taken {
  int code;
  std::uint64_t x, y;  // the values' bits
  long long lineNo;
  bool operator==(const Taken&) const = default;
};

// The records of a stream as a reader with the given quick step meets them (0: none, 1: the
// take of every move and draw in batches of 7, 2: the step over them, values not kept); the
// general read takes the rest. Stops at the first record that is not Ok.
std::vector<Taken> readAll(PlotStream& in, int quick) {
  bool all[47] = {};
  for (int c : {1, 2, 3, 11, 12, 13, 21, 22, 23, 31, 32, 33}) all[c] = true;
  std::vector<Taken> out;
  PlotRecord rec;
  for (;;) {
    if (quick == 1) {
      PlotStream::PlainPair taken[7];
      for (int n = 7; n == 7;) {
        const long long before = in.lineNo();
        n = in.takePlainPairs(all, taken, 7);
        for (int i = 0; i < n; ++i)
          out.push_back({taken[i].code, std::bit_cast<std::uint64_t>(taken[i].x), std::bit_cast<std::uint64_t>(taken[i].y),
                         before + 2 * i + 1});
      }
    } else if (quick == 2) {
      for (long long n = in.skipPlainPairs(), before = in.lineNo() - 2 * n; n > 0; --n, before += 2)
        out.push_back({-1, 0, 0, before + 1});
    }
    const PlotStatus st = common::readPlotRecord(in, rec);
    if (st != PlotStatus::Ok) {
      if (st != PlotStatus::End) out.push_back({-100 - int(st), 0, 0, rec.lineNo});
      break;
    }
    out.push_back({rec.code, std::bit_cast<std::uint64_t>(rec.x()), std::bit_cast<std::uint64_t>(rec.y()), rec.lineNo});
  }
  return out;
}

// What the step over moves and draws leaves of the general read's records: the moves and draws
// it would pass, without their values.
std::vector<Taken> asStepped(const std::vector<Taken>& general, const std::vector<Taken>& stepped) {
  std::vector<Taken> out = general;
  for (std::size_t k = 0; k < out.size() && k < stepped.size(); ++k) {
    const int c = out[k].code;
    if (stepped[k].code == -1 && c >= 1 && c <= 33 && c % 10 >= 1 && c % 10 <= 3) out[k] = {-1, 0, 0, out[k].lineNo};
  }
  return out;
}

// The quick steps give value for value, bit for bit, what the general read gives, in both lanes,
// with the end of the text at every byte of its last records (a record cut off anywhere, a block
// read that ends inside a record).
TEST(PlotRecordReader, QuickStepsMatchTheGeneralReadOnRandomRecords) {
  std::mt19937 rng(20261217);
  for (int round = 0; round < 40; ++round) {
    const std::string text = randomPlot(rng, 12);
    SCOPED_TRACE(text);
    for (std::size_t cut = text.size() > 120 ? text.size() - 120 : 0; cut <= text.size(); ++cut) {
      const std::string part = text.substr(0, cut);
      PlotStream in;
      in.openText(part);
      const std::vector<Taken> want = readAll(in, 0);
      for (const common::PlotScanLanes lanes : {common::PlotScanLanes::Sse2, common::PlotScanLanes::Avx512}) {
        if (!common::plotScanLanesAtHand(lanes)) continue;
        common::usePlotScanLanes(lanes);
        in.openText(part);
        const std::vector<Taken> taken = readAll(in, 1);
        in.openText(part);
        const std::vector<Taken> stepped = readAll(in, 2);
        ASSERT_EQ(taken, want) << "cut " << cut << " lanes " << int(lanes);
        ASSERT_EQ(stepped, asStepped(want, stepped)) << "cut " << cut << " lanes " << int(lanes);
      }
    }
  }
  common::usePlotScanLanes(common::PlotScanLanes::Avx512);
}

// A record in another form after a run of moves and draws in the writer's form, at every place
// against the 64-byte blocks the wide lanes look at: the step over moves and draws passes only
// records the general read gives as moves and draws, and the records after it read as they are.
TEST(PlotRecordReader, StepOverPairsStopsAtEveryOtherFormWhereverItFalls) {
  const std::string kOthers[] = {
      "1\n1.2.3,4\n",     "1\n1,2.3.4\n",        "1\n1234567890123456,1\n", "1\n12345678.1234567,1\n",
      "1\n123456789012345,123456789012345\n",  "1\n,5\n",      "1\n5,\n",        "1\n5\n6\n",
      "1\n1,2,3\n",       "1\n\n1,2\n",          "\n1\n1,2\n",            "111\n1,2\n",
      "4\n1,2\n45.\nA TEXT\n", "01\n1,2\n",       "0\n1,2\n",               "1\n5.,3.\n",
      "1\n.5,.5\n",        "1\n1 ,2\n",           "1\n-1,2\n",              "1\n1,2\r\n",
      "13\n1,2\n",         "34\n1,2\n45.\nT\n", "1\n1.,2\n",              "1\n1..,2\n",
      "1\n1,.\n",          "1\n1,2.\n5\n",       "6\n3\n",                 "33\n9,9\n",
      "1\n" + std::string(70, '7') + ",1\n",  // too long for a value
      "1\n1," + std::string(63, '7') + "\n",  "1\n1," + std::string(64, '7') + "\n",
      "1\n" + std::string(62, '7') + ".,1\n", "1\n" + std::string(40, '7') + "." + std::string(30, '7') + ",1\n",
  };
  for (const std::string& other : kOthers) {
    SCOPED_TRACE(other);
    for (int pad = 0; pad < 64; ++pad) {  // records of 9 bytes: every offset in a block
      std::string text = "3\n10.000,20.000\n";
      for (int k = 0; k < pad; ++k) text += "1\n5.25,7\n";
      text += other;
      for (int k = 0; k < 3; ++k) text += "2\n1.5,2.5\n";
      text += "9\n";
      PlotStream in;
      in.openText(text);
      const std::vector<Taken> want = readAll(in, 0);
      for (const common::PlotScanLanes lanes : {common::PlotScanLanes::Sse2, common::PlotScanLanes::Avx512}) {
        if (!common::plotScanLanesAtHand(lanes)) continue;
        common::usePlotScanLanes(lanes);
        in.openText(text);
        const std::vector<Taken> stepped = readAll(in, 2);
        ASSERT_EQ(stepped, asStepped(want, stepped)) << "pad " << pad << " lanes " << int(lanes);
        // The run before it is passed whole.
        in.openText(text);
        ASSERT_GE(in.skipPlainPairs(), pad + 1) << "pad " << pad << " lanes " << int(lanes);
      }
    }
  }
  common::usePlotScanLanes(common::PlotScanLanes::Avx512);
}

// The same through a file of several blocks: records cross the ends of the block reads at random
// places, and the bytes after each block's data are what the block before left there.
TEST(PlotStreamFile, QuickStepsMatchTheGeneralReadAcrossBlocks) {
  std::filesystem::path dir = std::filesystem::path(std::getenv("VT_TEST_WORK") ? std::getenv("VT_TEST_WORK") : ".") / "quickblocks";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "RANDOM.PLT").string();
  std::mt19937 rng(7);
  std::string body;
  while (body.size() < (3u << 20)) body += randomPlot(rng, 1000);
  body += "9\n";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fwrite(body.data(), 1, body.size(), f);
  std::fclose(f);
  PlotStream in;
  ASSERT_EQ(in.open(path), PlotStatus::Ok);
  const std::vector<Taken> want = readAll(in, 0);
  ASSERT_GT(want.size(), 50000u);
  ASSERT_EQ(want.back().code, 9);
  for (const common::PlotScanLanes lanes : {common::PlotScanLanes::Sse2, common::PlotScanLanes::Avx512}) {
    if (!common::plotScanLanesAtHand(lanes)) continue;
    SCOPED_TRACE(int(lanes));
    common::usePlotScanLanes(lanes);
    in.rewind();
    EXPECT_EQ(readAll(in, 1), want);
    in.rewind();
    const std::vector<Taken> stepped = readAll(in, 2);
    EXPECT_EQ(stepped, asStepped(want, stepped));
  }
  common::usePlotScanLanes(common::PlotScanLanes::Avx512);
}

TEST(PlotRecordReader, LeftoverValuesOnALineAreDropped) {
  PlotStream in;
  in.openText("3\n1,2,99,98\n6\n5\n");
  PlotRecord rec;
  ASSERT_EQ(common::readPlotRecord(in, rec), PlotStatus::Ok);
  EXPECT_EQ(rec.code, 3);
  ASSERT_EQ(common::readPlotRecord(in, rec), PlotStatus::Ok);
  EXPECT_EQ(rec.code, 6);
  EXPECT_EQ(rec.ints[0], 5);
  EXPECT_EQ(common::readPlotRecord(in, rec), PlotStatus::End);
}

// Every record tells the line its code stands on, whatever form its values have.
TEST(PlotRecordReader, LineNumbersCountEveryLine) {
  PlotStream in;
  in.openText("1\n1,2\n3\n1\n2\n4\r\n1,2\r\n0\r\nT\r\n6 words\n2\n16\n1\n0,0\n9\n");
  PlotRecord rec;
  std::vector<long long> lines;
  while (common::readPlotRecord(in, rec) == PlotStatus::Ok) lines.push_back(rec.lineNo);
  EXPECT_EQ(lines, (std::vector<long long>{1, 3, 6, 10, 12, 15}));
  EXPECT_EQ(in.lineNo(), 15);
}

TEST(PlotRecordReader, NullValuesAndSlashLeaveValuesUnset) {
  PlotStream in;
  in.openText("39\n1,,3\n4/\n15\n,2\n3 4\n");
  PlotRecord rec;
  ASSERT_EQ(common::readPlotRecord(in, rec), PlotStatus::Ok);
  // 1, null, 3, then the next line: 4 and "/" ends the read.
  EXPECT_EQ(rec.given, 0b001101u);
  EXPECT_DOUBLE_EQ(rec.reals[3], 4);
  ASSERT_EQ(common::readPlotRecord(in, rec), PlotStatus::Ok);
  EXPECT_EQ(rec.code, 15);
  EXPECT_EQ(rec.given, 0b1110u);
  EXPECT_DOUBLE_EQ(rec.reals[1], 2);
  EXPECT_DOUBLE_EQ(rec.reals[2], 3);
}

TEST(PlotRecordReader, PolygonPointsAndHugeCount) {
  PlotStream in;
  in.openText("16\n3\n0,0\n1\n0\n1,1\n16\n2000000000\n5,5\n");
  PlotRecord rec;
  ASSERT_EQ(common::readPlotRecord(in, rec), PlotStatus::Ok);
  EXPECT_EQ(rec.ints[0], 3);
  ASSERT_EQ(rec.points.size(), 3u);
  EXPECT_DOUBLE_EQ(rec.points[1].x, 1);
  EXPECT_DOUBLE_EQ(rec.points[1].y, 0);
  EXPECT_DOUBLE_EQ(rec.points[2].y, 1);
  // A count far beyond the data ends at the end of the file without reserving for it.
  ASSERT_EQ(common::readPlotRecord(in, rec), PlotStatus::Truncated);
  EXPECT_EQ(rec.points.size(), 2u);  // the point read and the one cut off
  EXPECT_EQ(rec.failedPoint, 1);
  EXPECT_LT(rec.points.capacity(), 100000u);
}

TEST(PlotRecordReader, NonPositiveCountReadsNoPoints) {
  PlotStream in;
  in.openText("16\n0\n3\n1,2\n");
  PlotRecord rec;
  ASSERT_EQ(common::readPlotRecord(in, rec), PlotStatus::Ok);
  EXPECT_TRUE(rec.points.empty());
  ASSERT_EQ(common::readPlotRecord(in, rec), PlotStatus::Ok);
  EXPECT_EQ(rec.code, 3);
}

TEST(PlotRecordReader, ResumeAfterBadPairReadsTheRestOfTheRecord) {
  PlotStream in;
  in.openText("4\n1,bad\n45.\nHELLO\n9\n");
  PlotRecord rec;
  ASSERT_EQ(common::readPlotRecord(in, rec), PlotStatus::BadValue);
  EXPECT_EQ(rec.failedGroup, 0);
  EXPECT_DOUBLE_EQ(rec.reals[0], 1);
  ASSERT_EQ(common::resumePlotRecord(in, rec), PlotStatus::Ok);
  EXPECT_DOUBLE_EQ(rec.reals[2], 45);
  EXPECT_EQ(std::string(rec.textTrimmed()), "HELLO");
  ASSERT_EQ(common::readPlotRecord(in, rec), PlotStatus::Ok);
  EXPECT_EQ(rec.code, 9);
}

TEST(PlotRecordReader, ResumeInsidePolygonGoesOnWithTheNextPoint) {
  PlotStream in;
  in.openText("16\n3\n0,0\nx,1\n2,2\n7\n");
  PlotRecord rec;
  ASSERT_EQ(common::readPlotRecord(in, rec), PlotStatus::BadValue);
  EXPECT_EQ(rec.failedPoint, 1);
  ASSERT_EQ(common::resumePlotRecord(in, rec), PlotStatus::Ok);
  ASSERT_EQ(rec.points.size(), 3u);
  EXPECT_DOUBLE_EQ(rec.points[2].x, 2);
  ASSERT_EQ(common::readPlotRecord(in, rec), PlotStatus::Ok);
  EXPECT_EQ(rec.code, 7);
}

TEST(PlotRecordReader, LayoutOfEveryCode) {
  for (int code = 1; code <= 46; ++code) {
    int n = common::plotCodeLayout(code).n;
    bool noData = code == 7 || code == 9 || (code >= 17 && code <= 20) ||
                  (code >= 24 && code <= 27) || code == 29 || code == 30 ||
                  (code >= 35 && code <= 38) || code == 40;
    EXPECT_EQ(n == 0, noData) << code;
  }
  EXPECT_EQ(common::plotCodeLayout(0).n, 0);
  EXPECT_EQ(common::plotCodeLayout(47).n, 0);
}

// The file reader crosses block boundaries and survives a line longer than one block.
TEST(PlotStreamFile, LinesAcrossBlocksAndAnOverlongLine) {
  std::filesystem::path dir = std::filesystem::path(std::getenv("VT_TEST_WORK") ? std::getenv("VT_TEST_WORK") : ".") / "blocks";
  std::filesystem::create_directories(dir);
  std::string path = (dir / "BIG.PLT").string();
  std::string body;
  const int kPairs = 150000;  // about 2.5 MB, well past one block
  for (int i = 0; i < kPairs; ++i) body += "1\n" + std::to_string(i) + ".5," + std::to_string(i % 2 ? -i : i) + (i % 2 ? "\r\n" : "\n");
  body += "4\n0,0\n0.\n" + std::string(3 << 20, 'T') + "\n9\n";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fwrite(body.data(), 1, body.size(), f);
  std::fclose(f);

  PlotStream in;
  ASSERT_EQ(in.open((dir / "big.plt").string()), PlotStatus::Ok);  // case-blind name
  // Each pass again from the first line: the general read, the quick take of pairs, the quick
  // step over them (no values); each falls back to the general read where a block ends.
  bool moves[47] = {false, true};
  for (int pass = 0; pass < 3; ++pass) {
    SCOPED_TRACE(pass);
    PlotRecord rec;
    long long n = 0;
    double sumX = 0, sumY = 0;
    PlotStatus st;
    for (;;) {
      if (pass == 1) {
        PlotStream::PlainPair taken[64];
        for (int got = 64; got == 64; n += got) {
          got = in.takePlainPairs(moves, taken, 64);
          for (int i = 0; i < got; ++i) {
            sumX += taken[i].x;
            sumY += taken[i].y;
          }
        }
      }
      if (pass == 2) n += in.skipPlainPairs();
      if ((st = common::readPlotRecord(in, rec)) != PlotStatus::Ok || rec.code != 1) break;
      ++n;
      sumX += rec.x();
      sumY += rec.y();
    }
    ASSERT_EQ(st, PlotStatus::Ok);
    EXPECT_EQ(n, kPairs);
    EXPECT_EQ(rec.lineNo, 2 * kPairs + 1);
    if (pass < 2) {
      EXPECT_DOUBLE_EQ(sumX, double(kPairs) * (kPairs - 1) / 2 + 0.5 * kPairs);
      EXPECT_DOUBLE_EQ(sumY, -double(kPairs / 2));  // 0 - 1 + 2 - 3 ...
    }
    EXPECT_EQ(rec.code, 4);
    EXPECT_EQ(rec.textTrimmed(), std::string(100, 'T'));
    ASSERT_EQ(common::readPlotRecord(in, rec), PlotStatus::Ok);
    EXPECT_EQ(rec.code, 9);
    EXPECT_EQ(common::readPlotRecord(in, rec), PlotStatus::End);
    in.rewind();
  }
}

// A plot file's line is read whole up to kMaxPlotLine characters (a text cut to its width); a
// longer one ends the file there and is told, once, with the file and its line, whether it is a
// line of text or a file of zeros without line ends, which would otherwise be held whole in
// memory.
TEST(PlotStreamFile, ALineBeyondTheLongestIsToldAndEndsTheFile) {
  static std::vector<std::pair<std::string, long long>> told;
  rt::gLineTooLong = [](const std::string& p, long long line, std::size_t limit) {
    EXPECT_EQ(limit, common::kMaxPlotLine);
    told.emplace_back(p, line);
  };
  const std::size_t max = common::kMaxPlotLine;
  struct Case {
    const char* name;
    std::string text;       // "" with sparse: a sparse file of that many bytes
    std::uintmax_t sparse;
    int lines;              // lines taken
    long long toldLine;     // 0: not told
  } cases[] = {
      {"the longest line", "9\n" + std::string(max, 'T') + "\n9\n", 0, 3, 0},
      {"one character more", "9\n" + std::string(max + 1, 'T') + "\n9\n", 0, 1, 2},
      {"a gigabyte of zeros", "", std::uintmax_t(1) << 30, 0, 1},
  };
  const std::filesystem::path dir =
      std::filesystem::path(std::getenv("VT_TEST_WORK") ? std::getenv("VT_TEST_WORK") : ".") / "longline";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "LONG.PLT").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    told.clear();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(c.text.data(), 1, c.text.size(), f);
    std::fclose(f);
    if (c.sparse) std::filesystem::resize_file(path, c.sparse);
    PlotStream in;
    ASSERT_EQ(in.open(path), PlotStatus::Ok);
    for (int pass = 0; pass < 2; ++pass) {  // a second pass after a rewind is not told again
      int lines = 0;
      for (std::string_view line; in.nextLine(line);) ++lines;
      EXPECT_EQ(lines, c.lines) << pass;
      in.rewind();
    }
    if (c.toldLine) {
      EXPECT_EQ(told, (std::vector<std::pair<std::string, long long>>{{path, c.toldLine}}));
    } else {
      EXPECT_TRUE(told.empty());
    }
  }
  std::filesystem::remove(path);
  rt::gLineTooLong = nullptr;
}

TEST(PlotStreamFile, MissingFile) {
  PlotStream in;
  EXPECT_EQ(in.open("no/such/folder/NONE.PLT"), PlotStatus::OpenFailed);
  EXPECT_FALSE(in.isOpen());
}

}  // namespace

// The quick path for plain decimals must give exactly what the general parse gives.
TEST(PlotRealParse, PlainDecimalsMatchTheGeneralParse) {
  const char* cases[] = {"0", "-0.0", "1.5", "+2.25", "123456.789", "-0.000001234", "999999999999999",
                         "0.1", "0.3", "12345678.90123", ".5", "5.", "1234567890123456", "1.5E3",
                         "2D-2", "-7.125e+1"};
  for (const char* c : cases) {
    double fast = 0;
    ASSERT_TRUE(common::parsePlotReal(c, fast)) << c;
    std::string t(c[0] == '+' ? c + 1 : c);
    for (char& ch : t)
      if (ch == 'D') ch = 'E';
    double ref = 0;
    std::from_chars(t.data(), t.data() + t.size(), ref);
    EXPECT_EQ(fast, ref) << c;
    EXPECT_EQ(std::signbit(fast), std::signbit(ref)) << c;
  }
  double v = 0;
  EXPECT_FALSE(common::parsePlotReal("1.2.3", v));
  EXPECT_FALSE(common::parsePlotReal("-", v));
  EXPECT_FALSE(common::parsePlotReal(".", v));
}
