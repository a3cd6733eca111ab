// Values handed to the column-format and free-format writers, and places the readers store into.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/text.h"

namespace rt {

// One value for a writer: an integer, a real or a text.
struct FmtArg {
  enum Kind { Int, Real, Str } kind;
  long long i = 0;
  double r = 0;
  std::string_view s;
  bool single = false;  // the real was a 4-byte real: free format writes its shortest form

  FmtArg(short v) : kind(Int), i(v) {}
  FmtArg(int v) : kind(Int), i(v) {}
  FmtArg(long v) : kind(Int), i(v) {}
  FmtArg(long long v) : kind(Int), i(v) {}
  FmtArg(unsigned v) : kind(Int), i(v) {}
  FmtArg(float v) : kind(Real), r(v), single(true) {}
  FmtArg(double v) : kind(Real), r(v) {}
  FmtArg(std::string_view v) : kind(Str), s(v) {}
  FmtArg(const char* v) : kind(Str), s(v) {}
  FmtArg(const std::string& v) : kind(Str), s(v) {}
  template <std::size_t N>
  FmtArg(const Text<N>& v) : kind(Str), s(v.view()) {}
};

// One place a reader stores a value into. A text target of fixed length (Text<N>) is
// blank-padded or cut like an assignment; a std::string takes the value as read.
struct Out {
  enum Kind { I2, I4, I8, R4, R8, Str, Chars, Bool } kind;
  void* p;
  std::size_t n = 0;

  Out(short& v) : kind(I2), p(&v) {}
  Out(int& v) : kind(I4), p(&v) {}
  Out(long long& v) : kind(I8), p(&v) {}
  Out(float& v) : kind(R4), p(&v) {}
  Out(double& v) : kind(R8), p(&v) {}
  Out(std::string& v) : kind(Str), p(&v) {}
  Out(bool& v) : kind(Bool), p(&v) {}
  template <std::size_t N>
  Out(Text<N>& v) : kind(Chars), p(v.data()), n(N) {}
  // A raw fixed-length character field (for example inside a record buffer).
  Out(char* chars, std::size_t len) : kind(Chars), p(chars), n(len) {}
};

}  // namespace rt
