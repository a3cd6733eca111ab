#include "dxfconvert/dxfout.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>
#include <type_traits>

#include <sys/mman.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#include "runtime/cpufeatures.h"
#endif

#include "dxfconvert/answers.h"
#include "dxfconvert/interp.h"
#include "common/projectinfo.h"
#include "dxfconvert/state.h"
#include "dxfconvert/ui.h"
#include "runtime/fileops.h"
#include "runtime/paths.h"

namespace dxfconvert {

namespace {

constexpr std::string_view kEol = "\r\n";

bool elevationGiven() { return gPlotState.CurrentElevation != kElevationNone; }
bool threeD() { return gConverterAnswerSet.Force2D != 1; }

// Right-justified fixed point of `width` columns through std::to_chars; false when it does not fit.
bool fixedFieldSlow(char* out, double v, int decimals, int width) {
  char tmp[400];
  auto res = std::to_chars(tmp, tmp + sizeof tmp, v, std::chars_format::fixed, decimals);
  if (res.ec != std::errc()) return false;
  std::size_t n = std::size_t(res.ptr - tmp);
  // A value that rounds to zero is written without a sign.
  if (tmp[0] == '-') {
    bool zero = true;
    for (std::size_t i = 1; i < n; ++i) {
      if (tmp[i] != '0' && tmp[i] != '.') zero = false;
    }
    if (zero) {
      std::memmove(tmp, tmp + 1, n - 1);
      --n;
    }
  }
  if (n > std::size_t(width)) return false;
  std::size_t pad = std::size_t(width) - n;
  std::memset(out, ' ', pad);
  std::memcpy(out + pad, tmp, n);
  return true;
}

// The 8 digits of n (below 10^8) as text, the first in the low byte: the halves, quarters and
// eighths of the digits split in the lanes of one word, each by a product and a shift.
static_assert(std::endian::native == std::endian::little);
inline std::uint64_t eightDigitsText(std::uint32_t n) {
  const std::uint64_t fours = (n / 10000) | (std::uint64_t(n % 10000) << 32);
  const std::uint64_t hundreds = ((fours * 10486) >> 20) & 0x0000007F0000007FULL;
  const std::uint64_t twos = hundreds | ((fours - 100 * hundreds) << 16);
  const std::uint64_t tens = ((twos * 103) >> 10) & 0x000F000F000F000FULL;
  return (tens | ((twos - 10 * tens) << 8)) + 0x3030303030303030ULL;
}

#if defined(__SSE2__)
// The 8 digits of each of the two numbers below 10^8 in the 64-bit lanes of n, as eightDigitsText
// gives them, in one register: the four halves of four digits, then each half's digits by
// products of its copies.
inline __m128i sixteenDigits(__m128i n) {
  // Each number's first four digits (n / 10^4 as a product and a shift) and its last four.
  const __m128i high4 = _mm_srli_epi64(_mm_mul_epu32(n, _mm_set1_epi32(int(0xD1B71759u))), 45);
  const __m128i low4 = _mm_sub_epi32(n, _mm_mul_epu32(high4, _mm_set1_epi32(10000)));
  const __m128i fours = _mm_slli_epi64(_mm_or_si128(high4, _mm_slli_epi64(low4, 16)), 2);  // times 4
  // Four copies of a four-digit v in the 16-bit lanes of each half give v / 1000, v / 100, v / 10
  // and v; less ten times the lane before, the four digits.
  const auto digits = [](__m128i v) {
    const __m128i q = _mm_mulhi_epu16(_mm_mulhi_epu16(v, _mm_set_epi16(-32768, 13108, 5243, 8389, -32768, 13108, 5243, 8389)),
                                      _mm_set_epi16(-32768, 1 << 13, 1 << 11, 1 << 7, -32768, 1 << 13, 1 << 11, 1 << 7));
    return _mm_sub_epi16(q, _mm_slli_epi64(_mm_mullo_epi16(q, _mm_set1_epi16(10)), 16));
  };
  const __m128i first4 = digits(_mm_shufflehi_epi16(_mm_shufflelo_epi16(fours, 0x00), 0x00));
  const __m128i last4 = digits(_mm_shufflehi_epi16(_mm_shufflelo_epi16(fours, 0x55), 0x55));
  // Bytes: the first number's first four, the second's first four, the first's last four, the
  // second's last four; put in order.
  return _mm_add_epi8(_mm_shuffle_epi32(_mm_packus_epi16(first4, last4), _MM_SHUFFLE(3, 1, 2, 0)), _mm_set1_epi8('0'));
}

inline std::uint64_t lowWord(__m128i v) { return std::uint64_t(_mm_cvtsi128_si64(v)); }
inline std::uint64_t highWord(__m128i v) { return std::uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v))); }
#endif

// The 8 digits of hi and of lo (each below 10^8) as eightDigitsText gives them, the two made
// together where SSE2 is at hand.
inline void sixteenDigitsText(std::uint32_t hi, std::uint32_t lo, std::uint64_t& first, std::uint64_t& second) {
#if defined(__SSE2__)
  const __m128i text = sixteenDigits(_mm_set_epi64x(lo, hi));
  first = lowWord(text);
  second = highWord(text);
#else
  first = eightDigitsText(hi);
  second = eightDigitsText(lo);
#endif
}

// v times 10^Decimals rounded to the nearest integer, into r, where that is what the exact decimal
// value rounds to; false for a product of 10^14 or more (or no number) and for one so near a half
// that the product's own rounding could have decided it.
template <int Decimals>
inline bool scaledFixed(double v, std::uint64_t& r) {
  static_assert(Decimals == 5 || Decimals == 10);
  const double scaled = std::fabs(v) * (Decimals == 5 ? 1e5 : 1e10);
  // Adding 2^52 rounds the product to the nearest integer, which the low bits of the sum hold;
  // what the rounding took off is exact.
  const double big = scaled + 0x1p52;
  const double off = scaled - (big - 0x1p52);
  r = std::bit_cast<std::uint64_t>(big) & ((1ULL << 52) - 1);
  // The product is off the exact one by half a unit in its last place at most: a fraction that
  // near one half could round either way.
  return scaled < 1e14 && std::fabs(off) <= 0.5 - (1e-3 + 4 * scaled * 2.3e-16);
}

// The field of 15 columns with `Decimals` places, right-justified, of the integer whose 16 digits
// of text are high and low (the first two zeros), as two words of text: its first 8 columns,
// then the other 7 (the last byte 0). False when the minus sign (of a value that does not round
// to zero) does not fit.
template <int Decimals>
inline bool fieldWords(std::uint64_t high, std::uint64_t low, bool minus, std::uint64_t& first, std::uint64_t& second) {
  constexpr int kWhole = 14 - Decimals;  // columns of the whole part, its sign included
  constexpr std::uint64_t kPoint = '.';
  std::uint64_t w;
  if constexpr (Decimals == 5) {  // 9 whole digits: 6 high, 3 low
    w = (high >> 16) | (low << 48);
    second = ((low >> 16) & 0xFF) | (kPoint << 8) | ((low >> 24) << 16);
  } else {  // 4 whole digits, and 2 high and 8 low decimals
    w = ((high >> 16) & 0xFFFFFFFFULL) | (kPoint << 32) | ((high >> 48) << 40) | (low << 56);
    second = low >> 8;
  }
  // Leading zeros of the whole part become blanks; its last digit stays.
  const std::uint64_t zeros = w ^ 0x3030303030303030ULL;
  const int lead = std::min(zeros != 0 ? std::countr_zero(zeros) >> 3 : 8, kWhole - 1);
  const std::uint64_t blanked = lead == 8 ? ~0ULL : (1ULL << (8 * lead)) - 1;
  w = (w & ~blanked) | (0x2020202020202020ULL & blanked);
  first = w;
  if (!minus) return true;
  if (lead == 0) return false;
  first = (w & ~(0xFFULL << (8 * (lead - 1)))) | (std::uint64_t('-') << (8 * (lead - 1)));
  return true;
}

