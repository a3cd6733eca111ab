// A small reader of the PNG pictures that playback shots save (8-bit RGB or RGBA, not
// interlaced), so that tests can look at pixels.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "testfiles.h"

namespace vt_test {

// Holds pixels that readPng decoded; ok() is true only when the width is nonzero and rgb has
// exactly width*height*3 bytes, so the empty Picture returned on failure is not ok.
struct Picture {
  unsigned width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // 3 bytes per pixel, rows top to bottom
  bool ok() const { return width > 0 && rgb.size() == std::size_t(width) * height * 3; }
  // Packs the pixel's three bytes as 0xRRGGBB, red highest: bytes 0x12, 0x34, 0x56 give 0x123456;
  // x must be below width and y below height.
  std::uint32_t at(unsigned x, unsigned y) const {
    const std::uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
    return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
  }
  // Pixels of one colour (0xRRGGBB).
  int count(std::uint32_t colour) const {
    int n = 0;
    for (unsigned y = 0; y < height; ++y)
      for (unsigned x = 0; x < width; ++x) n += at(x, y) == colour;
    return n;
  }
};

inline Picture readPng(const std::filesystem::path& path) {
  const std::string f = readFile(path);
  Picture pic;
  // Only bytes 1..3 of the signature are compared with "PNG".
  if (f.size() < 8 || f.compare(1, 3, "PNG") != 0) return pic;
  auto be32 = [&f](std::size_t o) {
    return std::uint32_t(std::uint8_t(f[o])) << 24 | std::uint32_t(std::uint8_t(f[o + 1])) << 16 |
           std::uint32_t(std::uint8_t(f[o + 2])) << 8 | std::uint8_t(f[o + 3]);
  };
  std::string idat;
  unsigned channels = 0;
  // Each chunk is a 4-byte length, a 4-byte type, its data and a 4-byte CRC, hence the step of 12
  // + len; CRCs are not checked.
  for (std::size_t o = 8; o + 8 <= f.size();) {
    const std::uint32_t len = be32(o);
    const std::string type = f.substr(o + 4, 4);
    if (type == "IHDR") {
      pic.width = be32(o + 8);
      pic.height = be32(o + 12);
      const int depth = std::uint8_t(f[o + 16]), colour = std::uint8_t(f[o + 17]), interlace = std::uint8_t(f[o + 20]);
      // Only 8-bit truecolour (colour type 2) or truecolour with alpha (6), not interlaced, is
      // accepted; anything else yields an empty Picture.
      if (depth != 8 || interlace != 0 || (colour != 2 && colour != 6)) return Picture{};
      channels = colour == 2 ? 3 : 4;
    } else if (type == "IDAT") {
      // IDAT chunks are joined because one zlib stream may span several of them.
      idat += f.substr(o + 8, len);
    }
    o += 12 + len;
  }
  const std::size_t stride = std::size_t(pic.width) * channels;
  // Each decompressed row starts with a filter-type byte, so a row is stride + 1 bytes: width 4 in
  // RGBA gives 16 + 1 = 17.
  std::vector<std::uint8_t> raw((stride + 1) * pic.height);
  uLongf rawLen = uLongf(raw.size());
  if (channels == 0 ||
      uncompress(raw.data(), &rawLen, reinterpret_cast<const Bytef*>(idat.data()), uLong(idat.size())) != Z_OK ||
      rawLen != raw.size())
    return Picture{};
  // Undo the row filters.
  std::vector<std::uint8_t> img(stride * pic.height), prev(stride, 0);
  for (unsigned y = 0; y < pic.height; ++y) {
    const std::uint8_t filter = raw[y * (stride + 1)];
    const std::uint8_t* in = &raw[y * (stride + 1) + 1];
    std::uint8_t* out = &img[y * stride];
    for (std::size_t i = 0; i < stride; ++i) {
      // a is the same channel one pixel left, b the byte above, c above-left; outside the image
      // they are 0, and prev starts zeroed for the first row.
      const int a = i >= channels ? out[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      int v = in[i];
      if (filter == 1) v += a;
      else if (filter == 2) v += b;
      else if (filter == 3) v += (a + b) / 2;
      else if (filter == 4) {
        // The Paeth predictor picks whichever of a, b, c is nearest to a + b - c, ties going to a,
        // then b: a=10, b=20, c=15 gives p=15 and picks c.
        const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      // Casting to uint8 keeps the sum modulo 256, as the filters require.
      out[i] = std::uint8_t(v);
    }
    std::copy(out, out + stride, prev.begin());
  }
  pic.rgb.resize(std::size_t(pic.width) * pic.height * 3);
  // The first three channels of each pixel are copied, dropping alpha.
  for (std::size_t p = 0; p < std::size_t(pic.width) * pic.height; ++p)
    for (int k = 0; k < 3; ++k) pic.rgb[p * 3 + std::size_t(k)] = img[p * channels + std::size_t(k)];
  return pic;
}

}  // namespace vt_test
