// List-directed reading and writing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "runtime/freefmt.h"
#include "runtime/iostat.h"
#include "runtime/units.h"

namespace {

TEST(ReadFree, SeparatorsAndLineEnds) {
  struct Case { const char* text; double a, b, c; };
  const Case cases[] = {
    {"1 2 3", 1, 2, 3},
    {"1,2,3", 1, 2, 3},
    {"  1 ,  2 ,3  ", 1, 2, 3},
    {"1\n2\r\n3\n", 1, 2, 3},          // values read across line ends, CR dropped
    {"1.5e3, -2.25D1, .5", 1500, -22.5, 0.5},
    {"2*7 1", 7, 7, 1},                 // repeat count
    {"1,,3", 1, -9, 3},                 // an empty value leaves its target unchanged
    {"4 / 5 6", 4, -9, -9},             // a slash ends the read
  };
  for (const Case& c : cases) {
    double a = -9, b = -9, x = -9;
    rt::StringLines src{std::string(c.text)};
    ASSERT_EQ(rt::readFree(src, {a, b, x}), rt::kOk) << c.text;
    EXPECT_DOUBLE_EQ(a, c.a) << c.text;
    EXPECT_DOUBLE_EQ(b, c.b) << c.text;
    EXPECT_DOUBLE_EQ(x, c.c) << c.text;
  }
}

TEST(ReadFree, EachReadStartsAtANewRecord) {
  rt::StringLines src{std::string("1 2 3\n4 5\n")};
  int a = 0, b = 0;
  ASSERT_EQ(rt::readFree(src, {a}), rt::kOk);
  ASSERT_EQ(rt::readFree(src, {b}), rt::kOk);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 4);  // the rest of the first record was skipped
  EXPECT_EQ(rt::readFree(src, {a}), rt::kEof);
}

TEST(ReadFree, EndOfFileAndBadValues) {
  int i = 0;
  double d = 0;
  EXPECT_EQ(rt::readFreeText("", {i}), rt::kEof);
  EXPECT_EQ(rt::readFreeText("5", {i, d}), rt::kEof);  // ends before every target is filled
  EXPECT_EQ(rt::readFreeText("abc", {d}), rt::kBadValue);
  EXPECT_EQ(rt::readFreeText("1.5", {i}), rt::kBadValue);  // not an integer
  EXPECT_EQ(rt::readFreeText("1e", {d}), rt::kBadValue);
  EXPECT_EQ(rt::readFreeText("7", {d}), rt::kOk);  // an integer reads as a real
  EXPECT_DOUBLE_EQ(d, 7.0);
}

// An integer that its target cannot hold is refused, in list-directed and formatted reads of a
// data file alike (a number beyond 64 bits once wrapped round: 18446744073709551615 read as -1);
// a refused target keeps its value.
TEST(ReadFree, IntegersBeyondTheirTargetAreRefused) {
  struct Case {
    const char* line;
    const char* format;  // "*": list-directed
    char type;           // 's' short, 'i' int, 'l' long long
    int status;
    long long value;     // read, or kept (-7) when refused
  } cases[] = {
      {"18446744073709551615", "*", 'i', rt::kBadValue, -7},
      {"-18446744073709551614", "*", 'i', rt::kBadValue, -7},
      {"3*18446744073709551615", "*", 'i', rt::kBadValue, -7},
      {"18446744073709551615*2", "*", 'i', rt::kBadValue, -7},
      {"2147483647", "*", 'i', rt::kOk, 2147483647},
      {"-2147483648", "*", 'i', rt::kOk, -2147483648LL},
      {"2147483648", "*", 'i', rt::kBadValue, -7},
      {"32767", "*", 's', rt::kOk, 32767},
      {"32768", "*", 's', rt::kBadValue, -7},
      {"-32769", "*", 's', rt::kBadValue, -7},
      {"-9223372036854775808", "*", 'l', rt::kOk, -9223372036854775807LL - 1},
      {"9223372036854775808", "*", 'l', rt::kBadValue, -7},
      {"+5", "*", 'i', rt::kOk, 5},
      {"+-5", "*", 'i', rt::kBadValue, -7},
      {"18446744073709551615", "(I20)", 'i', rt::kBadValue, -7},
      {"18446744073709551615", "(I20)", 'l', rt::kBadValue, -7},
      {"-2147483649", "(I11)", 'i', rt::kBadValue, -7},
      {" 32768", "(I6)", 's', rt::kBadValue, -7},
      {" -32768", "(I7)", 's', rt::kOk, -32768},
      {"   +12", "(I6)", 'i', rt::kOk, 12},
  };
  const char* work = std::getenv("VT_TEST_WORK");
  const std::filesystem::path file = std::filesystem::path(work ? work : ".") / "INTEGERS.DAT";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " [" + c.line + "]");
    std::ofstream(file) << c.line << "\n";
    const int u = rt::firstFreeUnit(10);
    ASSERT_EQ(rt::openUnit(u, file.string(), rt::FileStatus::Old), rt::kOk);
    short s = -7;
    int i = -7;
    long long l = -7;
    auto read = [&](rt::Out o) {
      return std::string(c.format) == "*" ? rt::readFree(u, {o}) : rt::readFormatted(u, c.format, {o});
    };
    const int status = c.type == 's' ? read(s) : c.type == 'i' ? read(i) : read(l);
    rt::closeUnit(u);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(c.type == 's' ? s : c.type == 'i' ? i : l, c.value);
  }
}

TEST(ReadFree, Texts) {
  std::string s;
  rt::Text<8> t;
  int n = 0;
  ASSERT_EQ(rt::readFreeText("'it''s, here' BARE 3", {s, t, n}), rt::kOk);
  EXPECT_EQ(s, "it's, here");
  EXPECT_EQ(t, "BARE");
  EXPECT_EQ(n, 3);
}

TEST(ParseReal, FortranForms) {
  struct Case { const char* s; bool ok; double v; };
  const Case cases[] = {
    {"1", true, 1}, {"+2", true, 2}, {"-.5", true, -0.5}, {"1.", true, 1}, {"1.5D2", true, 150},
    {"2E-1", true, 0.2}, {"1.5+3", true, 1500}, {"", false, 0}, {".", false, 0}, {"1.2.3", false, 0},
    {"--1", false, 0}, {"1e+", false, 0}, {"0x10", false, 0},
  };
  for (const Case& c : cases) {
    double v = 0;
    EXPECT_EQ(rt::parseReal(c.s, v), c.ok) << c.s;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.v) << c.s;
    }
  }
}

TEST(WriteFree, OneBlankBeforeEachValue) {
  EXPECT_EQ(rt::writeFree({1, 2.5, "A"}), " 1 2.5 A");
  EXPECT_EQ(rt::writeFree({0.1f}), " 0.1");  // a 4-byte real in its shortest form
  double back = 0;
  ASSERT_EQ(rt::readFreeText(rt::writeFree({1.0 / 3.0}), {back}), rt::kOk);
  EXPECT_DOUBLE_EQ(back, 1.0 / 3.0);
}

}  // namespace