// The field of r (below 10^14) as fieldWords gives it; a value that rounds to zero has no sign.
template <int Decimals>
inline bool fixedText(std::uint64_t r, bool negative, std::uint64_t& first, std::uint64_t& second) {
  std::uint64_t high, low;
  sixteenDigitsText(std::uint32_t(r / 100000000), std::uint32_t(r % 100000000), high, low);
  return fieldWords<Decimals>(high, low, negative && r != 0, first, second);
}

// The field of v as fixedText gives it; false when v does not fit or needs the exact path.
template <int Decimals>
bool fixedWords(double v, std::uint64_t& first, std::uint64_t& second) {
  std::uint64_t r;
  return scaledFixed<Decimals>(v, r) && fixedText<Decimals>(r, v < 0, first, second);
}

#if defined(__SSE2__)
// scaledFixed on the lanes of v (x, then y): the integers split at 10^8 (x's high and low half,
// then y's, in 32-bit lanes) and in `minus` the lanes whose value is negative and does not round
// to zero; false when either needs the exact path. The same operations in the same order give
// the same results as scaledFixed.
inline bool pairHalves(__m128d v, __m128i& halves, __m128d& minus) {
  const __m128d signBit = _mm_set1_pd(-0.0);
  const __m128d scaled = _mm_mul_pd(_mm_andnot_pd(signBit, v), _mm_set1_pd(1e5));
  const __m128d two52 = _mm_set1_pd(0x1p52);
  const __m128d rounded = _mm_sub_pd(_mm_add_pd(scaled, two52), two52);
  const __m128d off = _mm_andnot_pd(signBit, _mm_sub_pd(scaled, rounded));
  const __m128d bound = _mm_sub_pd(_mm_set1_pd(0.5), _mm_add_pd(_mm_set1_pd(1e-3), _mm_mul_pd(_mm_mul_pd(_mm_set1_pd(4.0), scaled),
                                                                                                _mm_set1_pd(2.3e-16))));
  if (_mm_movemask_pd(_mm_and_pd(_mm_cmplt_pd(scaled, _mm_set1_pd(1e14)), _mm_cmple_pd(off, bound))) != 3) return false;
  const __m128d zero = _mm_setzero_pd();
  minus = _mm_and_pd(_mm_cmplt_pd(v, zero), _mm_cmpneq_pd(rounded, zero));
  // The integers (below 10^14, exact in a double) split at 10^8: the quotient, correctly rounded,
  // stays below the next integer, and what is left is exact.
  const __m128i hi = _mm_cvttpd_epi32(_mm_div_pd(rounded, _mm_set1_pd(1e8)));
  const __m128i lo = _mm_cvttpd_epi32(_mm_sub_pd(rounded, _mm_mul_pd(_mm_cvtepi32_pd(hi), _mm_set1_pd(1e8))));
  halves = _mm_unpacklo_epi32(hi, lo);
  return true;
}
#endif

// The fields of x and y with 5 places as fixedWords gives them (t[0], t[1], then t[2], t[3]), the
// two made together in the lanes of SSE2 registers; false when either needs the exact path.
inline bool fixedWordsPair(double x, double y, std::uint64_t (&t)[4]) {
#if defined(__SSE2__)
  __m128i halves;
  __m128d minusLanes;
  if (!pairHalves(_mm_set_pd(y, x), halves, minusLanes)) return false;
  const int minus = _mm_movemask_pd(minusLanes);
  const __m128i none = _mm_setzero_si128();
  const __m128i textX = sixteenDigits(_mm_unpacklo_epi32(halves, none));
  const __m128i textY = sixteenDigits(_mm_unpackhi_epi32(halves, none));
  return fieldWords<5>(lowWord(textX), highWord(textX), (minus & 1) != 0, t[0], t[1]) &
         fieldWords<5>(lowWord(textY), highWord(textY), (minus & 2) != 0, t[2], t[3]);
#else
  return fixedWords<5>(x, t[0], t[1]) & fixedWords<5>(y, t[2], t[3]);
#endif
}

// The carriage return that ends a field's 16 bytes.
constexpr std::uint64_t kFieldEnd = std::uint64_t('\r') << 56;

// The fields of v[0] to v[2 * pairs - 1], each as 16 bytes (its 15 columns and the carriage return
// of its line), made a pair at a time; quick[j] false where v[2j] or v[2j + 1] needs the exact path.
void pairFieldsSse2(const double* v, int pairs, bool* quick, std::uint64_t (*out)[2]) {
  for (int j = 0; j < pairs; ++j, v += 2, out += 2) {
    std::uint64_t t[4] = {};
    quick[j] = fixedWordsPair(v[0], v[1], t);
    out[0][0] = t[0];
    out[0][1] = t[1] | kFieldEnd;
    out[1][0] = t[2];
    out[1][1] = t[3] | kFieldEnd;
  }
}

#if defined(__x86_64__) && defined(__SSE2__)
#define DXF_AVX2_LANES 1
// The same in the two 128-bit halves of AVX2 registers, one number in each: its 16 digits made at
// once, put in their columns by one shuffle, and the leading zeros and the sign set by masks, so
// that the whole field is made without leaving the register.
__attribute__((target("avx2"))) inline __m256i fourDigitsEach(__m256i v) {
  // As in sixteenDigits: four copies of a four-digit v give v / 1000, v / 100, v / 10 and v.
  const __m256i q = _mm256_mulhi_epu16(
      _mm256_mulhi_epu16(v, _mm256_set_epi16(-32768, 13108, 5243, 8389, -32768, 13108, 5243, 8389, -32768, 13108, 5243, 8389,
                                             -32768, 13108, 5243, 8389)),
      _mm256_set_epi16(-32768, 1 << 13, 1 << 11, 1 << 7, -32768, 1 << 13, 1 << 11, 1 << 7, -32768, 1 << 13, 1 << 11, 1 << 7,
                       -32768, 1 << 13, 1 << 11, 1 << 7));
  return _mm256_sub_epi16(q, _mm256_slli_epi64(_mm256_mullo_epi16(q, _mm256_set1_epi16(10)), 16));
}

// The 16 digits of each 128-bit half's number, whose high 8 digits are in its low 64-bit lane and
// whose low 8 are in its high one, in order.
__attribute__((target("avx2"))) inline __m256i sixteenDigitsEach(__m256i n) {
  const __m256i high4 = _mm256_srli_epi64(_mm256_mul_epu32(n, _mm256_set1_epi32(int(0xD1B71759u))), 45);
  const __m256i low4 = _mm256_sub_epi32(n, _mm256_mul_epu32(high4, _mm256_set1_epi32(10000)));
  const __m256i fours = _mm256_slli_epi64(_mm256_or_si256(high4, _mm256_slli_epi64(low4, 16)), 2);
  const __m256i first4 = fourDigitsEach(_mm256_shufflehi_epi16(_mm256_shufflelo_epi16(fours, 0x00), 0x00));
  const __m256i last4 = fourDigitsEach(_mm256_shufflehi_epi16(_mm256_shufflelo_epi16(fours, 0x55), 0x55));
  return _mm256_add_epi8(_mm256_shuffle_epi32(_mm256_packus_epi16(first4, last4), _MM_SHUFFLE(3, 1, 2, 0)),
                         _mm256_set1_epi8('0'));
}

