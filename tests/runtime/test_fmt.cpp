// Column formats: the writer's fields against the usual edit-descriptor results, and the reader.
#include <gtest/gtest.h>

#include "runtime/fmt.h"
#include "runtime/iostat.h"

namespace {

struct WriteCase {
  const char* format;
  std::vector<rt::FmtArg> args;
  const char* expected;  // records joined by '\n'
};

class FormatWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(FormatWrite, GivesTheField) {
  const WriteCase& c = GetParam();
  EXPECT_EQ(rt::format(c.format, std::span<const rt::FmtArg>(c.args)), c.expected) << c.format;
}

INSTANTIATE_TEST_SUITE_P(Descriptors, FormatWrite, ::testing::Values(
  WriteCase{"(I6)", {42}, "    42"},
  WriteCase{"(I6)", {-42}, "   -42"},
  WriteCase{"(I6.4)", {42}, "  0042"},
  WriteCase{"(I6.4)", {-42}, " -0042"},
  WriteCase{"(I3)", {12345}, "***"},
  WriteCase{"(I3.0)", {0}, "   "},
  WriteCase{"(I4.4)", {7}, "0007"},
  WriteCase{"(A4,I4.4)", {"VK6X", 7}, "VK6X0007"},
  WriteCase{"(F8.3)", {3.14159}, "   3.142"},
  WriteCase{"(F8.3)", {-3.14159}, "  -3.142"},
  WriteCase{"(F4.2)", {0.5}, "0.50"},
  WriteCase{"(F3.2)", {0.5}, ".50"},          // the leading zero goes when there is no room
  WriteCase{"(F5.2)", {-0.001}, "-0.00"},
  WriteCase{"(F5.0)", {12.0}, "  12."},
  WriteCase{"(F12.0)", {1234567.5}, "    1234568."},
  WriteCase{"(F6.2)", {12345.0}, "******"},
  WriteCase{"(F6.1)", {2.35}, "   2.4"},
  WriteCase{"(F10.3)", {0.0005}, "     0.001"},
  WriteCase{"(F8.1)", {1.0e30}, "********"},
  WriteCase{"(E12.4)", {1234.5678}, "  0.1235E+04"},
  WriteCase{"(E12.4)", {-0.00012345}, " -0.1234E-03"},
  WriteCase{"(E12.4)", {0.0}, "  0.0000E+00"},
  WriteCase{"(E10.4)", {1234.5678}, "0.1235E+04"},
  WriteCase{"(E9.4)", {1234.5678}, ".1235E+04"},
  WriteCase{"(E9.4)", {-1234.5678}, "*********"},
  WriteCase{"(F4.2)", {-0.5}, "-.50"},
  WriteCase{"(1PE12.4)", {1234.5678}, "  1.2346E+03"},
  WriteCase{"(1PE12.4,F8.2)", {1234.5678, 1.5}, "  1.2346E+03   15.00"},  // the scale factor stays
  WriteCase{"(E12.4)", {1.0e120}, "  0.1000+121"},
  WriteCase{"(E12.4E3)", {1.0e5}, " 0.1000E+006"},
  WriteCase{"(G12.4)", {1234.5678}, "   1235.    "},
  WriteCase{"(G12.4)", {0.01}, "  0.1000E-01"},
  WriteCase{"(A5)", {"ab"}, "   ab"},          // a short text is right-justified in Aw
  WriteCase{"(A2)", {"abcd"}, "ab"},
  WriteCase{"(A)", {"as is  "}, "as is  "},
  WriteCase{"(L3)", {1}, "  T"},
  WriteCase{"(2I4)", {1, 2}, "   1   2"},
  WriteCase{"(I4,3X,I4)", {1, 2}, "   1      2"},
  WriteCase{"(2I4)", {1, 2, 3, 4, 5}, "   1   2\n   3   4\n   5"},
  WriteCase{"(I4/I4)", {1, 2}, "   1\n   2"},
  WriteCase{"(1X,A10,A16,2F12.0)", {"NAME", "TOPO", 1.0, 2.5}, "       NAME            TOPO          1.          2."},  // ties round to even
  WriteCase{"(I2,2(I3,'x'))", {1, 2, 3, 4, 5}, " 1  2x  3x\n  4x  5x"},
  WriteCase{"(F8.1,' 0.0  0.0  ',I5)", {12.25, 3}, "    12.2 0.0  0.0      3"},
  WriteCase{"(I6,3I5,1X,A24)", {1, 2, 3, 4, "Red"}, "     1    2    3    4                      Red"},
  WriteCase{"('it''s',I2)", {5}, "it's 5"},
  WriteCase{"(3HABC,I2)", {5}, "ABC 5"},
  WriteCase{"(I3,:,' tail')", {5}, "  5"},
  WriteCase{"(T5,I2,T1,I2)", {1, 2}, " 2   1"},
  WriteCase{"(I3,F6.2,A3)", {7}, "  7"},  // the values end before the next data item
  // A format of more items than most (its group counts kept otherwise), reverting to its group.
  WriteCase{"(I1,I1,I1,I1,I1,I1,I1,I1,I1,I1,I1,I1,I1,I1,I1,I1,I1,I1,I1,I1,I1,I1,I1,I1,I1,I1,I1,I1,I1,I1,I1,I1,I1,2(I2,'x'))",
            {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 5, 6},
            "111111111111111111111111111111111 4x 5x\n 6x"}
));

TEST(FormatWrite, BadFormatIsVisibleNotSilent) {
  EXPECT_NE(rt::format("(I4", {1}), "   1");
}

TEST(FormatWrite, RecordsAreSeparate) {
  std::vector<std::string> r = rt::formatRecords("(A/A)", {"one", "two"});
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0], "one");
  EXPECT_EQ(r[1], "two");
}

