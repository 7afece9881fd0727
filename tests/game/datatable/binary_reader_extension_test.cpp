/*
 * Feeds hand-packed bytes to the list and value readers and checks both the decoded result and how
 * far the reader has moved. Each test builds a byte string, puts a BinaryReader over it and calls
 * the static readers, which share only that reader's position, so consecutive reads must follow
 * the order of the writes. Malformed data is expected to surface as FrameworkException, while an
 * absent list is an empty optional.
 */
#include <gtest/gtest.h>

#include "framework/core/exception.h"
#include "game/datatable/binary_reader_extension.h"
#include "tests/game/datatable/test_rows.h"

namespace Brackenly {
namespace {

using X = BinaryReaderExtension;
using framework::BinaryReader;
using framework::FrameworkException;
using testing::Bytes;

// A zero count gives an empty optional for int lists and lists of int lists, but an empty vector
// for strings and 64-bit ints, so callers of the first two must test the result before using it.
TEST(BinaryReaderExtension, OnlyInt32ListsTurnCountZeroIntoAbsent) {
  std::string zero = Bytes({0});
  {
    BinaryReader r(zero);
    EXPECT_FALSE(X::ReadInt32Array(r));
  }
  {
    BinaryReader r(zero);
    EXPECT_FALSE(X::ReadInt32TwoArray(r));
  }
  {
    BinaryReader r(zero);
    auto strings = X::ReadStringArray(r);
    EXPECT_TRUE(strings.empty());
  }
  {
    BinaryReader r(zero);
    EXPECT_TRUE(X::ReadInt64Array(r).empty());
  }
  // A negative count is absent for int lists and an error elsewhere.
  std::string negative = Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x0F});
  // Four bytes of FF give 28 one bits and 0F gives four more, so the seven-bit count decodes to
  // -1.
  BinaryReader a(negative);
  EXPECT_FALSE(X::ReadInt32Array(a));
  EXPECT_TRUE(a.AtEnd());
  BinaryReader b(negative);
  EXPECT_THROW(X::ReadByteArray(b), FrameworkException);
}

TEST(BinaryReaderExtension, ListsOfEachWidth) {
  // Count 2, then fixed two-byte elements, low byte first: 34 12 is 0x1234 and FF FF is -1.
  std::string bytes = Bytes({2, 0x34, 0x12, 0xFF, 0xFF});
  BinaryReader r16(bytes);
  EXPECT_EQ(X::ReadInt16Array(r16), (std::vector<std::int16_t>{0x1234, -1}));

  // These elements are seven-bit encoded: 80 01 is 0 + 1 * 128 = 128, and the five bytes after it
  // fill all 32 bits.
  std::string sevenBit = Bytes({2, 0x80, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F});
  BinaryReader ru(sevenBit);
  EXPECT_EQ(X::ReadUInt32Array(ru), (std::vector<std::uint32_t>{128, 0xFFFFFFFFu}));

  // Outer count 3, then each inner list with its own count: 2 gives {1, 2}, 0 gives an absent list
  // that still keeps its place, 1 gives {3}.
  std::string two = Bytes({3, 2, 1, 2, 0, 1, 3});
  BinaryReader rt(two);
  auto lists = X::ReadInt32TwoArray(rt);
  ASSERT_TRUE(lists);
  ASSERT_EQ(lists->size(), 3u);
  EXPECT_EQ((*lists)[0], (std::vector<std::int32_t>{1, 2}));
  EXPECT_FALSE((*lists)[1]);
  EXPECT_EQ((*lists)[2], (std::vector<std::int32_t>{3}));

  // The count is in characters, not bytes: 'a' takes one byte and E6 96 87 is the three-byte UTF-8
  // form of U+6587.
  std::string chars = Bytes({2, 'a', 0xE6, 0x96, 0x87});
  BinaryReader rc(chars);
  EXPECT_EQ(X::ReadCharArray(rc), (std::vector<char32_t>{U'a', U'\u6587'}));

  // E6 announces a three-byte sequence, but 0x41 is no continuation byte.
  std::string badChar = Bytes({1, 0xE6, 0x41, 0x41});
  BinaryReader rb(badChar);
  EXPECT_THROW(X::ReadCharArray(rb), FrameworkException);
}

TEST(BinaryReaderExtension, CompoundValues) {
  framework::BinaryWriter w;
  for (float f : {1.0f, 2.0f, 3.0f, 4.0f}) w.WriteSingle(f);
  for (int b : {10, 20, 30, 40}) w.WriteByte(static_cast<std::uint8_t>(b));
  BinaryReader r(w.Buffer());
  EXPECT_EQ(X::ReadRect(r), (Rect{1, 2, 3, 4}));
  EXPECT_EQ(X::ReadColor32(r), (Color32{10, 20, 30, 40}));
  EXPECT_TRUE(r.AtEnd());
  BinaryReader again(w.Buffer());
  EXPECT_EQ(X::ReadVector3(again), (Vector3{1, 2, 3}));
}

TEST(BinaryReaderExtension, DecimalAndDateTime) {
  framework::BinaryWriter w;
  // A decimal is four ints: low, middle and high parts of the number, then flags with the scale in
  // bits 16 to 23 and the sign in the top bit. 1250 at scale 2 prints as -12.50, trailing zero
  // included.
  w.WriteInt32(1250);
  w.WriteInt32(0);
  w.WriteInt32(0);
  w.WriteInt32(static_cast<std::int32_t>(0x80020000u));  // scale 2, negative
  w.WriteInt64(DateTime::MaxTicks);
  BinaryReader r(w.Buffer());
  EXPECT_EQ(X::ReadDecimal(r).ToString(), "-12.50");
  EXPECT_EQ(X::ReadDateTime(r).ToString(), "9999-12-31 23:59:59.9999999");

  framework::BinaryWriter bad;
  for (int i = 0; i < 3; ++i) bad.WriteInt32(0);
  bad.WriteInt32(29 << 16);  // scale above 28
  bad.WriteInt64(-1);
  BinaryReader rb(bad.Buffer());
  EXPECT_THROW(X::ReadDecimal(rb), FrameworkException);
  // This needs the refused decimal to have moved the reader on: from the start, the next eight
  // bytes would be zero, a valid tick count.
  EXPECT_THROW(X::ReadDateTime(rb), FrameworkException);
}

TEST(BinaryReaderExtension, HugeCountsFailWithoutAllocating) {
  // The count decodes to 28 + 3 one bits, which is 2147483647, with just three bytes behind it.
  std::string bytes = Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x07, 1, 2, 3});
  // The unary plus turns each lambda into a plain function pointer, which gives the braced list a
  // single element type.
  for (auto read : {+[](BinaryReader& r) { X::ReadSingleArray(r); }, +[](BinaryReader& r) { X::ReadStringArray(r); },
                    +[](BinaryReader& r) { X::ReadInt32Array(r); }, +[](BinaryReader& r) { X::ReadDecimalArray(r); }}) {
    BinaryReader r(bytes);
    EXPECT_THROW(read(r), FrameworkException);
  }
}

TEST(BinaryReaderExtension, SevenBitErrorMessageIsExact) {
  // The count is 1, and its element still has the continuation bit set in the fifth byte, where a
  // 32-bit value must end.
  std::string bytes = Bytes({1, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00});
  BinaryReader r(bytes);
  try {
    X::ReadInt32Array(r);
    FAIL();
  } catch (const FrameworkException& e) {
    EXPECT_STREQ(e.what(), "7 bit encoded int is invalid.");
  }
}

}  // namespace
}  // namespace Brackenly