__attribute__((target("avx2"))) inline bool fixedWordsPairAvx2(double x, double y, std::uint64_t (*out)[2]) {
  __m128i halves;
  __m128d minusLanes;
  if (!pairHalves(_mm_set_pd(y, x), halves, minusLanes)) return false;
  const __m256i digits = sixteenDigitsEach(_mm256_cvtepu32_epi64(halves));
  // Digits 2 to 10 are the whole part (the first two are zeros: the integer is below 10^14),
  // 11 to 15 the decimals; the point and the line's carriage return between and after them.
  const __m256i order = _mm256_setr_epi8(2, 3, 4, 5, 6, 7, 8, 9, 10, -1, 11, 12, 13, 14, 15, -1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1,
                                         11, 12, 13, 14, 15, -1);
  const __m256i fixed = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, '.', 0, 0, 0, 0, 0, '\r', 0, 0, 0, 0, 0, 0, 0, 0, 0, '.', 0, 0,
                                         0, 0, 0, '\r');
  __m256i field = _mm256_or_si256(_mm256_shuffle_epi8(digits, order), fixed);
  // A column of the first 8 is blank where it and every one before it hold zeros: the bytes
  // below the lowest set bit of the digits less '0' (all 8 where none is set). The ninth stays.
  const __m256i digitBits = _mm256_xor_si256(field, _mm256_set1_epi8('0'));
  const __m256i lowest = _mm256_and_si256(digitBits, _mm256_sub_epi64(_mm256_setzero_si256(), digitBits));
  const __m256i lead = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_sub_epi64(lowest, _mm256_set1_epi64x(1)), _mm256_set1_epi8(-1)),
                                        _mm256_set_epi64x(0, -1, 0, -1));
  field = _mm256_blendv_epi8(field, _mm256_set1_epi8(' '), lead);
  // The minus sign takes the last blank; a negative number without one does not fit.
  const __m256i minus = _mm256_permute4x64_epi64(_mm256_castsi128_si256(_mm_castpd_si128(minusLanes)), _MM_SHUFFLE(1, 1, 0, 0));
  const __m256i sign = _mm256_and_si256(_mm256_andnot_si256(_mm256_srli_epi64(lead, 8), lead), minus);
  field = _mm256_blendv_epi8(field, _mm256_set1_epi8('-'), sign);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), field);
  const unsigned signs = unsigned(_mm256_movemask_epi8(sign)), negative = unsigned(_mm256_movemask_epi8(minus));
  const bool xFits = (negative & 0xFFFF) == 0 || (signs & 0xFFFF) != 0;
  const bool yFits = (negative >> 16) == 0 || (signs >> 16) != 0;
  return xFits && yFits;
}

__attribute__((target("avx2"))) void pairFieldsAvx2(const double* v, int pairs, bool* quick, std::uint64_t (*out)[2]) {
  for (int j = 0; j < pairs; ++j, v += 2, out += 2) quick[j] = fixedWordsPairAvx2(v[0], v[1], out);
}

#if defined(__GNUC__) && !defined(__clang__)
// GCC 12 takes the undefined start value of some AVX-512 intrinsics for a value used unset.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#define DXF_AVX512_TARGET __attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512dq")))
// The same four numbers at a time, one in each 128-bit quarter of an AVX-512 register, with the
// leading blanks and the sign set through byte masks.
DXF_AVX512_TARGET inline __m512i fourDigitsEach(__m512i v) {
  // The 16-bit factors of sixteenDigits, four to a 64-bit lane.
  const __m512i q = _mm512_mulhi_epu16(_mm512_mulhi_epu16(v, _mm512_set1_epi64(std::int64_t(0x80003334147B20C5ULL))),
                                       _mm512_set1_epi64(std::int64_t(0x8000200008000080ULL)));
  return _mm512_sub_epi16(q, _mm512_slli_epi64(_mm512_mullo_epi16(q, _mm512_set1_epi16(10)), 16));
}

// The 16 digit values (0 to 9) of each quarter's number, whose high 8 digits are in its low 64-bit
// lane and whose low 8 are in its high one, as they come packed: digits 0 to 3, 8 to 11, 4 to 7,
// then 12 to 15.
DXF_AVX512_TARGET inline __m512i packedDigitsEach(__m512i n) {
  const __m512i high4 = _mm512_srli_epi64(_mm512_mul_epu32(n, _mm512_set1_epi32(int(0xD1B71759u))), 45);
  const __m512i low4 = _mm512_sub_epi32(n, _mm512_mul_epu32(high4, _mm512_set1_epi32(10000)));
  const __m512i fours = _mm512_slli_epi64(_mm512_or_si512(high4, _mm512_slli_epi64(low4, 16)), 2);
  const __m512i first4 = fourDigitsEach(_mm512_shufflehi_epi16(_mm512_shufflelo_epi16(fours, 0x00), 0x00));
  const __m512i last4 = fourDigitsEach(_mm512_shufflehi_epi16(_mm512_shufflelo_epi16(fours, 0x55), 0x55));
  return _mm512_packus_epi16(first4, last4);
}

