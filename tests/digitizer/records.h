// Answer-set records of the tablet files, written byte by byte by the tests themselves.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

namespace dgtest {

inline std::string i4(std::int32_t v) {
  std::string s(4, '\0');
  for (int k = 0; k < 4; ++k) s[std::size_t(k)] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xFF);
  return s;
}

inline std::string r4(float v) {
  std::int32_t u = 0;
  std::memcpy(&u, &v, 4);
  return i4(u);
}

inline void putI4(std::string& r, std::size_t off, std::int32_t v) { r.replace(off, 4, i4(v)); }

// One 92-byte record of "SETCOMM.ANS": set, title, record length, WINTAB switch, labels.
inline std::string commRecord(int set, const std::string& title, int wintab, const std::string& labels) {
  std::string r(92, ' ');
  putI4(r, 0, set);
  r.replace(4, title.size(), title);
  putI4(r, 68, 92);
  putI4(r, 72, wintab);
  r.replace(76, labels.size(), labels);
  return r;
}

}  // namespace dgtest
