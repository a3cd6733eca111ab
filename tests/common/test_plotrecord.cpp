#include "common/plotrecord.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

// The quick steps over moves and draws (skipPlainPairs, takePlainPair) pass exactly the records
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
  };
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
          int code = 0;
          double x = 0, y = 0;
          for (; in.takePlainPair(mode == 1 ? kAll : kDraws, code, x, y); ++k) {
            ASSERT_LT(k, want.size());
            EXPECT_EQ(want[k].status, PlotStatus::Ok);
            EXPECT_EQ(code, want[k].code);
            EXPECT_TRUE(mode == 1 || code <= 2) << code;
            EXPECT_EQ(x, want[k].x);
            EXPECT_EQ(y, want[k].y);
            EXPECT_EQ(in.lineNo(), want[k].linesAfter);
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
  for (int i = 0; i < kPairs; ++i) body += "1\n" + std::to_string(i) + ".5," + std::to_string(-i) + "\r\n";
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
      int code = 0;
      double x = 0, y = 0;
      if (pass == 1) {
        for (; in.takePlainPair(moves, code, x, y); ++n) {
          sumX += x;
          sumY += y;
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
      EXPECT_DOUBLE_EQ(sumY, -double(kPairs) * (kPairs - 1) / 2);
    }
    EXPECT_EQ(rec.code, 4);
    EXPECT_EQ(rec.textTrimmed(), std::string(100, 'T'));
    ASSERT_EQ(common::readPlotRecord(in, rec), PlotStatus::Ok);
    EXPECT_EQ(rec.code, 9);
    EXPECT_EQ(common::readPlotRecord(in, rec), PlotStatus::End);
    in.rewind();
  }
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