// The fields of v[0] to v[3] as pairFieldsSse2 makes them; the answers of the two pairs.
DXF_AVX512_TARGET inline void quadFieldsAvx512(const double* v, bool* quick, std::uint64_t (*out)[2]) {
  // scaledFixed and the split of pairHalves on four lanes.
  const __m256d x = _mm256_loadu_pd(v);
  const __m256d signBit = _mm256_set1_pd(-0.0);
  const __m256d scaled = _mm256_mul_pd(_mm256_andnot_pd(signBit, x), _mm256_set1_pd(1e5));
  const __m256d two52 = _mm256_set1_pd(0x1p52);
  const __m256d rounded = _mm256_sub_pd(_mm256_add_pd(scaled, two52), two52);
  const __m256d off = _mm256_andnot_pd(signBit, _mm256_sub_pd(scaled, rounded));
  // (4 scaled) 2.3e-16 as one product: times 4 is exact, so both round the same exact value.
  const __m256d bound =
      _mm256_sub_pd(_mm256_set1_pd(0.5), _mm256_add_pd(_mm256_set1_pd(1e-3), _mm256_mul_pd(scaled, _mm256_set1_pd(4.0 * 2.3e-16))));
  const __m256d zero = _mm256_setzero_pd();
  const unsigned fits = _mm256_cmp_pd_mask(scaled, _mm256_set1_pd(1e14), _CMP_LT_OS) & _mm256_cmp_pd_mask(off, bound, _CMP_LE_OS);
  const __m256d minus = _mm256_and_pd(_mm256_cmp_pd(x, zero, _CMP_LT_OS), _mm256_cmp_pd(rounded, zero, _CMP_NEQ_UQ));
  const __m256i hi = _mm256_cvttpd_epi64(_mm256_div_pd(rounded, _mm256_set1_pd(1e8)));
  const __m256i lo = _mm256_cvttpd_epi64(_mm256_sub_pd(rounded, _mm256_mul_pd(_mm256_cvtepi64_pd(hi), _mm256_set1_pd(1e8))));
  // Each number's high and low half side by side.
  const __m512i digits = packedDigitsEach(
      _mm512_permutex2var_epi64(_mm512_castsi256_si512(hi), _mm512_set_epi64(11, 3, 10, 2, 9, 1, 8, 0), _mm512_castsi256_si512(lo)));
  // Digits 2 to 10 in the columns of the whole part and 11 to 15 in those of the decimals, as
  // values; then their text, with the point and the line's carriage return between and after.
  const __m512i order = _mm512_broadcast_i32x4(_mm_setr_epi8(2, 3, 8, 9, 10, 11, 4, 5, 6, -1, 7, 12, 13, 14, 15, -1));
  const __m512i digitBits = _mm512_shuffle_epi8(digits, order);
  const __m512i text = _mm512_broadcast_i32x4(_mm_setr_epi8('0', '0', '0', '0', '0', '0', '0', '0', '0', '.', '0', '0', '0', '0', '0', '\r'));
  __m512i field = _mm512_add_epi8(digitBits, text);
  // A column of the first 8 of a number is blank where it and every one before it hold zeros:
  // the bytes below the lowest set bit of the digits (all 8 where none is set). The sign takes
  // the last blank.
  const __m512i lowest = _mm512_and_si512(digitBits, _mm512_sub_epi64(_mm512_setzero_si512(), digitBits));
  constexpr std::uint64_t kFirst = 0x0001000100010001ULL;  // the first column of each number
  const __mmask64 lead =
      _mm512_mask_cmpeq_epi8_mask(kFirst * 0xFF, _mm512_sub_epi64(lowest, _mm512_set1_epi64(1)), _mm512_set1_epi8(-1));
  const __mmask64 negative = _mm512_movepi8_mask(
      _mm512_permutexvar_epi64(_mm512_set_epi64(3, 3, 2, 2, 1, 1, 0, 0), _mm512_castsi256_si512(_mm256_castpd_si256(minus))));
  const __mmask64 sign = _kand_mask64(_kandn_mask64(_kshiftri_mask64(lead, 1), lead), negative);
  field = _mm512_mask_mov_epi8(field, lead, _mm512_set1_epi8(' '));
  field = _mm512_mask_mov_epi8(field, sign, _mm512_set1_epi8('-'));
  _mm512_storeu_si512(out, field);
  // A negative number whose first column is not blank does not fit.
  const std::uint64_t crowded = _cvtmask64_u64(_kandn_mask64(lead, negative)) & kFirst;
  quick[0] = (fits & 3) == 3 && (crowded & 0x00010001ULL) == 0;
  quick[1] = (fits & 12) == 12 && (crowded & 0x0001000100000000ULL) == 0;
}

