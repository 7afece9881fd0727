// Checksums of resource files: CRC32 (zlib) for the 32-bit hash codes of
// version lists and packs, SHA-256 (OpenSSL) for verifying downloads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace framework {

std::uint32_t Crc32(std::string_view bytes);
// 64 lower-case hex digits.
std::string Sha256Hex(std::string_view bytes);
// Eight lower-case hex digits.
std::string Crc32Hex(std::uint32_t crc);

// zlib streams of whole files. Inflate throws FrameworkException naming
// `what` when the stream is damaged or inflates to more than `maxLength`.
std::string DeflateBytes(std::string_view bytes);
std::string InflateBytes(std::string_view zipped, std::size_t maxLength, const std::string& what);

}  // namespace framework
