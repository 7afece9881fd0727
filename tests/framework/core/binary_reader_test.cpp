/*
 * Decodes hand-written byte sequences and reads back what the writer produced, covering
 * variable-length integers, strings with a length prefix and fixed-size numbers. The reader moves
 * a position forward with each read, so values must be read in the order they were written.
 * Malformed or truncated input ends in a FrameworkException.
 */
#include "framework/core/binary_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace framework {
namespace {

// Takes ints because a value such as 0x80 in a braced list of char would be a narrowing error
// where char is signed. Zero bytes are kept.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

TEST(BinaryReader, SevenBitIntegers) {
  // Each byte carries seven bits, lowest group first, and its top bit says that more follow. For
  // 0x80 0x01 the first group is 0 and the second is 1 shifted by 7, giving 128.
  struct Case {
    std::string bytes;
    std::int32_t value;
  } cases[] = {
      {Bytes({0x00}), 0},
      {Bytes({0x7F}), 127},
      {Bytes({0x80, 0x01}), 128},
      {Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x0F}), -1},
      {Bytes({0x80, 0x80, 0x80, 0x80, 0x08}), INT32_MIN},
      // high bits of the fifth group are shifted out and lost
      {Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), -1},
  };
  for (const auto& c : cases) {
    BinaryReader reader(c.bytes);
    EXPECT_EQ(reader.Read7BitEncodedInt(), c.value);
    EXPECT_TRUE(reader.AtEnd());
  }
}

TEST(BinaryReader, SevenBitIntegerTooLongFailsAfterFifthByte) {
  std::string bytes = Bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x00});
  BinaryReader reader(bytes);
  try {
    reader.Read7BitEncodedInt();
    FAIL() << "expected an error";
  } catch (const FrameworkException& e) {
    EXPECT_STREQ(e.what(), "7 bit encoded int is invalid.");
  }
  // The fifth byte still asks for more, so reading stops there and the sixth is left unread.
  EXPECT_EQ(reader.Position(), 5u);
}

TEST(BinaryReader, WriterRoundTrip) {
  BinaryWriter writer;
  std::vector<std::int32_t> ints = {0, 1, -1, 127, 128, 300, INT32_MAX, INT32_MIN};
  for (auto v : ints) writer.Write7BitEncodedInt(v);
  writer.Write7BitEncodedInt64(-5);
  // The explicit length keeps the embedded zero, at which a plain literal would end.
  writer.WriteString(std::string("a\0b", 3));
  writer.WriteSingle(1.5f);
  writer.WriteDouble(-2.25);
  writer.WriteInt16(-2);
  BinaryReader reader(writer.Buffer());
  for (auto v : ints) EXPECT_EQ(reader.Read7BitEncodedInt(), v);
  EXPECT_EQ(reader.Read7BitEncodedInt64(), -5);
  EXPECT_EQ(reader.ReadString(), std::string("a\0b", 3));
  EXPECT_EQ(reader.ReadSingle(), 1.5f);
  EXPECT_EQ(reader.ReadDouble(), -2.25);
  EXPECT_EQ(reader.ReadInt16(), -2);
  EXPECT_TRUE(reader.AtEnd());
}

TEST(BinaryReader, ReadsPastTheEndThrow) {
  // The prefix promises 5 bytes but only 2 follow.
  std::string shortString = Bytes({0x05, 'a', 'b'});
  BinaryReader reader(shortString);
  EXPECT_THROW(reader.ReadString(), FrameworkException);
  BinaryReader empty(std::string_view{});
  EXPECT_THROW(empty.ReadByte(), FrameworkException);
  EXPECT_THROW(empty.ReadSingle(), FrameworkException);
  // These bytes decode to -1, which is refused as a string length.
  std::string negative = Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x0F});
  BinaryReader negativeLength(negative);
  EXPECT_THROW(negativeLength.ReadString(), FrameworkException);
}

}  // namespace
}  // namespace framework
