/*
 * Computes CRC32 and SHA-256 checksums and converts whole buffers to zlib streams and back. The
 * functions share no state, and a failure in OpenSSL or zlib becomes a FrameworkException.
 */
#include "framework/resource/digest.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <fmt/format.h>

#include "framework/core/exception.h"

namespace framework {

std::uint32_t Crc32(std::string_view bytes) {
  // The null buffer makes crc32 return its start value, 0, which is also the result for empty
  // input.
  uLong crc = crc32(0L, Z_NULL, 0);
  std::size_t done = 0;
  while (done < bytes.size()) {  // crc32 takes a 32-bit length
    // Feeding the running value back in chains the parts: 2.5 GiB takes calls of 1, 1 and 0.5 GiB
    // and gives the CRC of a single pass.
    const uInt part = static_cast<uInt>(std::min<std::size_t>(bytes.size() - done, 1U << 30));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + done), part);
    done += part;
  }
  return static_cast<std::uint32_t>(crc);
}

// The padding keeps leading zeros: 0x1a2b becomes "00001a2b".
std::string Crc32Hex(std::uint32_t crc) { return fmt::format("{:08x}", crc); }

std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    throw FrameworkException("Failed to compute a SHA-256 digest.");
  }
  std::string hex;
  hex.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) hex += fmt::format("{:02x}", digest[i]);
  return hex;
}

std::string DeflateBytes(std::string_view bytes) {
  // `bound` goes in as the room available, zlib's worst case, and comes back as the bytes written,
  // to which `out` is then cut.
  uLongf bound = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(bound, '\0');
  // Level 9 and zlib's fixed defaults: the same input always gives the same bytes.
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &bound, reinterpret_cast<const Bytef*>(bytes.data()),
                static_cast<uLong>(bytes.size()), 9) != Z_OK) {
    throw FrameworkException("Failed to compress " + std::to_string(bytes.size()) + " bytes.");
  }
  out.resize(bound);
  return out;
}

std::string InflateBytes(std::string_view zipped, std::size_t maxLength, const std::string& what) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) throw FrameworkException("Failed to start inflating '" + what + "'.");
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zipped.data()));
  stream.avail_in = static_cast<uInt>(zipped.size());
  std::string out;
  char buffer[16384];
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof(buffer);
    status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    out.append(buffer, sizeof(buffer) - stream.avail_out);
    // Checked after each piece, so `out` passes the limit by at most one 16 KiB buffer before the
    // call gives up.
    if (out.size() > maxLength) {
      inflateEnd(&stream);
      throw FrameworkException(fmt::format("'{}' inflates to more than the {} bytes it should have.", what, maxLength));
    }
    // Input used up with room left in the buffer means the stream stopped early. A full buffer may
    // leave output waiting inside zlib, so the loop asks again.
    if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) break;  // truncated
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END) throw FrameworkException("'" + what + "' is not a complete zlib stream.");
  return out;
}

}  // namespace framework
