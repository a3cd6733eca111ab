// Little-endian fields of fixed-length binary records, read and written at byte offsets.
// Every record layout is a table of (offset, type) pairs over a byte buffer; no struct casts.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

using Bytes = std::vector<std::uint8_t>;

namespace detail {
// On a little-endian host a field is its bytes as they stand: one copy, not a byte at a time.
template <class U>
inline U loadLE(const std::uint8_t* p) {
  // Starts at zero so the byte loop can OR each byte into place; the memcpy path overwrites all
  // sizeof(U) bytes anyway.
  U v = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, p, sizeof(U));
  } else {
    // Byte i lands at bit 8*i: for U = uint16_t and the bytes 0x34, 0x12 the value is 0x1234.
    for (std::size_t i = 0; i < sizeof(U); ++i) v |= U(p[i]) << (8 * i);
  }
  return v;
}
// The inverse of loadLE: writes exactly sizeof(U) bytes from p upward, lowest byte first.
template <class U>
inline void storeLE(std::uint8_t* p, U v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, sizeof(U));
  } else {
    // Each shift brings the next byte down; the cast to uint8_t keeps only its low eight bits.
    for (std::size_t i = 0; i < sizeof(U); ++i) p[i] = std::uint8_t(v >> (8 * i));
  }
}
}  // namespace detail

inline std::int8_t getI1(const std::uint8_t* r, std::size_t off) { return std::int8_t(r[off]); }
// Loads unsigned and converts to signed, so a stored 0xFFFF comes back as -1.
inline std::int16_t getI2(const std::uint8_t* r, std::size_t off) { return std::int16_t(detail::loadLE<std::uint16_t>(r + off)); }
inline std::int32_t getI4(const std::uint8_t* r, std::size_t off) { return std::int32_t(detail::loadLE<std::uint32_t>(r + off)); }
// Reals reuse the integer loader and reinterpret the bits with bit_cast, so byte order is handled
// in one place for both kinds.
inline float getR4(const std::uint8_t* r, std::size_t off) { return std::bit_cast<float>(detail::loadLE<std::uint32_t>(r + off)); }
inline double getR8(const std::uint8_t* r, std::size_t off) { return std::bit_cast<double>(detail::loadLE<std::uint64_t>(r + off)); }
// LOGICAL*1 and LOGICAL*4: any non-zero value is true.
inline bool getL1(const std::uint8_t* r, std::size_t off) { return r[off] != 0; }
inline bool getL4(const std::uint8_t* r, std::size_t off) { return getI4(r, off) != 0; }
// The view points into the record itself, not a copy: it lasts only while the buffer lives
// unchanged, and trailing blanks stay in it.
inline std::string_view getText(const std::uint8_t* r, std::size_t off, std::size_t n) {
  return {reinterpret_cast<const char*>(r + off), n};
}

// Only the low byte of v is kept: 300 stores 44.
inline void putI1(std::uint8_t* r, std::size_t off, std::int32_t v) { r[off] = std::uint8_t(v); }
// Cut to 16 bits before storing: 70000 stores 4464, which getI2 reads back as 4464.
inline void putI2(std::uint8_t* r, std::size_t off, std::int32_t v) { detail::storeLE<std::uint16_t>(r + off, std::uint16_t(v)); }
inline void putI4(std::uint8_t* r, std::size_t off, std::int32_t v) { detail::storeLE<std::uint32_t>(r + off, std::uint32_t(v)); }
inline void putR4(std::uint8_t* r, std::size_t off, float v) { detail::storeLE<std::uint32_t>(r + off, std::bit_cast<std::uint32_t>(v)); }
inline void putR8(std::uint8_t* r, std::size_t off, double v) { detail::storeLE<std::uint64_t>(r + off, std::bit_cast<std::uint64_t>(v)); }
// Writes 1 for true; the readers take any non-zero byte as true, so other true values written
// elsewhere still read correctly.
inline void putL1(std::uint8_t* r, std::size_t off, bool v) { r[off] = v ? 1 : 0; }
inline void putL4(std::uint8_t* r, std::size_t off, bool v) { putI4(r, off, v ? 1 : 0); }
// Text of exactly n bytes: blank-padded or cut.
inline void putText(std::uint8_t* r, std::size_t off, std::size_t n, std::string_view s) {
  // k is the count copied, the shorter of s and n: "AB" with n = 4 writes A, B and two blanks, and
  // "ABCDEF" with n = 4 writes ABCD.
  std::size_t k = s.size() < n ? s.size() : n;
  for (std::size_t i = 0; i < k; ++i) r[off + i] = static_cast<std::uint8_t>(s[i]);
  for (std::size_t i = k; i < n; ++i) r[off + i] = ' ';
}

// Convenience overloads on a whole record buffer.
inline std::int32_t getI4(const Bytes& r, std::size_t off) { return getI4(r.data(), off); }
// These overloads pass r.data() on without checking off against r.size(); the caller keeps every
// field inside the buffer.
inline std::int16_t getI2(const Bytes& r, std::size_t off) { return getI2(r.data(), off); }
inline std::int8_t getI1(const Bytes& r, std::size_t off) { return getI1(r.data(), off); }
inline float getR4(const Bytes& r, std::size_t off) { return getR4(r.data(), off); }
inline double getR8(const Bytes& r, std::size_t off) { return getR8(r.data(), off); }
inline bool getL1(const Bytes& r, std::size_t off) { return getL1(r.data(), off); }
inline bool getL4(const Bytes& r, std::size_t off) { return getL4(r.data(), off); }
inline std::string_view getText(const Bytes& r, std::size_t off, std::size_t n) { return getText(r.data(), off, n); }
// The buffer is written through data(), so the vector's size never changes; a field must already
// lie within it.
inline void putI4(Bytes& r, std::size_t off, std::int32_t v) { putI4(r.data(), off, v); }
inline void putI2(Bytes& r, std::size_t off, std::int32_t v) { putI2(r.data(), off, v); }
inline void putI1(Bytes& r, std::size_t off, std::int32_t v) { putI1(r.data(), off, v); }
inline void putR4(Bytes& r, std::size_t off, float v) { putR4(r.data(), off, v); }
inline void putR8(Bytes& r, std::size_t off, double v) { putR8(r.data(), off, v); }
inline void putL1(Bytes& r, std::size_t off, bool v) { putL1(r.data(), off, v); }
inline void putL4(Bytes& r, std::size_t off, bool v) { putL4(r.data(), off, v); }
inline void putText(Bytes& r, std::size_t off, std::size_t n, std::string_view s) { putText(r.data(), off, n, s); }

}  // namespace rt
