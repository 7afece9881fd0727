/*
 * Decodes typed values and lists from the bytes of one data-table row, and writes the matching
 * encoding for int lists. Every array reader hands a single-value reader to one of two templates:
 * ReadList gives an empty vector for count 0, while ReadOptionalList gives nullopt for a count
 * below 1. Both compare the count with the bytes left before reserving memory. All reads advance
 * the same reader, so fields must be read in the order they were written, and a throw leaves the
 * reader wherever it had got to.
 */
#include "game/datatable/binary_reader_extension.h"

#include "framework/core/exception.h"

namespace Brackenly {
namespace {

using framework::FrameworkException;
using Reader = framework::BinaryReader;

// minElementSize is the smallest encoding one element can have, not its size in memory. Passing
// too large a value would reject valid rows; too small a value only loosens the count check, and
// the element reads then meet the end of the row.
template <class T, class F>
std::vector<T> ReadList(Reader& reader, std::size_t minElementSize, F&& element) {
  std::size_t count = BinaryReaderExtension::ReadCount(reader, minElementSize);
  std::vector<T> values;
  values.reserve(count);
  for (std::size_t i = 0; i < count; ++i) values.push_back(element(reader));
  return values;
}

// Count below 1 is absent; otherwise as ReadCount.
template <class T, class F>
std::optional<std::vector<T>> ReadOptionalList(Reader& reader, F&& element) {
  // A negative count means absent here, whereas ReadCount throws on it.
  std::int32_t count = reader.Read7BitEncodedInt();
  if (count < 1) return std::nullopt;
  // Elements passed to this template start with a 7-bit int, so each takes at least one byte. With
  // 5 bytes left, a count of 6 throws before anything is reserved.
  if (static_cast<std::size_t>(count) > reader.Remaining())
    throw FrameworkException("Invalid list count " + std::to_string(count) + "; expected at most " +
                             std::to_string(reader.Remaining()) + " (the bytes left in the row).");
  std::vector<T> values;
  values.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) values.push_back(element(reader));
  return values;
}

// Gives the member call the free-function shape that the list templates need, since they invoke
// element(reader).
std::int32_t ReadInt(Reader& r) { return r.Read7BitEncodedInt(); }

}  // namespace

std::size_t BinaryReaderExtension::ReadCount(Reader& reader, std::size_t minElementSize) {
  std::int32_t count = reader.Read7BitEncodedInt();
  if (count < 0) throw FrameworkException("Invalid list count " + std::to_string(count) + "; expected 0 or more.");
  auto n = static_cast<std::size_t>(count);
  // Dividing the remaining bytes avoids the overflow that multiplying the count could cause. With
  // 10 bytes left and 4-byte elements the limit is 10 / 4 = 2, so a count of 3 throws. A minimum
  // size of 0 skips the check, which also keeps the division valid.
  if (minElementSize != 0 && n > reader.Remaining() / minElementSize)
    throw FrameworkException("Invalid list count " + std::to_string(count) + "; expected at most " +
                             std::to_string(reader.Remaining() / minElementSize) + " (the bytes left in the row).");
  return n;
}

std::vector<bool> BinaryReaderExtension::ReadBooleanArray(Reader& reader) {
  return ReadList<bool>(reader, 1, [](Reader& r) { return r.ReadBoolean(); });
}
std::vector<std::uint8_t> BinaryReaderExtension::ReadByteArray(Reader& reader) {
  return ReadList<std::uint8_t>(reader, 1, [](Reader& r) { return r.ReadByte(); });
}
std::vector<std::int8_t> BinaryReaderExtension::ReadSByteArray(Reader& reader) {
  return ReadList<std::int8_t>(reader, 1, [](Reader& r) { return r.ReadSByte(); });
}
std::vector<char32_t> BinaryReaderExtension::ReadCharArray(Reader& reader) {
  // The minimum is 1 because an ASCII character takes one byte; longer characters pull their extra
  // bytes inside ReadChar.
  return ReadList<char32_t>(reader, 1, ReadChar);
}

