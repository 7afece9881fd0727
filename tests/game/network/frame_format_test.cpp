// The frame header bytes, the header records' bounds and the stream splitter.
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/network/memory_stream.h"
#include "framework/pool/reference_pool.h"
#include "game/network/frame_format.h"
#include "game/network/frame_reader.h"
#include "game/network/packet_header.h"
#include "game/network/packets.h"

namespace Brackenly::Network {
namespace {

// Pins down the ten-byte frame header, the packet headers that encode it into a buffer, the pooled
// packets and the reader that cuts a byte stream back into frames. The reader tests build their
// input with WriteFrameHeader, so the tests on literal header bytes are what ties them to the wire
// layout. A FrameReader is fed chunks of any size and then drained with Next; an empty result
// means either that a frame is incomplete or that the stream is broken, and Failed tells the two
// apart.
std::string Hex(const std::array<std::uint8_t, kFrameHeaderLength>& bytes) {
  std::string out;
  for (std::uint8_t b : bytes) {
    static const char* digits = "0123456789abcdef";
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// PacketLength counts the body alone: Frame(1, "hello") announces 5 and is 10 + 5 = 15 bytes long.
std::string Frame(std::int16_t id, const std::string& body) {
  FrameHeader header;
  header.PacketLength = static_cast<std::int32_t>(body.size());
  header.Id = id;
  std::array<std::uint8_t, kFrameHeaderLength> bytes{};
  WriteFrameHeader(header, bytes);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()) + body;
}

TEST(FrameFormatTest, HeaderBytesAreBigEndianAndReadBack) {
  // Scripts give a 32-bit id but the frame carries 16 bits, so readId is what survives the cut:
  // 65536 + 5 comes back as 5.
  struct Case {
    std::int32_t id;  // as the scripts give it
    std::int32_t length;
    const char* hex;
    std::int16_t readId;
  };
  const std::vector<Case> cases = {
      {258, 3, "00000003000000000102", 258},
      {7, 0, "00000000000000000007", 7},
      {1, 4 * 1024 * 1024, "00400000000000000001", 1},
      {32767, 1, "00000001000000007fff", 32767},
      {32768, 1, "00000001000000008000", -32768},  // above 32767: the low 16 bits read back negative
      {65536 + 5, 2, "00000002000000000005", 5},
      {-1, 1, "0000000100000000ffff", -1},
  };
  for (const Case& c : cases) {
    FrameHeader header;
    header.PacketLength = c.length;
    header.Id = WireMessageId(c.id);
    std::array<std::uint8_t, kFrameHeaderLength> bytes{};
    WriteFrameHeader(header, bytes);
    std::string expected = c.hex;
    std::erase(expected, ' ');
    EXPECT_EQ(Hex(bytes), expected) << "id " << c.id;
    const FrameHeader back = ReadFrameHeader(bytes);
    EXPECT_EQ(back.Id, c.readId) << "id " << c.id;
    EXPECT_EQ(back.PacketLength, c.length);
    // No length in the table is negative, so the id alone decides here; an empty body, as with id
    // 7, is valid.
    EXPECT_EQ(back.IsValid(), c.readId > 0);
  }
}

TEST(FrameFormatTest, CompressionAndEncryptionFieldsRoundTrip) {
  // Four bytes of length, then two each for compression, encryption and id, highest byte first.
  // The fields are signed: 0xFFFE reads as -2.
  const std::array<std::uint8_t, kFrameHeaderLength> bytes = {0x80, 0, 0, 0, 0x12, 0x34, 0xFF, 0xFE, 0, 9};
  const FrameHeader header = ReadFrameHeader(bytes);
  EXPECT_EQ(header.PacketLength, INT32_MIN);
  EXPECT_EQ(header.CompressionType, 0x1234);
  EXPECT_EQ(header.EncryptionType, -2);
  EXPECT_FALSE(header.IsValid());  // negative length
  std::array<std::uint8_t, kFrameHeaderLength> again{};
  WriteFrameHeader(header, again);
  EXPECT_EQ(again, bytes);
}

TEST(PacketHeaderTest, EncodeAndDecodeRefuseBuffersThatCanNotHoldTheHeader) {
  CSPacketHeader header;
  header.SetId(258);
  header.SetPacketLength(3);
  std::array<std::uint8_t, 16> buffer{};
  // Encode returns the position just behind the header, or -1 when it refuses: 6 + 10 = 16 ends
  // exactly at the end of the buffer.
  EXPECT_EQ(header.Encode(buffer, 0), 10);
  EXPECT_EQ(header.Encode(buffer, 6), 16);
  EXPECT_EQ(header.Encode(buffer, 7), -1);  // would run past the end
  EXPECT_EQ(header.Encode(buffer, -1), -1);
  EXPECT_EQ(header.Encode(buffer, 17), -1);
  EXPECT_EQ(header.Encode(std::span<std::uint8_t>(), 0), -1);

  SCPacketHeader read;
  // Reads the header written at offset 6, which the refused calls since then must not have
  // touched.
  EXPECT_EQ(read.Decode(buffer, 6), 16);
  EXPECT_EQ(read.Id(), 258);
  EXPECT_EQ(read.PacketLength(), 3);
  EXPECT_TRUE(read.IsValid());
  EXPECT_EQ(read.Decode(std::span<const std::uint8_t>(), 0), -1);
  read.Clear();
  EXPECT_EQ(read.Id(), 0);
  EXPECT_FALSE(read.IsValid());
}

TEST(PacketTest, IncomingPacketTakesTheWholeStreamAndRewindsIt) {
  framework::MemoryStream stream;
  // The explicit length keeps the zero byte and what follows it; a view made from the bare literal
  // would end after "abc".
  stream.Write(std::string_view("abc\0def", 7));
  auto* packet = framework::ReferencePool::Acquire<SCPacketBase>();
  packet->Initialize(12, stream);
  EXPECT_EQ(packet->Id(), 12);
  EXPECT_EQ(packet->Data(), std::string("abc\0def", 7));
  EXPECT_EQ(packet->PacketLength(), 7);
  EXPECT_EQ(stream.Position(), 0U);
  framework::ReferencePool::Release(packet);
  // Release has cleared the packet but the pool keeps the object for reuse, which is why it can
  // still be read here.
  EXPECT_TRUE(packet->Data().empty());

  auto* out = framework::ReferencePool::Acquire<CSPacketBase>();
  out->Initialize(70000, "xyz");
  EXPECT_EQ(out->Id(), 70000);  // the full id is kept; only the frame cuts it
  EXPECT_EQ(out->PacketLength(), 3);
  framework::ReferencePool::Release(out);
}

TEST(FrameReaderTest, FramesSplitAcrossReadsAndSeveralInOneRead) {
  // 15 + 10 + 5010 = 5035 bytes. A chunk of 1 splits every header, 10 is exactly one header, 11
  // ends one byte into the first body, and the full size brings all three frames in one read.
  const std::string stream = Frame(1, "hello") + Frame(2, "") + Frame(3, std::string(5000, 'z'));
  // Every split point of the first bytes, then the rest: the same frames come out.
  for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{10}, std::size_t{11}, stream.size()}) {
    FrameReader reader(1 << 20);
    std::vector<std::pair<int, std::string>> frames;
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
      reader.Feed(std::string_view(stream).substr(at, chunk));
      while (auto frame = reader.Next()) frames.emplace_back(frame->Header.Id, frame->Body);
    }
    ASSERT_EQ(frames.size(), 3U) << "chunk " << chunk;
    EXPECT_EQ(frames[0], (std::pair<int, std::string>{1, "hello"}));
    EXPECT_EQ(frames[1], (std::pair<int, std::string>{2, ""}));
    EXPECT_EQ(frames[2].second, std::string(5000, 'z'));
    EXPECT_EQ(reader.Buffered(), 0U);
    EXPECT_FALSE(reader.Failed());
  }
}

