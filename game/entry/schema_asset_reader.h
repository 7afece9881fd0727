// Reading the compiled protobuf schemas that the Lua helpers hand to their
// scripts, the same way for every helper.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Brackenly {

// A scratch buffer whose capacity grows in whole blocks and never shrinks,
// so reading the same schemas again allocates nothing.
class BlockBuffer {
 public:
  // `invalidSizeMessage` is the error for a negative size.
  BlockBuffer(int blockSize, std::string invalidSizeMessage)
      : m_BlockSize(blockSize), m_InvalidSizeMessage(std::move(invalidSizeMessage)) {}

  // Grows to hold `size` bytes. Throws framework::FrameworkException for a
  // negative size.
  void Ensure(int size);
  std::size_t Size() const { return m_Bytes.size(); }
  std::uint8_t* Data() { return m_Bytes.data(); }
  void Release() { m_Bytes = {}; }

 private:
  int m_BlockSize;
  std::string m_InvalidSizeMessage;
  std::vector<std::uint8_t> m_Bytes;
};

// The schema asset `assetName` (`what` names it in errors, e.g. "web
// schema"). In editor resource mode: the whole file behind the asset, or
// nothing when there is no such file. Otherwise: the asset's bytes through
// the resource manager, read into `buffer` when one is given, or nothing
// when the asset is missing or empty. Throws framework::FrameworkException
// without a resource manager, on a short read, or when the file cannot be
// read.
std::optional<std::string> ReadSchemaAsset(const std::string& assetName, std::string_view what,
                                           BlockBuffer* buffer = nullptr);

}  // namespace Brackenly
