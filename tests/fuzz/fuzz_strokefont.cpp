// The stroke font "CHARSET.ASC": loaded, then every character drawn into a cell.
#include "fuzzing.h"
#include "runtime/lines.h"
#include "common/strokefont.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::begin();
  static common::CharSet font;
  font = common::CharSet{};
  rt::StringLines lines(std::string(reinterpret_cast<const char*>(data), size));
  common::LoadCharSetFrom(lines, font);
  double sum = 0;
  for (int c = 0; c < 256; ++c) {
    common::CharStrokes(font, 0, 0, 6, 0, static_cast<unsigned char>(c),
                        [&](float xa, float ya, float xb, float yb) { sum += xa + ya + xb + yb; });
  }
  fuzzing::end();
  return sum == -1.0;  // keeps the strokes from being optimised away
}