DXF_AVX512_TARGET void pairFieldsAvx512(const double* v, int pairs, bool* quick, std::uint64_t (*out)[2]) {
  int j = 0;
  for (; j + 2 <= pairs; j += 2) quadFieldsAvx512(v + 2 * j, quick + j, out + 2 * j);
  if (j < pairs) quick[j] = fixedWordsPairAvx2(v[2 * j], v[2 * j + 1], out + 2 * j);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

using PairFields = void (*)(const double*, int, bool*, std::uint64_t (*)[2]);

// The widest lanes at hand up to `lanes`.
PairFields lanesFunction(FieldLanes lanes) {
  while (lanes != FieldLanes::Sse2 && !FieldLanesAtHand(lanes)) lanes = FieldLanes(int(lanes) - 1);
#if defined(DXF_AVX2_LANES)
  if (lanes == FieldLanes::Avx2) return pairFieldsAvx2;
  if (lanes == FieldLanes::Avx512) return pairFieldsAvx512;
#endif
  return pairFieldsSse2;
}

PairFields gPairFields = lanesFunction(FieldLanes::Avx512);

// Fixed point of 15 columns, right-justified; false when it does not fit. Near-ties and large
// values take std::to_chars.
template <int Decimals>
bool fixedField(char* out, double v) {
  std::uint64_t first, second;
  if (!fixedWords<Decimals>(v, first, second)) {
    // Infinities and NaN fit no field.
    return std::isfinite(v) && fixedFieldSlow(out, v, Decimals, 15);
  }
  std::memcpy(out, &first, 8);
  std::memcpy(out + 8, &second, 7);
  return true;
}

// False, with the field filled with asterisks, when v does not fit.
bool intField(std::string& s, long long v, int width) {
  char tmp[32];
  auto res = std::to_chars(tmp, tmp + sizeof tmp, v);
  std::size_t n = std::size_t(res.ptr - tmp);
  if (n > std::size_t(width)) {
    s.append(std::size_t(width), '*');
    return false;
  }
  s.append(std::size_t(width) - n, ' ');
  s.append(tmp, n);
  return true;
}

// The group code texts below 1000, right-justified in 3 columns.
struct CodeTexts {
  char t[1000][3];
  constexpr CodeTexts() : t{} {
    for (int c = 0; c < 1000; ++c) {
      int v = c;
      for (int i = 2; i >= 0; --i) {
        t[c][i] = (v != 0 || i == 2) ? char('0' + v % 10) : ' ';
        v /= 10;
      }
    }
  }
};
constexpr CodeTexts kCodeTexts{};

// The group code line of codes below 1000 (3 columns and the line end) into b; 5 bytes.
inline void codeLine(char* b, int c) {
  std::memcpy(b, kCodeTexts.t[c], 3);
  b[3] = '\r';
  b[4] = '\n';
}

#if defined(DXF_AVX2_LANES)
// streamCopy a cache line to a store, where the processor has AVX-512.
DXF_AVX512_TARGET void streamCopyAvx512(char* d, const char* s, std::size_t n) {
  const std::size_t lead = std::min(n, std::size_t(-reinterpret_cast<std::uintptr_t>(d) & 63));
  std::memcpy(d, s, lead);
  std::size_t i = lead;
  for (; i + 64 <= n; i += 64) _mm512_stream_si512(reinterpret_cast<__m512i*>(d + i), _mm512_loadu_si512(s + i));
  std::memcpy(d + i, s + i, n - i);
  _mm_sfence();
}
bool gStreamAvx512 = FieldLanesAtHand(FieldLanes::Avx512);  // follows UseFieldLanes
#endif

// Copies n bytes to output that goes to the disk without being read here again: its whole cache
// lines are stored past the cache, which saves reading each line in before it is written and
// taking it back after the disk has read it; the lines it shares with the bytes before and after
// are written the ordinary way. The stores are complete when it returns.
void streamCopy(char* d, const char* s, std::size_t n) {
#if defined(DXF_AVX2_LANES)
  if (gStreamAvx512) {
    streamCopyAvx512(d, s, n);
    return;
  }
#endif
#if defined(__SSE2__)
  const std::size_t lead = std::min(n, std::size_t(-reinterpret_cast<std::uintptr_t>(d) & 63));
  std::memcpy(d, s, lead);
  std::size_t i = lead;
  for (; i + 64 <= n; i += 64) {
    const __m128i* from = reinterpret_cast<const __m128i*>(s + i);
    __m128i* to = reinterpret_cast<__m128i*>(d + i);
    const __m128i a = _mm_loadu_si128(from), b = _mm_loadu_si128(from + 1);
    const __m128i c = _mm_loadu_si128(from + 2), e = _mm_loadu_si128(from + 3);
    _mm_stream_si128(to, a);
    _mm_stream_si128(to + 1, b);
    _mm_stream_si128(to + 2, c);
    _mm_stream_si128(to + 3, e);
  }
  std::memcpy(d + i, s + i, n - i);
  _mm_sfence();  // before the output is written to the disk, which may follow at once
#else
  std::memcpy(d, s, n);
#endif
}

[[noreturn]] void tooWide(std::string_view value) {
  FailRun("ERROR: Value " + std::string(value) + " is too large for its DXF field.  " + OutputsLeft());
}

[[noreturn]] void tooWide(double v) {
  char num[64];
  std::snprintf(num, sizeof num, "%.6G", v);
  tooWide(std::string_view(num));
}

// An integer value (a colour or a count) too wide for its field: an error of the run, as for
// reals, except on the null device.
void checkedInt(const DxfFile& f, std::string& s, long long v, int width) {
  if (intField(s, v, width) || f.isNull()) return;
  tooWide(std::to_string(v));
}

template <int Decimals>
void writeReal(DxfFile& f, double v) {
  char field[15];
  if (!fixedField<Decimals>(field, v)) {
    if (!f.isNull()) tooWide(v);
    std::memset(field, '*', sizeof field);
  }
  f.line(std::string_view(field, sizeof field));
}

// The layer and colour lines last written, kept for the next entity on the same layer. The key
// is the layer's whole fixed-width text, so that the common case (same layer as before) costs
// one comparison of a few bytes.
char gLayerKey[64];
std::size_t gLayerKeyLength = 0;
std::string gLayerText;
bool gLayerTextValid = false;

// Whether the held layer text is the key; the two widths a layer is held in are compared as
// fixed sizes, which the compiler does in place.
bool isLayerKey(std::string_view held) {
  if (held.size() != gLayerKeyLength) return false;
  if (held.size() == 28) return std::memcmp(held.data(), gLayerKey, 28) == 0;
  if (held.size() == 36) return std::memcmp(held.data(), gLayerKey, 36) == 0;
  return std::memcmp(held.data(), gLayerKey, held.size()) == 0;
}

// The layer text of an entity as held, with its trailing blanks.
std::string_view entityLayerHeld() {
  if (gConverterAnswerSet.SingleDxf == 1) return gConverterRun.PlotLayerName.view();
  return gPlotState.CurrentLayer.view();
}

// The layer and colour lines of the current layer, made anew when it changes (the generation
// counts the changes).
unsigned long long gLayerGeneration = 0;

const std::string& layerText(DxfFile& f) {
  std::string_view held = entityLayerHeld();
  if (!gLayerTextValid || !isLayerKey(held)) {
    gLayerTextValid = false;
    ++gLayerGeneration;
    gLayerKeyLength = std::min(held.size(), sizeof gLayerKey);
    std::memcpy(gLayerKey, held.data(), gLayerKeyLength);
    std::string_view name = rt::trimRight(held);
    gLayerText.clear();
    if (name.empty()) {
      gLayerText = "0\r\n";
    } else {
      gLayerText.append(name).append("\r\n");
      if (gConverterAnswerSet.PenMode == 0) {
        int c = LayerColour(name);
        if (c != -1) {
          std::string col = "  ";
          checkedInt(f, col, c, 3);
          gLayerText.append(" 62\r\n").append(col).append("\r\n");
        }
      }
    }
    gLayerTextValid = true;
  }
  return gLayerText;
}

// The groups of an entity before its own for the current layer, made anew when the layer's lines
// change: its kind and layer, and for the 3-D forms of a VERTEX and a POLYLINE header their flags.
enum class Head { Vertex, Vertex3D, Polyline, Polyline3D, Seqend, Line, Text, Solid, Face, Circle };
const std::string& entityHead(DxfFile& f, Head kind) {
  struct Made {
    std::string text;
    unsigned long long generation = 0;
  };
  static Made made[10];
  static constexpr std::string_view kBefore[10] = {
      "  0\r\nVERTEX\r\n  8\r\n",   "  0\r\nVERTEX\r\n  8\r\n", "  0\r\nPOLYLINE\r\n  8\r\n",
      "  0\r\nPOLYLINE\r\n  8\r\n", "  0\r\nSEQEND\r\n  8\r\n", "  0\r\nLINE\r\n  8\r\n",
      "  0\r\nTEXT\r\n  8\r\n",     "  0\r\nSOLID\r\n  8\r\n",  "  0\r\n3DFACE\r\n  8\r\n",
      "  0\r\nCIRCLE\r\n  8\r\n"};
  static constexpr std::string_view kAfter[10] = {"", " 70\r\n32\r\n", " 66\r\n1\r\n", " 66\r\n1\r\n 70\r\n8\r\n", "", "", "", "", "", ""};
  const std::string& layer = layerText(f);
  Made& m = made[int(kind)];
  if (m.generation != gLayerGeneration) {
    m.text.assign(kBefore[int(kind)]).append(layer).append(kAfter[int(kind)]);
    m.generation = gLayerGeneration;
  }
  return m.text;
}

const std::string& vertexHead(DxfFile& f, bool threeD) { return entityHead(f, threeD ? Head::Vertex3D : Head::Vertex); }

void entity(DxfFile& f, Head kind) {
  f.entityStart();
  f.raw(entityHead(f, kind));
}

// Codes x, x+10, x+20 with a point.
void point3(DxfFile& f, int c, double x, double y, double z) { f.groupReals3(c, x, y, z); }

void point2(DxfFile& f, int c, double x, double y) {
  f.groupReal(c, x);
  f.groupReal(c + 10, y);
  if (elevationGiven()) f.groupReal(c + 20, gPlotState.CurrentElevation);
}

void corners(DxfFile& f, const double (&x)[4], const double (&y)[4]) {
  for (int k = 0; k < 4; ++k) {
    if (threeD()) {
      double mx, my, mz;
      PlotToModel(x[k], y[k], gPlotState.CurrentElevation, mx, my, mz);
      point3(f, 10 + k, mx, my, mz);
    } else {
      point2(f, 10 + k, x[k], y[k]);
    }
  }
}

// Cache of the colour lookup: the layer rarely changes between entities.
std::string gCachedLayer;
int gCachedColour = -1;
bool gCacheValid = false;

}  // namespace

std::string OutputsLeft() {
  const std::vector<std::string>& done = gConverterRun.NumberedOutputs;
  const std::string name = gConverterAnswerSet.DxfFileName.str();
  if (done.empty()) {
    std::string t = "No DXF file was written.";
    if (rt::pathExists(name)) t += "  The older " + name + " is left as it was.";
    return t;
  }
  const std::string plot = std::to_string(gConverterRun.PlotNumber);
  if (done.size() == 1) return "The DXF file of plot " + plot + " was not written; that of plot 1 is " + done.front() + ".";
  return "The DXF file of plot " + plot + " was not written; those of plots 1 to " + std::to_string(done.size()) +
         " are " + done.front() + " to " + done.back() + ".";
}

DxfFile::~DxfFile() {
  // An output that was not closed is one the run broke off: neither it nor its script replaces
  // an older file. A write behind ends before its buffer goes.
  pending_.discard();
  if (file_) std::fclose(file_);
}

bool DxfFile::create(const std::string& path) {
  if (!pending_.open(path, rt::PendingFile::Writes::Direct)) return false;
  memory_ = null_ = writeFailed_ = false;
  closed_ = {};
  out_.clear();
  out_.reserve(kOutRoom);
  head_.clear();
  body_.clear();
  target_ = &out_;
  kept_ = inHeader_ = anyEntity_ = false;
  return true;
}

bool DxfFile::openNull() {
  std::FILE* fp = std::fopen(rt::mapDevice("NUL").c_str(), "wb");
  if (!fp) return false;
  file_ = fp;
  null_ = true;
  closed_ = {};
  return true;
}

void DxfFile::openMemory() { memory_ = true; }

bool DxfFile::openScript(const std::string& path) {
  script_.discard();
  return script_.open(path);
}

