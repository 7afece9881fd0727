// Fuzzes the decoders of the render and UI assets (textures, sprite atlases,
// materials, fonts, clips): the first byte picks the decoder, the rest is
// the file. Referenced textures and font files resolve to small real ones.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/render/render_asset_decoders.h"
#include "engine/render/texture2d.h"
#include "engine/ui/ui_asset_decoders.h"

namespace {

std::string ReadFont() {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::shared_ptr<engine::Asset> Load(const std::string& name) {
  static const std::string font = ReadFont();
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".ttf") == 0) {
    return std::make_shared<engine::BytesAsset>(name, font);
  }
  return std::make_shared<engine::Texture2D>(name, 4, 4, std::vector<std::uint8_t>(4 * 4 * 4, 255));
}

// Render decoders first, then the UI ones: the seeds' first bytes rely on
// this order (fuzz/engine/corpus/ui_assets/README).
const std::vector<engine::SuffixDecoder>& Decoders() {
  static const std::vector<engine::SuffixDecoder> all = [] {
    auto decoders = engine::RenderAssetDecoders(&Load);
    for (auto& d : engine::UiAssetDecoders(&Load)) decoders.push_back(std::move(d));
    return decoders;
  }();
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::SetLogLevel(engine::LogLevel::Error);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const auto& decoders = Decoders();
  const engine::SuffixDecoder& decoder = decoders[data[0] % decoders.size()];
  try {
    decoder.decode("Fuzz/asset" + decoder.suffix, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  } catch (const std::exception&) {
    // refused with a message: fine
  }
  return 0;
}
