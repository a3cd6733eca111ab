// List-directed reading and writing.
#include <gtest/gtest.h>

#include "runtime/freefmt.h"
#include "runtime/iostat.h"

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