TEST(FormatRead, ColumnsWithImpliedDecimalsAndBlanks) {
  struct Case { const char* rec; const char* fmt; double expected; };
  const Case cases[] = {
    {"      1000", "(F10.2)", 10.00},   // no point: d implied decimals
    {"  12.5    ", "(F10.2)", 12.5},    // a point overrides d
    {"          ", "(F10.2)", 0.0},     // blank field reads as zero
    {"  1 2     ", "(F10.0)", 12.0},    // embedded blanks are ignored
    {"   1.5E3  ", "(F10.2)", 1500.0},
    {"   15E1   ", "(F10.1)", 15.0},    // implied decimals on the mantissa: 1.5E1
    {"  -0.25", "(F10.4)", -0.25},      // a short record is padded with blanks
    {"   12345", "(F8.4)", 1.2345},
  };
  for (const Case& c : cases) {
    double v = -99;
    EXPECT_EQ(rt::formatReadText(c.rec, c.fmt, {v}), rt::kOk) << c.rec;
    EXPECT_DOUBLE_EQ(v, c.expected) << c.rec << " " << c.fmt;
  }
}

TEST(FormatRead, IntegersTextsAndSkips) {
  int a = 0, b = 0;
  rt::Text<6> name;
  ASSERT_EQ(rt::formatReadText("  12  -3xxFEET", "(2I4,2X,A6)", {a, b, name}), rt::kOk);
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, -3);
  EXPECT_EQ(name, "FEET");
  // A text read in a field wider than its target keeps the rightmost characters.
  rt::Text<3> tail;
  ASSERT_EQ(rt::formatReadText("ABCDEF", "(A6)", {tail}), rt::kOk);
  EXPECT_EQ(tail, "DEF");
  // BZ reads blanks as zeros.
  int z = 0;
  ASSERT_EQ(rt::formatReadText("  1 2", "(BZ,I5)", {z}), rt::kOk);
  EXPECT_EQ(z, 102);
}

TEST(FormatRead, BadValueAndEndOfFile) {
  int a = 0;
  EXPECT_EQ(rt::formatReadText("  x1", "(I4)", {a}), rt::kBadValue);
  rt::StringLines empty{std::string()};
  EXPECT_EQ(rt::formatRead(empty, "(I4)", {a}), rt::kEof);
  // The format asks for a second record that is not there.
  rt::StringLines one{std::string("   1\n")};
  int b = 0;
  EXPECT_EQ(rt::formatRead(one, "(I4/I4)", {a, b}), rt::kEof);
}

TEST(FormatRead, RecordsAcrossSlashAndReversion) {
  rt::StringLines src{std::string("   1   2\r\n   3   4\n   5\n")};
  int v[5] = {};
  ASSERT_EQ(rt::formatRead(src, "(2I4)", {v[0], v[1], v[2], v[3], v[4]}), rt::kOk);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[3], 4);
  EXPECT_EQ(v[4], 5);
}

TEST(FormatRead, WrittenValuesReadBack) {
  const double values[] = {0.0, 1.5, -1234.5678, 1.0e-3, 99999.9999};
  for (double x : values) {
    std::string rec = rt::format("(F15.4)", {x});
    double y = 0;
    ASSERT_EQ(rt::formatReadText(rec, "(F15.4)", {y}), rt::kOk);
    EXPECT_NEAR(y, x, 5e-5) << rec;
  }
}

}  // namespace