TEST(FrameReaderTest, NegativeAndOversizedLengthsBreakTheStreamWithoutWaitingForTheBody) {
  // 1025 is the smallest length above this reader's maximum of 1024.
  for (std::int32_t length : {-1, INT32_MIN, 1025, INT32_MAX}) {
    FrameReader reader(1024);
    FrameHeader header;
    header.PacketLength = length;
    header.Id = 4;
    std::array<std::uint8_t, kFrameHeaderLength> bytes{};
    WriteFrameHeader(header, bytes);
    // The good frame ahead of the bad header must still come out, so the failure may only show on
    // the second Next.
    reader.Feed(Frame(9, "ok"));
    // Only the ten header bytes are fed, so the reader has to fail on the announced length alone.
    reader.Feed(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    auto first = reader.Next();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->Body, "ok");
    EXPECT_FALSE(reader.Next().has_value());
    EXPECT_TRUE(reader.Failed());
    EXPECT_NE(reader.Error().find(std::to_string(length)), std::string::npos) << reader.Error();
    reader.Feed(Frame(1, "after"));  // nothing more comes out of a broken stream
    EXPECT_FALSE(reader.Next().has_value());
  }
}

TEST(FrameReaderTest, FramesWithIdsOfZeroOrLessComeOutForTheCallerToDrop) {
  FrameReader reader(64);
  reader.Feed(Frame(0, "a") + Frame(-3, "b") + Frame(5, "c"));
  std::vector<int> ids;
  while (auto frame = reader.Next()) ids.push_back(frame->Header.Id);
  EXPECT_EQ(ids, (std::vector<int>{0, -3, 5}));
}

}  // namespace
}  // namespace Brackenly::Network
