// Fixed texts and record fields.
#include <gtest/gtest.h>

#include "runtime/codec.h"
#include "runtime/text.h"

namespace {

TEST(Text, PadsCutsAndComparesWithoutTrailingBlanks) {
  rt::Text<6> t = "AB";
  EXPECT_EQ(t.view(), "AB    ");
  EXPECT_EQ(t.len(), 2u);
  t = "ABCDEFGH";
  EXPECT_EQ(t.view(), "ABCDEF");
  EXPECT_TRUE(rt::Text<4>("X") == rt::Text<9>("X   "));
  EXPECT_FALSE(rt::Text<4>(" X") == rt::Text<4>("X"));  // leading blanks count
  EXPECT_TRUE(rt::Text<3>().blank());
}

TEST(Text, HoldsAnyByte) {
  // The deleted-record name: 00 00 00 4F repeated.
  const char raw[16] = {0, 0, 0, 'O', 0, 0, 0, 'O', 0, 0, 0, 'O', 0, 0, 0, 'O'};
  // The view's explicit length keeps the embedded zero bytes; built from a bare char pointer it
  // would stop at the first zero.
  rt::Text<16> t(std::string_view(raw, 16));
  EXPECT_EQ(t.len(), 16u);
  EXPECT_EQ(t[0], '\0');
  EXPECT_EQ(t[15], 'O');
  // Zero bytes are not blanks, so this text is not equal to a blank one.
  EXPECT_FALSE(t == rt::Text<16>());
  rt::Text<16> u(std::string_view(raw, 16));
  EXPECT_TRUE(t == u);
}

TEST(Codec, LittleEndianFieldsAtUnalignedOffsets) {
  rt::Bytes r(32, 0);
  // Offset 1 puts the field off alignment, and -2 is stored low byte first as FE FF FF FF, so r[1]
  // holds the lowest byte and r[4] the highest.
  rt::putI4(r, 1, -2);
  // The fields lie back to back: 5 + 8 = 13, 13 + 4 = 17, 17 + 2 = 19.
  rt::putR8(r, 5, 1234.5);
  rt::putR4(r, 13, -0.25f);
  rt::putI2(r, 17, -300);
  rt::putText(r, 19, 6, "AB");
  EXPECT_EQ(r[1], 0xFE);
  EXPECT_EQ(r[4], 0xFF);
  EXPECT_EQ(rt::getI4(r, 1), -2);
  EXPECT_DOUBLE_EQ(rt::getR8(r, 5), 1234.5);
  EXPECT_FLOAT_EQ(rt::getR4(r, 13), -0.25f);
  EXPECT_EQ(rt::getI2(r, 17), -300);
  EXPECT_EQ(rt::getText(r, 19, 6), "AB    ");
  // 1.0 as an 8-byte real: 00 .. F0 3F.
  rt::putR8(r, 24, 1.0);
  // Bytes 30 and 31 are the last two of the field at 24, so they hold the value's high bytes.
  EXPECT_EQ(r[30], 0xF0);
  EXPECT_EQ(r[31], 0x3F);
}

}  // namespace