char32_t BinaryReaderExtension::ReadChar(Reader& reader) {
  auto first = reader.ReadByte();
  // The high bits of the lead byte give the number of bytes that follow: 0xE4 & 0xF0 is 0xE0, so
  // two more are read. A byte that cannot lead a character, such as 0x80, gets 0 extra and is left
  // for DecodeUtf8 to judge.
  std::size_t extra = first < 0x80 ? 0 : (first & 0xE0) == 0xC0 ? 1 : (first & 0xF0) == 0xE0 ? 2 : (first & 0xF8) == 0xF0 ? 3 : 0;
  std::string bytes(1, static_cast<char>(first));
  bytes += reader.ReadBytes(extra);
  std::size_t pos = 0;
  char32_t c = 0;
  if (!DecodeUtf8(bytes, pos, c)) throw FrameworkException("Invalid UTF-8 character in a binary row.");
  return c;
}

std::vector<std::int16_t> BinaryReaderExtension::ReadInt16Array(Reader& reader) {
  return ReadList<std::int16_t>(reader, 2, [](Reader& r) { return r.ReadInt16(); });
}
std::vector<std::uint16_t> BinaryReaderExtension::ReadUInt16Array(Reader& reader) {
  return ReadList<std::uint16_t>(reader, 2, [](Reader& r) { return r.ReadUInt16(); });
}

std::optional<std::vector<std::int32_t>> BinaryReaderExtension::ReadInt32Array(Reader& reader) {
  return ReadOptionalList<std::int32_t>(reader, ReadInt);
}
std::optional<std::vector<std::optional<std::vector<std::int32_t>>>> BinaryReaderExtension::ReadInt32TwoArray(
    Reader& reader) {
  // Each inner list carries its own count, so an inner count of 0 becomes an absent entry and
  // keeps its place. The encoded ints 2, 0, 1, 7 give two entries: absent, then a list holding 7.
  return ReadOptionalList<std::optional<std::vector<std::int32_t>>>(reader, ReadInt32Array);
}

std::vector<std::uint32_t> BinaryReaderExtension::ReadUInt32Array(Reader& reader) {
  // The value is decoded as signed and its bits are reinterpreted, so a decoded -1 becomes
  // 4294967295. The minimum size is 1, not 4, because small values take a single byte.
  return ReadList<std::uint32_t>(reader, 1, [](Reader& r) { return static_cast<std::uint32_t>(r.Read7BitEncodedInt()); });
}
std::vector<std::int64_t> BinaryReaderExtension::ReadInt64Array(Reader& reader) {
  return ReadList<std::int64_t>(reader, 1, [](Reader& r) { return r.Read7BitEncodedInt64(); });
}
std::vector<std::uint64_t> BinaryReaderExtension::ReadUInt64Array(Reader& reader) {
  // Uses the same signed-to-unsigned reinterpretation as ReadUInt32Array, at 64 bits.
  return ReadList<std::uint64_t>(reader, 1,
                                 [](Reader& r) { return static_cast<std::uint64_t>(r.Read7BitEncodedInt64()); });
}
std::vector<float> BinaryReaderExtension::ReadSingleArray(Reader& reader) {
  return ReadList<float>(reader, 4, [](Reader& r) { return r.ReadSingle(); });
}
std::vector<double> BinaryReaderExtension::ReadDoubleArray(Reader& reader) {
  return ReadList<double>(reader, 8, [](Reader& r) { return r.ReadDouble(); });
}
std::vector<Decimal> BinaryReaderExtension::ReadDecimalArray(Reader& reader) {
  return ReadList<Decimal>(reader, 16, ReadDecimal);
}

Decimal BinaryReaderExtension::ReadDecimal(Reader& reader) {
  Decimal d;
  d.Lo = reader.ReadUInt32();
  d.Mid = reader.ReadUInt32();
  d.Hi = reader.ReadUInt32();
  d.Flags = reader.ReadUInt32();
  // Checked after all four words are consumed, because the flags word comes last in the encoding.
  if (!d.IsValid())
    throw FrameworkException("Invalid decimal flags " + std::to_string(d.Flags) +
                             "; expected a scale of 0 to 28 and a sign bit only.");
  return d;
}

std::vector<std::string> BinaryReaderExtension::ReadStringArray(Reader& reader) {
  return ReadList<std::string>(reader, 1, [](Reader& r) { return r.ReadString(); });
}

DateTime BinaryReaderExtension::ReadDateTime(Reader& reader) {
  std::int64_t ticks = reader.ReadInt64();
  // Rejecting out-of-range ticks here means that a DateTime returned by this reader lies within 0
  // to MaxTicks. ReadDateTimeArray uses this method for its elements and gets the same check.
  if (ticks < 0 || ticks > DateTime::MaxTicks)
    throw FrameworkException("Invalid date-time ticks " + std::to_string(ticks) + "; expected 0 to " +
                             std::to_string(DateTime::MaxTicks) + ".");
  return DateTime{ticks};
}
std::vector<DateTime> BinaryReaderExtension::ReadDateTimeArray(Reader& reader) {
  return ReadList<DateTime>(reader, 8, ReadDateTime);
}

