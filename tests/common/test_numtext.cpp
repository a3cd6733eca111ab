/*
 * Checks the number and date helpers. rfmt and rfmtdbl pick a format descriptor from a value's
 * size and the decimals it needs, and CommaField and FixedField write fixed-width fields.
 * DayNumberAt and DayToDate count days from 1 January 1988 as day 0, the date texts format those
 * days, and TextToReal parses a real. Each case pairs an input with the exact text or fields
 * expected.
 */
#include "common/numtext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using common::ClockReading;

struct FmtCase {
  double value;
  const char* format;
};

class RfmtTest : public ::testing::TestWithParam<FmtCase> {};
TEST_P(RfmtTest, ChoosesFormat) {
  const FmtCase& c = GetParam();
  EXPECT_EQ(common::rfmt(float(c.value)).str(), c.format) << c.value;
}
INSTANTIATE_TEST_SUITE_P(
    Rows, RfmtTest,
    ::testing::Values(FmtCase{0.0, "(F10.0)"}, FmtCase{-0.125, "(F10.3)"}, FmtCase{0.1234567, "(F10.6)"},
                      FmtCase{0.5, "(F10.3)"}, FmtCase{0.25, "(F10.3)"}, FmtCase{0.1234, "(F10.4)"}, FmtCase{0.12, "(F10.3)"},
                      FmtCase{2.25, "(F10.2)"}, FmtCase{3.0, "(F10.2)"}, FmtCase{9.5, "(F10.2)"},
                      FmtCase{12.0, "(F10.1)"}, FmtCase{99.5, "(F10.1)"}, FmtCase{100.0, "(F10.0)"},
                      FmtCase{1234.5, "(F10.1)"}, FmtCase{9999.0, "(F10.0)"}, FmtCase{10000.0, "(F10.0)"},
                      FmtCase{12345.25, "(F10.2)"}, FmtCase{99999.5, "(F10.1)"}, FmtCase{100000.0, "(F10.1)"},
                      FmtCase{5e6, "(F10.1)"}, FmtCase{1.0e7, "(F10.1)"}, FmtCase{3e7, "(E11.2)"},
                      FmtCase{1.0e8, "(E11.2)"}, FmtCase{2.0e8, "(E11.1)"}, FmtCase{-2.0e8, "(E11.1)"}));

class RfmtdblTest : public ::testing::TestWithParam<FmtCase> {};
// Both forms of rfmtdbl must agree. The width grows with the value: 1234567.125 needs F11.3,
// 12345678.125 F12.3 and 1e8 F15.1, while 5e8 switches to E10.3.
TEST_P(RfmtdblTest, ChoosesFormat) {
  const FmtCase& c = GetParam();
  EXPECT_EQ(common::rfmtdbl(c.value).str(), c.format) << c.value;
  rt::Text<12> out;
  common::rfmtdbl(out, c.value);
  EXPECT_EQ(out.str(), c.format);
}
INSTANTIATE_TEST_SUITE_P(
    Rows, RfmtdblTest,
    ::testing::Values(FmtCase{0.0, "(F10.0)"}, FmtCase{0.5, "(F10.3)"}, FmtCase{99999.5, "(F10.1)"},
                      FmtCase{123456.25, "(F10.2)"}, FmtCase{123456.125, "(F10.3)"}, FmtCase{123456.5, "(F10.1)"},
                      FmtCase{123456.0, "(F10.0)"}, FmtCase{1234567.125, "(F11.3)"}, FmtCase{-1234567.125, "(F11.3)"},
                      FmtCase{1234567.0, "(F10.0)"}, FmtCase{12345678.125, "(F12.3)"}, FmtCase{12345678.25, "(F11.2)"},
                      FmtCase{12345678.123456, "(F11.2)"}, FmtCase{1.0e8, "(F15.1)"}, FmtCase{5.0e8, "(E10.3)"}));

struct FieldCase {
  double value;
  int decimals;
  const char* text;
};

class CommaFieldTest : public ::testing::TestWithParam<FieldCase> {};
TEST_P(CommaFieldTest, Writes) {
  const FieldCase& c = GetParam();
  // The preset text shows when nothing is written: decimals of 7 or -1 leave the 15-character
  // field as it was.
  rt::Text<15> t("unchanged");
  common::CommaField(c.value, c.decimals, t);
  EXPECT_EQ(std::string(t.view()), c.text) << c.value << " " << c.decimals;
}
INSTANTIATE_TEST_SUITE_P(
    Cases, CommaFieldTest,
    ::testing::Values(FieldCase{1234567.891, 2, "   1,234,567.89"}, FieldCase{-1234.5, 1, "       -1,234.5"},
                      FieldCase{999.0, 0, "           999."}, FieldCase{1000.0, 0, "         1,000."},
                      FieldCase{1234567.8, 1, "    1,234,567.8"}, FieldCase{0.5, 3, "          0.500"},
                      // The digits leave no leading blank for the separators: none are put in.
                      FieldCase{123456789.0, 5, "123456789.00000"}, FieldCase{-12345678.0, 5, "-12345678.00000"},
                      // One blank too few for the sign and two separators.
                      FieldCase{-1234567.0, 6, "-1234567.000000"},
                      FieldCase{1.0e12, 4, "***************"}, FieldCase{5.0, 7, "unchanged      "},
                      FieldCase{5.0, -1, "unchanged      "},
                      // A value that is no finite number, or one as wide as a single's largest,
                      // fills the field with asterisks.
                      FieldCase{std::nan(""), 1, "***************"},
                      FieldCase{HUGE_VAL, 1, "***************"}, FieldCase{-HUGE_VAL, 0, "***************"},
                      FieldCase{1.0e38, 1, "***************"}, FieldCase{-1.0e38, 6, "***************"}));

