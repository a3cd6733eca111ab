// Column formats in edit-descriptor notation: Iw, Iw.m, Fw.d, Ew.d, Aw, A, nX, quoted texts,
// "/" (new record), repeat counts and parenthesised groups, e.g. "(1X,A10,A16,2F12.0)".
// Compiled formats are cached by their text, so passing the same literal again is cheap.
#pragma once
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/lines.h"
#include "runtime/values.h"

namespace rt {

// Writes the values through the format. Each record ("/" or the format's reversion when values
// remain) is one string. A value too wide for its field fills the field with asterisks.
std::vector<std::string> formatRecords(std::string_view format, std::span<const FmtArg> args);
std::vector<std::string> formatRecords(std::string_view format, std::initializer_list<FmtArg> args);
// The same with the records joined by '\n' (no final line end): the common one-record case.
std::string format(std::string_view format, std::initializer_list<FmtArg> args);
std::string format(std::string_view format, std::span<const FmtArg> args);

// Reads fixed columns through the format, taking records from src as the format asks for them.
// Blanks read as zero; a real field without a decimal point has d implied decimals; a short
// record is padded with blanks. Returns kOk, kEof (no record left) or kBadValue / kBadFormat.
int formatRead(LineSource& src, std::string_view format, std::initializer_list<Out> outs);
int formatRead(LineSource& src, std::string_view format, std::span<const Out> outs);
// One record given as a text (an internal read); further records read as blank.
int formatReadText(std::string_view record, std::string_view format, std::initializer_list<Out> outs);

}  // namespace rt