bool DxfFile::writeScript(std::string_view text) { return script_.write(text); }

bool DxfFile::close() {
  flushKept();
  bool ok = !writeFailed_;
  if (pending_.isOpen()) {
    flushBuffer();
    ok = commitWithScript();
  } else if (script_.isOpen()) {
    // The script of an output in memory or on the null device goes in place alone.
    closed_ = {};
    closed_.fileName = script_.path();
    if (!ok) script_.discard();
    closed_.file = ok ? script_.commit() : rt::Committed::Nothing;
    if (closed_.file == rt::Committed::Nothing) {
      closed_.failed = closed_.fileName;
      closed_.error = script_.error();
    }
    ok = closed_.file == rt::Committed::Durable;
  }
  if (file_) {
    flushBuffer();
    std::fclose(file_);
    file_ = nullptr;
  }
  memory_ = false;
  null_ = false;
  anyEntity_ = false;
  kept_ = inHeader_ = false;
  target_ = &out_;
  xdataClosedIn_ = nullptr;
  return ok;
}

bool DxfFile::commitWithScript() {
  Closed& c = closed_;
  c = {};
  c.fileName = pending_.path();
  c.scripted = script_.isOpen();
  if (c.scripted) c.scriptName = script_.path();
  auto nothing = [&](const rt::PendingFile& failed) {
    c.failed = &failed == &script_ ? c.scriptName : c.fileName;
    pending_.discard();
    script_.discard();
    c.error = failed.error();  // a write still behind is told once the discard waited for it
    c.file = c.script = rt::Committed::Nothing;
    return false;
  };
  // Both contents reach the disk under their temporary names first, so that a failure of
  // either leaves both older files as they were.
  if (writeFailed_ || !pending_.finishWrite()) return nothing(pending_);
  if (c.scripted && !script_.finishWrite()) return nothing(script_);
  if (!pending_.putInPlace()) return nothing(pending_);
  if (c.scripted && !script_.putInPlace()) {
    // The older script belongs to the older DXF file, which is gone: it does not stay beside
    // the new one.
    c.script = rt::Committed::Nothing;
    if (rt::pathExists(c.scriptName))
      c.olderScript = rt::removeFile(c.scriptName) == 0 ? Closed::OlderScript::Removed : Closed::OlderScript::Kept;
  }
  const rt::Committed placed = rt::syncFolderOf(pending_.path()) == 0 ? rt::Committed::Durable : rt::Committed::NotDurable;
  c.file = placed;
  if (c.scripted && c.script != rt::Committed::Nothing) c.script = placed;
  return c.file == rt::Committed::Durable && (!c.scripted || c.script == rt::Committed::Durable);
}

void DxfFile::flushBuffer(bool all) {
  if (out_.empty()) return;
  if (pending_.isOpen()) {
    if (all) {
      if (!pending_.write(out_.view())) writeFailed_ = true;
      out_.clear();
      return;
    }
    // The whole blocks are written behind, from this buffer, while the output goes on in the
    // other one with the rest; the write before, from the other one, is finished by then.
    const std::size_t n = out_.size() / DxfBuffer::kAlign * DxfBuffer::kAlign;
    if (!pending_.writeBehind(out_.view().data(), n)) writeFailed_ = true;
    spare_.clear();
    spare_.reserve(kOutRoom);
    spare_.append(out_.view().substr(n));
    std::swap(out_, spare_);
  } else if (file_) {
    std::fwrite(out_.view().data(), 1, out_.size(), file_);  // the null device
    out_.clear();
  }
}

void DxfBuffer::grow(std::size_t n) {
  std::size_t want = cap_ * 2;
  if (want < len_ + n + 4096) want = len_ + n + 4096;
  resize(want);
}

void DxfBuffer::resize(std::size_t cap) {
  const bool large = cap >= kLargePage;
  const std::size_t align = large ? kLargePage : kAlign;
  cap = (cap + align - 1) / align * align;
  const Free free{std::align_val_t(align)};
  std::unique_ptr<char[], Free> data(static_cast<char*>(::operator new[](cap, free.align)), free);
  // Only a hint: where the system has no large page to give, the memory is in small ones.
  if (large) ::madvise(data.get(), cap, MADV_HUGEPAGE);
  if (len_ > 0) std::memcpy(data.get(), data_.get(), len_);
  data_ = std::move(data);
  cap_ = cap;
}

void DxfFile::line(std::string_view s) {
  char* b = reserve(s.size() + kEol.size());
  if (!s.empty()) std::memcpy(b, s.data(), s.size());
  std::memcpy(b + s.size(), kEol.data(), kEol.size());
  commit();
}

void DxfFile::code(int c) {
  if (c >= 0 && c < 1000) {
    char b[5];
    codeLine(b, c);
    put(std::string_view(b, 5));
    return;
  }
  std::string s;
  intField(s, c, 4);
  line(s);
}

void DxfFile::group(int c, std::string_view text) {
  code(c);
  line(text);
}

void DxfFile::groupReal(int c, double v) {
  if (c < 0 || c >= 1000) {
    code(c);
    real(v);
    return;
  }
  realGroups(c, &v, 1);
}

void DxfFile::groupReals3(int c, double x, double y, double z) {
  const double v[3] = {x, y, z};
  realGroups(c, v, 3);
}

void DxfFile::headedRealGroups(std::string_view head, int c, const double* v, int n) {
  constexpr std::size_t kGroup = 22;  // code line (5) and value line (17)
  char* b = reserve(head.size() + kGroup * std::size_t(n));
  if (!head.empty()) std::memcpy(b, head.data(), head.size());
  b += head.size();
  // The fields of a point are made together in the lanes of VertexWriter, four at a time (the
  // last value repeated to fill them); a single value takes the scalar form.
  bool lanes = false, quick[2] = {false, false};
  std::uint64_t fields[4][2];
  for (int k = 0; k < n; ++k, b += kGroup) {
    const int lane = k % 4;
    if (lane == 0) {
      const int m = std::min(4, n - k);
      lanes = m > 1;
      if (lanes) {
        double values[4];
        for (int i = 0; i < 4; ++i) values[i] = v[std::min(k + i, n - 1)];
        gPairFields(values, (m + 1) / 2, quick, fields);
      }
    }
    codeLine(b, c + 10 * k);
    if (lanes && quick[lane / 2]) {
      std::memcpy(b + 5, fields[lane], 16);
    } else if (fixedField<5>(b + 5, v[k])) {
      b[20] = '\r';
    } else {
      if (!null_) {
        cancel(kGroup * std::size_t(n - k));  // a broken-off file keeps only whole groups
        tooWide(v[k]);
      }
      std::memset(b + 5, '*', 15);
      b[20] = '\r';
    }
    b[21] = '\n';
  }
  commit();
}

void DxfFile::real(double v) { writeReal<5>(*this, v); }
void DxfFile::direction(double v) { writeReal<10>(*this, v); }

void DxfFile::colour(int c) {
  std::string s = "  ";
  checkedInt(*this, s, c, 3);
  line(s);
}

void DxfFile::count(int c) {
  std::string s;
  checkedInt(*this, s, c, 6);
  line(s);
}

void DxfFile::shortInt(int v) {
  char b[16];
  auto res = std::to_chars(b, b + sizeof b, v);
  line(std::string_view(b, std::size_t(res.ptr - b)));
}

void DxfFile::entityStart() {
  flushKept();
  anyEntity_ = true;
}

