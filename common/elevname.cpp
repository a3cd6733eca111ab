#include "common/elevname.h"

#include <cmath>
#include <string>

#include "common/numtext.h"
#include "runtime/fmt.h"
#include "runtime/freefmt.h"
#include "runtime/iostat.h"

namespace common {

int ElevFromName(rt::Text<16>& name, float& elevation) {
  elevation = 0;
  if (name.blank()) return 0;
  std::string eight(name.data(), 8);
  if (eight.find('.') == std::string::npos) {
    const std::size_t n = rt::lenTrim(eight);
    if (n < 8) eight[n] = '.';
    name = eight;
  }
  double v = 0;
  if (rt::readFreeText(eight, {v}) != rt::kOk) return 1;
  elevation = float(v);
  return 0;
}

bool NameElevation(const rt::Text<16>& name, float& elevation) {
  // An ordinary number is read by the quick reader (the same value); only other texts (blanks
  // inside, which the format ignores) take the formatted read.
  if (TextToReal(name.view(), elevation)) return std::isfinite(elevation);
  return rt::formatReadText(name.view(), "(F16.0)", {elevation}) == rt::kOk && std::isfinite(elevation);
}

bool BenchElevation(const rt::Text<16>& name, float& elevation) {
  float v = 0;
  if (!TextToReal(name.view(), v) || !std::isfinite(v)) return false;
  elevation = v;
  return true;
}

}  // namespace common
