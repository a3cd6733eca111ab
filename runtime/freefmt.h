// Free format (list-directed) reading and writing.
#pragma once
#include <charconv>
#include <concepts>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "runtime/lines.h"
#include "runtime/values.h"

namespace rt {

// One list-directed read: starts at the next record of src and reads values separated by blanks
// or commas, across records as needed; the rest of the last record used is skipped. Texts may be
// quoted ('..' or "..") or bare; "r*v" repeats, an empty value between commas leaves its target
// unchanged, "/" ends the read leaving the remaining targets unchanged.
// Returns kOk, kEof (end of file before every target was filled) or kBadValue.
int readFree(LineSource& src, std::initializer_list<Out> outs);
int readFree(LineSource& src, std::span<const Out> outs);
// An internal read of one text.
int readFreeText(std::string_view text, std::initializer_list<Out> outs);

// A list-directed write: one blank before the first value, values separated by blanks.
std::string writeFree(std::initializer_list<FmtArg> args);

// Fast single-value parsers (no locale, no allocation). Return false on a bad value.
//
// An integer is an optional sign and decimal digits, nothing else; one that T cannot hold is
// refused, never wrapped round (every integer read of files and fields comes here).
template <std::signed_integral T>
bool parseInt(std::string_view s, T& v) {
  const char* b = s.data();
  const char* const e = b + s.size();
  // from_chars takes a minus sign only: after a plus a digit must follow ("+-5" is no number).
  if (b != e && *b == '+' && (++b == e || *b < '0' || *b > '9')) return false;
  T x{};
  const auto r = std::from_chars(b, e, x);
  if (r.ec != std::errc() || r.ptr != e) return false;
  v = x;
  return true;
}
bool parseReal(std::string_view s, double& v);  // accepts Fortran forms: "1.5", "1.", ".5", "1E3", "1D3", "+2"

}  // namespace rt