class FixedFieldTest : public ::testing::TestWithParam<FieldCase> {};
TEST_P(FixedFieldTest, Writes) {
  const FieldCase& c = GetParam();
  // In 7 characters, 0.5 with 6 decimals drops its leading zero to give .500000. 123456.0 with 2
  // decimals would need 9 characters, so it gives asterisks. 7 decimals leave the preset text.
  rt::Text<7> t("keep");
  common::FixedField(c.value, c.decimals, t);
  EXPECT_EQ(std::string(t.view()), c.text) << c.value << " " << c.decimals;
}
INSTANTIATE_TEST_SUITE_P(Cases, FixedFieldTest,
                         ::testing::Values(FieldCase{0.5, 2, "   0.50"}, FieldCase{-0.25, 3, " -0.250"},
                                           FieldCase{12.5, 1, "   12.5"}, FieldCase{0.5, 6, ".500000"},
                                           FieldCase{42.0, 0, "    42."}, FieldCase{123456.0, 2, "*******"},
                                           FieldCase{1.0, 7, "keep   "}, FieldCase{std::nan(""), 2, "*******"},
                                           FieldCase{HUGE_VAL, 3, "*******"}, FieldCase{-HUGE_VAL, 0, "*******"},
                                           FieldCase{1.0e38, 2, "*******"}, FieldCase{-1.0e38, 6, "*******"}));

// 2000 is a leap year and 2100 is not: a century year counts only when it divides by 400.
TEST(LeapYear, Range) {
  EXPECT_TRUE(common::IsLeapYear(1988));
  EXPECT_TRUE(common::IsLeapYear(2000));
  EXPECT_TRUE(common::IsLeapYear(2096));
  EXPECT_FALSE(common::IsLeapYear(2100));
  EXPECT_FALSE(common::IsLeapYear(1999));
  EXPECT_FALSE(common::IsLeapYear(1984));
}

struct DateCase {
  double day;
  int year, month, dom, hour, minute;
};

class DayToDateTest : public ::testing::TestWithParam<DateCase> {};
TEST_P(DayToDateTest, Splits) {
  const DateCase& c = GetParam();
  double d = c.day;
  // The outputs start at -1 so any unset field shows. 4443 is 1 March 2000: 1988 to 1999 hold
  // 12*365+3 = 4383 days, and January plus February 2000 add 60. 366.75 is 18:00 on 1 January
  // 1989, because 1988 has 366 days.
  int y = -1, m = -1, dd = -1, h = -1, mi = -1;
  common::DayToDate(d, y, m, dd, h, mi);
  EXPECT_EQ(d, c.day);
  EXPECT_EQ(y, c.year);
  EXPECT_EQ(m, c.month);
  EXPECT_EQ(dd, c.dom);
  EXPECT_EQ(h, c.hour);
  EXPECT_EQ(mi, c.minute);
}
INSTANTIATE_TEST_SUITE_P(Days, DayToDateTest,
                         ::testing::Values(DateCase{0.0, 1988, 1, 1, 0, 0}, DateCase{366.75, 1989, 1, 1, 18, 0},
                                           DateCase{365.5, 1988, 12, 31, 12, 0}, DateCase{4443.0, 2000, 3, 1, 0, 0},
                                           DateCase{4442.0, 2000, 2, 29, 0, 0}, DateCase{59.0, 1988, 2, 29, 0, 0}));

// There are two out-of-range paths: 100000.5 resets the day to 1.0, while 50000.0 keeps it. Both
// leave the outputs untouched.
TEST(DayToDate, OutOfRange) {
  double d = 100000.5;
  int y = 7, m = 7, dd = 7, h = 7, mi = 7;
  common::DayToDate(d, y, m, dd, h, mi);
  EXPECT_EQ(d, 1.0);
  EXPECT_EQ(y, 7);
  EXPECT_EQ(mi, 7);
  d = 50000.0;  // beyond 2100
  common::DayToDate(d, y, m, dd, h, mi);
  EXPECT_EQ(d, 50000.0);
  EXPECT_EQ(y, 7);
}

