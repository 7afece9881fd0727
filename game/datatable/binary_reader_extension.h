// Binary-field readers of data tables, each reading from a reader positioned
// inside one row's bytes. Reads past the row's end and malformed counts throw
// framework::FrameworkException.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/binary_reader.h"
#include "game/datatable/data_types.h"

namespace Brackenly {

class BinaryReaderExtension {
 public:
  using Reader = framework::BinaryReader;

  // 7-bit count, then count x (one byte as bool / byte / signed byte / one UTF-8 character).
  static std::vector<bool> ReadBooleanArray(Reader& reader);
  static std::vector<std::uint8_t> ReadByteArray(Reader& reader);
  static std::vector<std::int8_t> ReadSByteArray(Reader& reader);
  static std::vector<char32_t> ReadCharArray(Reader& reader);
  // One UTF-8 encoded character (1 to 4 bytes).
  static char32_t ReadChar(Reader& reader);
  // 7-bit count, then count x 2-byte little-endian integer.
  static std::vector<std::int16_t> ReadInt16Array(Reader& reader);
  static std::vector<std::uint16_t> ReadUInt16Array(Reader& reader);
  // 7-bit count; absent if below 1; else count x 7-bit encoded int.
  static std::optional<std::vector<std::int32_t>> ReadInt32Array(Reader& reader);
  // 7-bit count; absent if below 1; else count x ReadInt32Array.
  static std::optional<std::vector<std::optional<std::vector<std::int32_t>>>> ReadInt32TwoArray(Reader& reader);
  // 7-bit count, then count x 7-bit encoded value of that width.
  static std::vector<std::uint32_t> ReadUInt32Array(Reader& reader);
  static std::vector<std::int64_t> ReadInt64Array(Reader& reader);
  static std::vector<std::uint64_t> ReadUInt64Array(Reader& reader);
  // 7-bit count, then count x 4-byte float / 8-byte float / 16-byte decimal.
  static std::vector<float> ReadSingleArray(Reader& reader);
  static std::vector<double> ReadDoubleArray(Reader& reader);
  static std::vector<Decimal> ReadDecimalArray(Reader& reader);
  // Four little-endian 32-bit words lo, mid, hi, flags; invalid flags throw.
  static Decimal ReadDecimal(Reader& reader);
  // 7-bit count, then count x string (7-bit byte count + UTF-8).
  static std::vector<std::string> ReadStringArray(Reader& reader);
  // 8-byte little-endian signed tick count; outside 0..DateTime::MaxTicks throws.
  static DateTime ReadDateTime(Reader& reader);
  static std::vector<DateTime> ReadDateTimeArray(Reader& reader);

  static Vector2 ReadVector2(Reader& reader);
  static Vector3 ReadVector3(Reader& reader);
  static Vector4 ReadVector4(Reader& reader);
  static Quaternion ReadQuaternion(Reader& reader);
  static Rect ReadRect(Reader& reader);
  static Color ReadColor(Reader& reader);
  static Color32 ReadColor32(Reader& reader);
  // 7-bit count, then count x the single-value read.
  static std::vector<Vector2> ReadVector2Array(Reader& reader);
  static std::vector<Vector3> ReadVector3Array(Reader& reader);
  static std::vector<Vector4> ReadVector4Array(Reader& reader);
  static std::vector<Quaternion> ReadQuaternionArray(Reader& reader);
  static std::vector<Rect> ReadRectArray(Reader& reader);
  static std::vector<Color> ReadColorArray(Reader& reader);
  static std::vector<Color32> ReadColor32Array(Reader& reader);

  // A list count for elements of at least `minElementSize` bytes: negative
  // counts and counts the remaining bytes cannot hold throw, so a corrupt
  // count never makes a huge allocation.
  static std::size_t ReadCount(Reader& reader, std::size_t minElementSize);
};

// The inverse encodings, for the tools that write binary tables.
class BinaryWriterExtension {
 public:
  using Writer = framework::BinaryWriter;
  // Absent or empty writes count 0.
  static void WriteInt32Array(Writer& writer, const std::optional<std::vector<std::int32_t>>& values);
  static void WriteInt32TwoArray(Writer& writer,
                                 const std::optional<std::vector<std::optional<std::vector<std::int32_t>>>>& values);
};

}  // namespace Brackenly