void DxfFile::polylineHeaderStart() {
  flushKept();
  anyEntity_ = true;
  if (keepPolylines_) {
    head_.clear();
    body_.clear();
    target_ = &head_;
    inHeader_ = true;
  }
}

void DxfFile::polylineHeaderEnd() {
  if (inHeader_) {
    target_ = &body_;
    inHeader_ = false;
  }
}

void DxfFile::polylineEnd() {
  if (keepPolylines_ && target_ == &body_) {
    kept_ = true;
    target_ = &out_;
  }
}

void DxfFile::xdataStart() {
  if (kept_) target_ = &head_;
}

namespace {
constexpr std::string_view kXdataClose = "1002\r\n}\r\n";
}

bool DxfFile::reopenXdata() {
  if (xdataClosedIn_ != target_ || xdataClosedAt_ != writes_) return false;
  target_->drop(kXdataClose.size());
  return true;
}

void DxfFile::closeXdata() {
  // Appended without a flush, so that the closing group stays in the buffer until more output
  // follows.
  target_->append(kXdataClose);
  xdataClosedIn_ = target_;
  xdataClosedAt_ = writes_;
}

void DxfFile::xdataEnd() { target_ = &out_; }

void DxfFile::flushKept() {
  if (target_ != &out_ && !kept_) {
    // A polyline still open (the run ended inside it): what was written goes out as it is.
    target_ = &out_;
  }
  if (!head_.empty() || !body_.empty()) {
    put(head_.view());
    put(body_.view());
    head_.clear();
    body_.clear();
  }
  kept_ = false;
  inHeader_ = false;
  target_ = &out_;
}

void WriteEntitiesStart(DxfFile& f) {
  f.code(0);
  f.line("SECTION");
  f.code(2);
  f.line("ENTITIES");
}

void WriteDxfEnd(DxfFile& f) {
  f.flushKept();
  f.code(0);
  f.line("ENDSEC");
  f.code(0);
  f.line("EOF");
}

bool FieldLanesAtHand(FieldLanes lanes) {
  if (lanes == FieldLanes::Sse2) return true;
#if defined(DXF_AVX2_LANES)
  // Asked while the program's static objects are made: the C library's account comes before them.
  static const bool avx2 = CPU_FEATURE_ACTIVE(AVX2);
  static const bool avx512 = avx2 && CPU_FEATURE_ACTIVE(AVX512F) && CPU_FEATURE_ACTIVE(AVX512BW) &&
                             CPU_FEATURE_ACTIVE(AVX512VL) && CPU_FEATURE_ACTIVE(AVX512DQ);
  return lanes == FieldLanes::Avx2 ? avx2 : avx512;
#else
  return false;
#endif
}

void UseFieldLanes(FieldLanes lanes) {
  gPairFields = lanesFunction(lanes);
#if defined(DXF_AVX2_LANES)
  gStreamAvx512 = gPairFields == pairFieldsAvx512;
#endif
}

void ResetLayerColourCache() {
  gCacheValid = false;
  gLayerTextValid = false;
}

int LayerColour(std::string_view layer) {
  if (gCacheValid && gCachedLayer == layer) return gCachedColour;
  int colour = -1;
  for (int k = kPens; k >= 1; --k) {
    if (rt::textEq(gConverterAnswerSet.PenLayerName[k].view(), layer)) {
      colour = gConverterAnswerSet.PenColour[k];
      break;
    }
  }
  gCachedLayer.assign(layer);
  gCachedColour = colour;
  gCacheValid = true;
  return colour;
}

void WriteDxfLayer(DxfFile& f) { f.raw(layerText(f)); }

void WritePolylineHeader(DxfFile& f) {
  f.polylineHeaderStart();
  // The groups before the point, with the layer's, go out with the point in one piece.
  const double z = threeD() && !elevationGiven() ? gPlotState.Z1 + common::gProjectInfo.ZORIG : gPlotState.CurrentElevation;
  const double p[3] = {0.0, 0.0, z};
  f.headedRealGroups(entityHead(f, threeD() ? Head::Polyline3D : Head::Polyline), 10, p, threeD() || elevationGiven() ? 3 : 2);
  f.polylineHeaderEnd();
}

void WriteVertex(DxfFile& f, double x, double y) {
  // The groups before the point, with the layer's, go out with the point in one piece.
  if (threeD()) {
    double m[3];
    PlotToModel(x, y, gPlotState.CurrentElevation, m[0], m[1], m[2]);
    f.headedRealGroups(vertexHead(f, true), 10, m, 3);
    return;
  }
  if (elevationGiven()) {
    const double p[3] = {x, y, gPlotState.CurrentElevation};
    f.headedRealGroups(vertexHead(f, false), 10, p, 3);
    f.raw(" 70\r\n0\r\n");
  } else {
    const double p[2] = {x, y};
    f.headedRealGroups(vertexHead(f, false), 10, p, 2);
  }
}

VertexWriter::VertexWriter(DxfFile& f) : f_(f) {
  const PlotState& s = gPlotState;
  const bool elevation = elevationGiven();
  const bool solid = threeD();
  groups_ = solid || elevation ? 3 : 2;
  double z = s.CurrentElevation;
  if (solid) {
    if (s.FlatPlot) {
      z = 0.0;
    } else if (!s.PlanPlot) {
      map_ = Map::Section;
    } else if (common::gProjectInfo.ROTATION != 0.0f) {
      map_ = Map::General;
    } else {
      z = elevation ? s.CurrentElevation : s.Z1 + common::gProjectInfo.ZORIG;
    }
  }
  if (groups_ == 3 && map_ == Map::Plain) {
    zQuick_ = fixedWords<5>(z, zText_[0], zText_[1]);
    zText_[1] |= kFieldEnd;
  }
  if (!solid && elevation) tail_ = " 70\r\n0\r\n";
  static_assert(sizeof tailWord_ == 8);
  if (!tail_.empty()) std::memcpy(&tailWord_, tail_.data(), 8);
  head_ = vertexHead(f, solid);
  head_ += " 10\r\n";
  std::memcpy(headCopy_, head_.data(), std::min(head_.size(), sizeof headCopy_));
  size_ = head_.size() - 5 + 22 * std::size_t(groups_) + tail_.size();
}

