// Storing read values into reader targets (shared by the column-format and free-format readers).
#pragma once
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "runtime/freefmt.h"
#include "runtime/values.h"

namespace rt::detail {

inline bool isIntKind(const Out& o) { return o.kind == Out::I2 || o.kind == Out::I4 || o.kind == Out::I8; }
inline bool isTextKind(const Out& o) { return o.kind == Out::Str || o.kind == Out::Chars; }

inline void storeInt(const Out& o, long long v) {
  switch (o.kind) {
    case Out::I2: *static_cast<short*>(o.p) = static_cast<short>(v); break;
    case Out::I4: *static_cast<int*>(o.p) = static_cast<int>(v); break;
    case Out::I8: *static_cast<long long*>(o.p) = v; break;
    case Out::R4: *static_cast<float*>(o.p) = static_cast<float>(v); break;
    case Out::R8: *static_cast<double*>(o.p) = static_cast<double>(v); break;
    case Out::Bool: *static_cast<bool*>(o.p) = v != 0; break;
    default: break;
  }
}
// An integer text into a target: false when it is no integer, or when an integer target's type
// cannot hold it (the target is then left as it was).
inline bool storeIntText(const Out& o, std::string_view t) {
  switch (o.kind) {
    case Out::I2: return parseInt(t, *static_cast<short*>(o.p));
    case Out::I4: return parseInt(t, *static_cast<int*>(o.p));
    default: {
      long long v = 0;
      if (!parseInt(t, v)) return false;
      storeInt(o, v);
      return true;
    }
  }
}
inline void storeReal(const Out& o, double v) {
  switch (o.kind) {
    case Out::R4: *static_cast<float*>(o.p) = static_cast<float>(v); break;
    case Out::R8: *static_cast<double*>(o.p) = v; break;
    default: storeInt(o, static_cast<long long>(v)); break;
  }
}
// A text assigned to a fixed-length target is blank-padded or cut.
inline void storeText(const Out& o, std::string_view s) {
  if (o.kind == Out::Str) {
    *static_cast<std::string*>(o.p) = std::string(s);
  } else if (o.kind == Out::Chars) {
    char* d = static_cast<char*>(o.p);
    std::size_t k = s.size() < o.n ? s.size() : o.n;
    if (k) std::memcpy(d, s.data(), k);
    for (std::size_t i = k; i < o.n; ++i) d[i] = ' ';
  }
}

}  // namespace rt::detail
