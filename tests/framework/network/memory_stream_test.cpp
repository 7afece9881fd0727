/*
 * Checks that MemoryStream reads and writes at one shared position, grows when written past its
 * end, and keeps the position within its length.
 */
#include "framework/network/memory_stream.h"

#include <gtest/gtest.h>

#include "framework/core/exception.h"

namespace framework {
namespace {

TEST(MemoryStreamTest, WritesOverwriteAndGrowAtThePosition) {
  MemoryStream stream;
  stream.Write("abcdef");
  stream.SetPosition(2);
  // Five bytes from position 2 replace "cdef" and add one more, so the length goes from 6 to 7.
  stream.Write("XYZWV");
  EXPECT_EQ(stream.View(), "abXYZWV");
  EXPECT_EQ(stream.Position(), 7U);
  stream.SetPosition(1);
  char buffer[3];
  EXPECT_EQ(stream.Read(buffer, 3), 3U);
  EXPECT_EQ(std::string(buffer, 3), "bXY");
  EXPECT_EQ(stream.ReadBytes(100), "ZWV");  // short read at the end
  EXPECT_EQ(stream.Read(buffer, 1), 0U);
}

TEST(MemoryStreamTest, PositionPastTheEndIsRefusedAndLengthClampsIt) {
  MemoryStream stream;
  stream.Write("abc");
  EXPECT_THROW(stream.SetPosition(4), FrameworkException);
  // The refused move left the position at 3, which is now past the end and gets pulled back to 1.
  stream.SetLength(1);
  EXPECT_EQ(stream.Position(), 1U);
  EXPECT_EQ(stream.View(), "a");
  stream.Clear();
  EXPECT_EQ(stream.Length(), 0U);
  EXPECT_EQ(stream.Position(), 0U);
}

}  // namespace
}  // namespace framework