void VertexWriter::put(const double* x, const double* y, int n) {
  // Each step is taken for every vertex of the batch before the next: the steps of one vertex
  // wait on each other, those of different vertices do not.
  for (; n > kBatch; n -= kBatch, x += kBatch, y += kBatch) put(x, y, kBatch);
  if (n <= 0) return;
  const PlotState& s = gPlotState;
  // The model point's coordinates; a batch of odd length repeats its last vertex, so that the
  // fields are made in whole pairs.
  const double* v[3] = {x, y, nullptr};
  if (map_ != Map::Plain) {
    for (int k = 0; k < n; ++k) {
      if (map_ == Map::Section) {
        model_[0][k] = s.X1 + s.SectionCos * (x[k] - s.X1);
        model_[1][k] = s.Y1 + s.SectionSin * (x[k] - s.X1);
        model_[2][k] = y[k];
      } else {
        PlotToModel(x[k], y[k], s.CurrentElevation, model_[0][k], model_[1][k], model_[2][k]);
      }
    }
    v[0] = model_[0];
    v[1] = model_[1];
    v[2] = model_[2];
  }
  const int pairs = (n + 1) / 2;
  const int varying = v[2] ? 3 : 2;
  for (int c = 0; c < varying; ++c) {
    const double* values = v[c];
    if (n % 2 != 0) {
      // The pair of the last vertex is made from a copy.
      if (values != model_[c]) std::copy(values, values + n, model_[c]);
      model_[c][n] = values[n - 1];
      values = model_[c];
    }
    gPairFields(values, pairs, quick_[c], fields_[c]);
  }
  // Room for the whole batch, taken back where it is not filled. Each group's field (with its
  // carriage return), its line feed and the next code line go out as a block and a word; what
  // the last group writes past the vertex (the rest of a next code line) falls in the room beyond
  // it, where the tail or the next vertex takes its place.
  std::size_t room = size_ * std::size_t(n) + 16;
  const bool staged = f_.toDisk() && room <= kStage;
  char* b = staged ? stage_ : f_.reserve(room);
  char* start = b;
  constexpr std::uint64_t kNext20 = 0x0A0D3032200AULL, kNext30 = 0x0A0D3033200AULL;  // "\n 20\r\n", "\n 30\r\n"
  const auto word = [](char* at, std::uint64_t w) { std::memcpy(at, &w, 8); };
  const auto field = [](char* at, const std::uint64_t* t) { std::memcpy(at, t, 16); };
  // The form's constants held where the stores into the output cannot reach them, so that they
  // stay in registers.
  const std::size_t headSize = head_.size();
  const bool headFits = headSize <= sizeof headCopy_;
  alignas(16) char head[sizeof headCopy_];
  std::memcpy(head, headCopy_, sizeof head);
  const bool three = groups_ == 3, varyingZ = varying == 3, tail = !tail_.empty();
  const bool zQuick = !three || varyingZ || zQuick_;
  const std::uint64_t z0 = zText_[0], z1 = zText_[1], tailWord = tailWord_;
  for (int k = 0; k < n; ++k) {
    const bool quick = quick_[0][k / 2] & quick_[1][k / 2] & (varyingZ ? quick_[2][k / 2] : zQuick);
    // A value the quick form cannot give goes the general way, which writes it exactly or
    // reports it.
    if (!quick) {
      if (staged) {
        emit(start, b);
        WriteVertex(f_, x[k], y[k]);
        b = start;
        continue;
      }
      f_.cancel(room - std::size_t(b - start));
      WriteVertex(f_, x[k], y[k]);
      room = size_ * std::size_t(n - k - 1) + 16;
      b = start = f_.reserve(room);
      continue;
    }
    // A head that fits the fixed copy is copied whole, the groups taking the place of what it
    // copies past its end (a vertex is longer than that copy).
    if (headFits) std::memcpy(b, head, sizeof head);
    else std::memcpy(b, head_.data(), headSize);
    b += headSize;
    field(b, fields_[0][k]);
    word(b + 16, kNext20);
    field(b + 22, fields_[1][k]);
    word(b + 38, kNext30);
    b += 44;
    if (three) {
      if (varyingZ) {
        field(b, fields_[2][k]);
      } else {
        word(b, z0);
        word(b + 8, z1);
      }
      word(b + 16, kNext30);
      b += 22;
    }
    b -= 5;  // the code line past the last group belongs to what follows
    if (tail) {
      word(b, tailWord);
      b += 8;
    }
  }
  if (staged) {
    emit(start, b);
    return;
  }
  f_.cancel(room - std::size_t(b - start));
  f_.commit();
}

void VertexWriter::emit(const char* start, const char* end) {
  const std::size_t n = std::size_t(end - start);
  if (n == 0) return;
  streamCopy(f_.reserve(n), start, n);
  f_.commit();
}

void WriteSeqend(DxfFile& f) {
  f.raw(entityHead(f, Head::Seqend));
  f.polylineEnd();
}

void WriteDxfLine(DxfFile& f, double x1, double y1, double x2, double y2) {
  entity(f, Head::Line);
  if (threeD()) {
    double ax, ay, az, bx, by, bz;
    PlotToModel(x1, y1, gPlotState.CurrentElevation, ax, ay, az);
    PlotToModel(x2, y2, gPlotState.CurrentElevation, bx, by, bz);
    point3(f, 10, ax, ay, az);
    point3(f, 11, bx, by, bz);
  } else {
    f.groupReal(10, x1);
    f.groupReal(20, y1);
    f.groupReal(11, x2);
    f.groupReal(21, y2);
  }
}

void WriteDxfText(DxfFile& f, double x, double y, double rotation, std::string_view text) {
  const PlotState& s = gPlotState;
  entity(f, Head::Text);
  if (!threeD()) {
    point2(f, 10, x, y);
  } else {
    double mx, my, mz;
    PlotToModel(x, y, s.CurrentElevation, mx, my, mz);
    if (s.PlanPlot) {
      point3(f, 10, mx, my, mz);
    } else {
      // The point in the object coordinates of the section's extrusion direction.
      double a = s.SectionAzimuth * std::numbers::pi / 180.0;
      double sn = std::sin(a), cs = std::cos(a);
      f.groupReal(10, sn * mx + cs * my);
      f.groupReal(20, mz);
      f.groupReal(30, cs * mx - sn * my);
    }
  }
  f.groupReal(40, s.TextHeight);
  f.groupReal(50, s.PlanPlot ? rotation - common::gProjectInfo.ROTATION : rotation);
  f.groupReal(41, gConverterRun.TextWidthFactor);
  f.group(7, s.TextStyle.trimmed());
  std::string scratch;
  f.group(1, DxfTextValue(text, scratch));
  if (!s.PlanPlot) {
    f.code(210);
    f.direction(s.SectionNormal[0]);
    f.code(220);
    f.direction(s.SectionNormal[1]);
    f.code(230);
    f.direction(s.SectionNormal[2]);
  }
}

void WriteSolid(DxfFile& f, const double (&x)[4], const double (&y)[4]) {
  entity(f, Head::Solid);
  corners(f, x, y);
}

void Write3DFace(DxfFile& f, const double (&x)[4], const double (&y)[4]) {
  entity(f, Head::Face);
  corners(f, x, y);
}

void WriteCircle(DxfFile& f, double x, double y, double radius) {
  entity(f, Head::Circle);
  if (threeD()) {
    double mx, my, mz;
    PlotToModel(x, y, gPlotState.CurrentElevation, mx, my, mz);
    point3(f, 10, mx, my, mz);
  } else {
    point2(f, 10, x, y);
  }
  f.groupReal(40, radius);
}

bool WriteXdata(DxfFile& f, std::string_view text) {
  // XDATA belongs to an entity: before the file's first entity it has nowhere to go.
  if (!f.anyEntity()) return false;
  std::string scratch;
  const std::string_view value = DxfTextValue(text, scratch);
  f.xdataStart();
  if (!f.reopenXdata()) {
    f.group(1001, "_XDATA");
    f.group(1002, "{");
  }
  f.group(1000, value);
  f.closeXdata();
  f.xdataEnd();
  return true;
}

namespace {
bool isDxfControl(char ch) {
  const unsigned char c = static_cast<unsigned char>(ch);
  return c < 32 || c == 127;
}
}  // namespace

bool HoldsDxfControl(std::string_view text) { return std::any_of(text.begin(), text.end(), isDxfControl); }

std::string_view DxfTextValue(std::string_view text, std::string& scratch) {
  const std::size_t first = std::size_t(std::find_if(text.begin(), text.end(), isDxfControl) - text.begin());
  if (first == text.size()) return text;
  scratch.assign(text.substr(0, first));
  for (std::size_t i = first; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 32) {
      scratch += '^';
      scratch += char(c + 64);
    } else {
      scratch += c == 127 ? ' ' : char(c);
    }
  }
  return rt::trimRight(scratch);
}

}  // namespace dxfconvert
