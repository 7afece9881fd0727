/*
 * Reads a whole binary asset into a string from one of two sources: a loose file in editor
 * resource mode, otherwise the resource manager's file system, optionally through a caller's
 * reusable buffer. An asset that is not found gives an empty optional, while a failed read throws.
 * GameEntry must already hold the resource manager.
 */
#include "game/entry/schema_asset_reader.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>

#include "framework/components/base_component.h"
#include "framework/core/exception.h"
#include "framework/components/resource_component.h"
#include "game/entry/game_entry.h"

namespace Brackenly {
namespace {

std::string ShortReadError(const std::string& assetName) {
  return "Load binary  '" + assetName + "' from file system with internal error.";
}

std::string ReadWholeFile(const std::string& assetName, std::string_view what, const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  // The size limit keeps loose files within the range of the int lengths used on the other path.
  if (error || size > static_cast<std::uintmax_t>(INT32_MAX)) {
    throw framework::FrameworkException("Failed to read the " + std::string(what) + " '" + path + "': " +
                                        (error ? error.message() : std::string("the file is too large")) + ".");
  }
  std::string bytes(static_cast<std::size_t>(size), '\0');
  std::ifstream in(path, std::ios::binary);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Catches a file that shrank after its size was taken. A zero-byte file passes and gives an
  // empty string.
  if (!in || in.gcount() != static_cast<std::streamsize>(bytes.size())) throw framework::FrameworkException(ShortReadError(assetName));
  return bytes;
}

}  // namespace

// Only ever grows. Growing replaces the storage with zeroed bytes, so old content and earlier
// Data() pointers are lost.
void BlockBuffer::Ensure(int size) {
  if (size < 0) throw framework::FrameworkException(m_InvalidSizeMessage);
  if (m_Bytes.size() >= static_cast<std::size_t>(size)) return;
  // Rounds up to whole blocks: with a block size of 4096, a request for 4097 gives 2 blocks, or
  // 8192 bytes. The 64-bit sum cannot overflow for sizes near the int maximum.
  const std::int64_t blocks = (static_cast<std::int64_t>(size) + m_BlockSize - 1) / m_BlockSize;
  m_Bytes = std::vector<std::uint8_t>(static_cast<std::size_t>(blocks * m_BlockSize), 0);
}

std::optional<std::string> ReadSchemaAsset(const std::string& assetName, std::string_view what, BlockBuffer* buffer) {
  framework::ResourceComponent* resources = GameEntry::Resource();
  if (!resources) {
    throw framework::FrameworkException("Failed to load the " + std::string(what) + " '" + assetName +
                                        "': no resource manager is registered.");
  }
  const framework::BaseComponent* base = GameEntry::Base();
  // A missing base component selects the file-system path.
  if (base && base->EditorResourceMode()) {
    const std::string path = resources->GetBinaryPath(assetName);
    if (path.empty() || !std::filesystem::is_regular_file(path)) return std::nullopt;
    return ReadWholeFile(assetName, what, path);
  }
  const int length = resources->GetBinaryLength(assetName);
  // Here a zero length counts as not found, unlike an empty loose file.
  if (length < 1) return std::nullopt;
  std::string bytes;
  std::span<std::uint8_t> target;
  if (buffer) {
    buffer->Ensure(length);
    // The span is cut to the asset's length because the buffer may be larger.
    target = {buffer->Data(), static_cast<std::size_t>(length)};
  } else {
    bytes.assign(static_cast<std::size_t>(length), '\0');
    target = {reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()};
  }
  const int read = resources->LoadBinaryFromFileSystem(assetName, target, 0, length);
  if (read != length) throw framework::FrameworkException(ShortReadError(assetName));
  // Copies only this asset's bytes, since the tail may hold leftovers from a longer one. The
  // result stays valid when the buffer is reused.
  if (buffer) bytes.assign(reinterpret_cast<const char*>(buffer->Data()), static_cast<std::size_t>(length));
  return bytes;
}

}  // namespace Brackenly
