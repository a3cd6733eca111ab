// Number formats chosen per value, fixed-width number fields, day numbers and date/time texts.
// Day numbers are days since 1 January 1988 00:00 (REAL*8); the fraction is the time of day.
#pragma once
#include <string>

#include "runtime/text.h"

namespace common {

// A 12-character format text such as "(F10.3)" for writing the value into a 10/11-column field.
rt::Text<12> rfmt(float value);
// The same for a double (fields of 10 to 15 columns).
rt::Text<12> rfmtdbl(double value);
void rfmtdbl(rt::Text<12>& format, double value);

// The value (taken as double so both real kinds keep their digits) with `decimals` decimals
// right-aligned in 15 columns, with "," thousands separators
// when the leading blanks leave room. Decimals outside 0..6 leave the text unchanged; a value too
// wide for the field or not a finite number gives asterisks.
void CommaField(double value, int decimals, rt::Text<15>& text);
// The value in 7 columns with a "0" before the decimal point; decimals above 6 (or below 0) leave
// the text unchanged; a value too wide or not finite gives asterisks.
void FixedField(double value, int decimals, rt::Text<7>& text);

// The text read as a real: blanks around the number are allowed, the forms are those of a
// formatted read ("1250", "-9999.", ".5", "1.5E3"). False, with the value left as it was, when
// the text is empty, blank, not a number or beyond the single reals (1E39).
bool TextToReal(std::string_view text, float& value);

// A reading of the system clock (the kit's local time, broken down).
struct ClockReading {
  int year = 1988, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};
ClockReading ReadClock();  // local time now

bool IsLeapYear(int year);  // 1988..2096 and divisible by 4

rt::Text<9> DateTextAt(const ClockReading& clock);  // "05-Mar-09"
rt::Text<8> TimeTextAt(const ClockReading& clock);  // " 2:07 PM"
void DayNow(double& day);
double DayNumberAt(const ClockReading& clock);

// Splits a day number into date and time. A day number above 100000 becomes 1.0 and the outputs
// are left as they were; one beyond the end of 2100 leaves day and outputs unchanged.
void DayToDate(double& day, int& year, int& month, int& dayOfMonth, int& hour, int& minute);
// "dd-Mon-yy hh:mm", or "No File Exists " for day number 0.
rt::Text<15> DayText(double& day);

}  // namespace common
