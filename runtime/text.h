// Fixed-length, blank-padded texts.
#pragma once
#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace rt {

// Length of s without trailing blanks. Only ' ' counts as a blank: NUL is a byte like any other.
inline std::size_t lenTrim(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return n;
}
inline std::string_view trimRight(std::string_view s) { return s.substr(0, lenTrim(s)); }
// Equal when the two differ only in trailing blanks.
inline bool textEq(std::string_view a, std::string_view b) { return trimRight(a) == trimRight(b); }

// CHARACTER*N: assignment pads with blanks or cuts; comparison ignores trailing blanks.
template <std::size_t N>
struct Text {
  std::array<char, N> c;

  Text() { c.fill(' '); }
  Text(std::string_view s) { assign(s); }  // NOLINT: implicit like an assignment
  Text(const char* s) { assign(std::string_view(s)); }
  template <std::size_t M>
  Text(const Text<M>& o) { assign(o.view()); }

  void assign(std::string_view s) {
    std::size_t n = s.size() < N ? s.size() : N;
    if (n) std::memcpy(c.data(), s.data(), n);
    for (std::size_t i = n; i < N; ++i) c[i] = ' ';
  }
  Text& operator=(std::string_view s) { assign(s); return *this; }
  Text& operator=(const char* s) { assign(std::string_view(s)); return *this; }
  template <std::size_t M>
  Text& operator=(const Text<M>& o) { assign(o.view()); return *this; }

  static constexpr std::size_t size() { return N; }
  char* data() { return c.data(); }
  const char* data() const { return c.data(); }
  char& operator[](std::size_t i) { return c[i]; }
  char operator[](std::size_t i) const { return c[i]; }

  std::string_view view() const { return {c.data(), N}; }  // all N bytes
  std::size_t len() const { return lenTrim(view()); }        // without trailing blanks
  std::string_view trimmed() const { return view().substr(0, len()); }
  std::string str() const { return std::string(trimmed()); }
  bool blank() const { return len() == 0; }

  friend bool operator==(const Text& a, const Text& b) { return textEq(a.view(), b.view()); }
  friend bool operator==(const Text& a, std::string_view b) { return textEq(a.view(), b); }
  friend bool operator==(const Text& a, const char* b) { return textEq(a.view(), b); }
  template <std::size_t M>
  friend bool operator==(const Text& a, const Text<M>& b) { return textEq(a.view(), b.view()); }
};

}  // namespace rt