TEST(DayNumber, RoundTripsClockTimes) {
  // Every minute of a few days must come back as the same hour and minute.
  for (int dom : {1, 17, 28}) {
    for (int hour = 0; hour < 24; ++hour) {
      for (int minute = 0; minute < 60; ++minute) {
        ClockReading c{2009, 3, dom, hour, minute, 0, 0};
        double d = common::DayNumberAt(c);
        int y, m, dd, h, mi;
        common::DayToDate(d, y, m, dd, h, mi);
        ASSERT_EQ(y, 2009);
        ASSERT_EQ(m, 3);
        ASSERT_EQ(dd, dom);
        ASSERT_EQ(h, hour);
        ASSERT_EQ(mi, minute) << hour;
      }
    }
  }
}

TEST(DayNumber, Counts) {
  EXPECT_EQ(common::DayNumberAt({1988, 1, 1, 0, 0, 0, 0}), 0.0);
  EXPECT_EQ(common::DayNumberAt({2000, 3, 1, 0, 0, 0, 0}), 4443.0);
  EXPECT_DOUBLE_EQ(common::DayNumberAt({1989, 1, 1, 18, 0, 0, 0}), 366.75);
  // The last two fields are seconds and hundredths: 1 second and 50 hundredths make 1.5 s, or
  // 1.5/86400 of a day.
  EXPECT_DOUBLE_EQ(common::DayNumberAt({1988, 1, 1, 0, 0, 1, 50}), 1.5 / 86400.0);
  double now = -1;
  common::DayNow(now);
  EXPECT_GT(now, 10000.0);  // after 2015
}

// Uses a 12-hour clock with no leading zero: 12:30 is PM, hour 0 shows as 0 rather than 12, and
// hour 23 as 11 PM.
TEST(DateTexts, DateAndTime) {
  EXPECT_EQ(std::string(common::DateTextAt({2009, 3, 5, 14, 7, 0, 0}).view()), "05-Mar-09");
  EXPECT_EQ(std::string(common::DateTextAt({2010, 12, 31, 0, 0, 0, 0}).view()), "31-Dec-10");
  EXPECT_EQ(std::string(common::TimeTextAt({2009, 3, 5, 12, 30, 0, 0}).view()), "12:30 PM");
  EXPECT_EQ(std::string(common::TimeTextAt({2009, 3, 5, 0, 5, 0, 0}).view()), " 0:05 AM");
  EXPECT_EQ(std::string(common::TimeTextAt({2009, 3, 5, 23, 59, 0, 0}).view()), "11:59 PM");
  // A morning call after an afternoon one ends in AM again.
  EXPECT_EQ(std::string(common::TimeTextAt({2009, 3, 5, 9, 0, 0, 0}).view()), " 9:00 AM");
}

// Day 0 gives the no-file text rather than a date. Day 200000 resets d to 1.0, as DayToDate does.
// 50000 still gives a text whose year digits are 00.
TEST(DateTexts, DayText) {
  double d = 0.0;
  EXPECT_EQ(std::string(common::DayText(d).view()), "No File Exists ");
  d = common::DayNumberAt({2009, 3, 5, 14, 7, 0, 0});
  EXPECT_EQ(std::string(common::DayText(d).view()), "05-Mar-09 14:07");
  d = 200000.0;
  EXPECT_EQ(std::string(common::DayText(d).view()), std::string("00-\0\0\0-00 00:00", 15));
  EXPECT_EQ(d, 1.0);
  d = 50000.0;
  EXPECT_EQ(std::string(common::DayText(d).view()).substr(7, 2), "00");
}

}  // namespace

namespace {

struct TextToRealCase {
  const char* text;
  bool ok;
  float value;
};

TEST(TextToReal, NumbersAndErrors) {
  const TextToRealCase cases[] = {
      {"1250", true, 1250.0f},         {"  1250.3        ", true, 1250.3f},
      {"-9999.0", true, -9999.0f},     {".5", true, 0.5f},
      {"1.5E3", true, 1500.0f},        {"+7", true, 7.0f},
      {"", false, 0},                  {"                ", false, 0},
      {"TOPO", false, 0},              {"12 34", false, 0},
      {"1250A", false, 0},             {"-", false, 0},
      // Beyond the single reals: no value a single real holds (it would be an infinity).
      {"1E39", false, 0},              {"-3.5E38", false, 0},
      {"3.4E38", true, 3.4e38f},
  };
  for (const auto& c : cases) {
    // v starts at 42 and must keep it on failure. Outer blanks are allowed, but inner blanks,
    // trailing letters and a lone sign are not. 3.4e38 fits a single real; 1e39 and -3.5e38 do
    // not.
    float v = 42.0f;
    EXPECT_EQ(common::TextToReal(c.text, v), c.ok) << '"' << c.text << '"';
    EXPECT_FLOAT_EQ(v, c.ok ? c.value : 42.0f) << '"' << c.text << '"';
  }
}

}  // namespace