// The components are read in separate statements because the order of the reads is the order of
// the bytes.
Vector2 BinaryReaderExtension::ReadVector2(Reader& r) {
  Vector2 v;
  v.x = r.ReadSingle();
  v.y = r.ReadSingle();
  return v;
}
Vector3 BinaryReaderExtension::ReadVector3(Reader& r) {
  Vector3 v;
  v.x = r.ReadSingle();
  v.y = r.ReadSingle();
  v.z = r.ReadSingle();
  return v;
}
Vector4 BinaryReaderExtension::ReadVector4(Reader& r) {
  Vector4 v;
  v.x = r.ReadSingle();
  v.y = r.ReadSingle();
  v.z = r.ReadSingle();
  v.w = r.ReadSingle();
  return v;
}
// Shares the four-float layout of ReadVector4 and passes the values on by position, as ReadRect
// and ReadColor do. A change to ReadVector4 therefore changes all three encodings.
Quaternion BinaryReaderExtension::ReadQuaternion(Reader& r) {
  Vector4 v = ReadVector4(r);
  return {v.x, v.y, v.z, v.w};
}
Rect BinaryReaderExtension::ReadRect(Reader& r) {
  Vector4 v = ReadVector4(r);
  return {v.x, v.y, v.z, v.w};
}
Color BinaryReaderExtension::ReadColor(Reader& r) {
  Vector4 v = ReadVector4(r);
  return {v.x, v.y, v.z, v.w};
}
// One byte per channel, so an element takes 4 bytes where a Color takes 16.
Color32 BinaryReaderExtension::ReadColor32(Reader& r) {
  Color32 c;
  c.r = r.ReadByte();
  c.g = r.ReadByte();
  c.b = r.ReadByte();
  c.a = r.ReadByte();
  return c;
}

// The sizes passed here are exact, at 4 bytes per float. With 20 bytes left, 20 / 8 allows at most
// two Vector2 values. Adding a component to a type means raising its size here as well.
std::vector<Vector2> BinaryReaderExtension::ReadVector2Array(Reader& r) { return ReadList<Vector2>(r, 8, ReadVector2); }
std::vector<Vector3> BinaryReaderExtension::ReadVector3Array(Reader& r) { return ReadList<Vector3>(r, 12, ReadVector3); }
std::vector<Vector4> BinaryReaderExtension::ReadVector4Array(Reader& r) { return ReadList<Vector4>(r, 16, ReadVector4); }
std::vector<Quaternion> BinaryReaderExtension::ReadQuaternionArray(Reader& r) {
  return ReadList<Quaternion>(r, 16, ReadQuaternion);
}
std::vector<Rect> BinaryReaderExtension::ReadRectArray(Reader& r) { return ReadList<Rect>(r, 16, ReadRect); }
std::vector<Color> BinaryReaderExtension::ReadColorArray(Reader& r) { return ReadList<Color>(r, 16, ReadColor); }
std::vector<Color32> BinaryReaderExtension::ReadColor32Array(Reader& r) { return ReadList<Color32>(r, 4, ReadColor32); }

// An empty list and an absent one produce the same bytes, so an empty list comes back from
// ReadInt32Array as absent.
void BinaryWriterExtension::WriteInt32Array(Writer& writer, const std::optional<std::vector<std::int32_t>>& values) {
  if (!values) {
    writer.Write7BitEncodedInt(0);
    return;
  }
  writer.Write7BitEncodedInt(static_cast<std::int32_t>(values->size()));
  for (std::int32_t v : *values) writer.Write7BitEncodedInt(v);
}

void BinaryWriterExtension::WriteInt32TwoArray(
    Writer& writer, const std::optional<std::vector<std::optional<std::vector<std::int32_t>>>>& values) {
  if (!values) {
    writer.Write7BitEncodedInt(0);
    return;
  }
  writer.Write7BitEncodedInt(static_cast<std::int32_t>(values->size()));
  // An absent inner list still writes its 0 count, which keeps the later lists at their index when
  // ReadInt32TwoArray reads them back.
  for (const auto& inner : *values) WriteInt32Array(writer, inner);
}

}  // namespace Brackenly
