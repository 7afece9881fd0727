/*
 * Turns PNG or raw "BRKT" bytes into textures and writes textures back out in both formats. Each
 * decoder checks the marker and the header's size before it allocates pixels, then hands a tightly
 * packed RGBA array to the Texture2D constructor, which checks the size and length again. Raw
 * files are handled with the little-endian helpers alone, while PNG goes through SDL surfaces that
 * a unique_ptr frees on every exit, thrown errors included. Failures surface as EngineException
 * with the asset name or path.
 */
#include "engine/render/texture_decoders.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <memory>

#include <fmt/format.h>

#include "engine/core/exception.h"

namespace engine {
namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Little-endian: starts at the highest byte and shifts down to the lowest, so bytes 02 01 00 00
// give 258. The caller must make sure that at + 4 bytes exist. The cast to uint8_t keeps a
// negative char from spreading its sign bits over the result.
std::uint32_t ReadU32(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}

// PNG stores its integers with the high byte first, so here bytes 00 00 01 02 give 258. The caller
// checks the length, as for ReadU32.
std::uint32_t ReadU32BigEndian(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}

// Appends the low byte first, the order ReadU32 expects, whatever the byte order of the machine.
void WriteU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

}  // namespace

std::shared_ptr<Texture2D> DecodePngTexture(const std::string& assetName, std::string_view bytes) {
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) {
    throw EngineException(fmt::format("Failed to decode texture '{}': not a PNG file.", assetName));
  }
  // SDL takes the length as an int, so a larger size would not survive the cast below.
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
    throw EngineException(fmt::format("Failed to decode texture '{}': file too large.", assetName));
  }
  // The size comes from the header first: a small file may claim a huge
  // image, and decoding it would allocate all of that.
  if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR") {
    throw EngineException(fmt::format("Failed to decode texture '{}': the PNG header chunk is missing.", assetName));
  }
  // The 8 signature bytes are followed by a 4-byte chunk length and the 4-byte chunk name at 12,
  // which puts the width at 16 and the height at 20. Hence the minimum of 24 bytes above.
  const std::uint32_t headerWidth = ReadU32BigEndian(bytes, 16), headerHeight = ReadU32BigEndian(bytes, 20);
  const auto maxSize = static_cast<std::uint32_t>(Texture2D::MaxSize());
  if (headerWidth == 0 || headerHeight == 0 || headerWidth > maxSize || headerHeight > maxSize) {
    throw EngineException(fmt::format("Failed to decode texture '{}': size {}x{} is outside 1..{}.", assetName,
                                      headerWidth, headerHeight, maxSize));
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) throw EngineException(fmt::format("Failed to decode texture '{}': {}.", assetName, SDL_GetError()));
  // The 1 tells SDL_image to close rw itself, on failure too, so it must not be freed here.
  SurfacePtr loaded(IMG_LoadTyped_RW(rw, 1, "PNG"));
  if (!loaded) throw EngineException(fmt::format("Failed to decode texture '{}': {}.", assetName, IMG_GetError()));
  // The file may be paletted, grey or without alpha; RGBA32 means the bytes R, G, B, A in memory
  // order on any platform.
  SurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba) throw EngineException(fmt::format("Failed to decode texture '{}': {}.", assetName, SDL_GetError()));
  int w = rgba->w, h = rgba->h;
  if (w <= 0 || h <= 0 || w > Texture2D::MaxSize() || h > Texture2D::MaxSize()) {
    throw EngineException(fmt::format("Failed to decode texture '{}': size {}x{} is outside 1..{}.", assetName, w, h,
                                      Texture2D::MaxSize()));
  }
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  if (SDL_MUSTLOCK(rgba.get())) SDL_LockSurface(rgba.get());
  for (int y = 0; y < h; ++y) {
    // Rows are copied one at a time because pitch, the surface's bytes per row, may exceed w * 4
    // through padding, while Texture2D expects none.
    const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
    std::memcpy(&pixels[static_cast<std::size_t>(y) * w * 4], row, static_cast<std::size_t>(w) * 4);
  }
  if (SDL_MUSTLOCK(rgba.get())) SDL_UnlockSurface(rgba.get());
  return std::make_shared<Texture2D>(assetName, w, h, std::move(pixels));
}

std::shared_ptr<Texture2D> DecodeRawTexture(const std::string& assetName, std::string_view bytes) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "BRKT") {
    throw EngineException(fmt::format("Failed to decode texture '{}': missing the \"BRKT\" header.", assetName));
  }
  std::uint32_t w = ReadU32(bytes, 4), h = ReadU32(bytes, 8);
  auto max = static_cast<std::uint32_t>(Texture2D::MaxSize());
  if (w == 0 || h == 0 || w > max || h > max) {
    throw EngineException(
        fmt::format("Failed to decode texture '{}': size {}x{} is outside 1..{}.", assetName, w, h, max));
  }
  // Widened to size_t before multiplying. The length check at the top guarantees 12 bytes, so the
  // subtraction below cannot wrap.
  std::size_t expected = std::size_t{w} * h * 4;
  if (bytes.size() - 12 != expected) {
    throw EngineException(fmt::format("Failed to decode texture '{}': {} pixel bytes; expected {} for {}x{}.",
                                      assetName, bytes.size() - 12, expected, w, h));
  }
  std::vector<std::uint8_t> pixels(bytes.begin() + 12, bytes.end());
  return std::make_shared<Texture2D>(assetName, static_cast<int>(w), static_cast<int>(h), std::move(pixels));
}

std::string EncodeRawTexture(const Texture2D& texture) {
  std::string out = "BRKT";
  WriteU32(out, static_cast<std::uint32_t>(texture.Width()));
  WriteU32(out, static_cast<std::uint32_t>(texture.Height()));
  out.append(reinterpret_cast<const char*>(texture.Pixels().data()), texture.Pixels().size());
  return out;
}

void SavePngTexture(const Texture2D& texture, const std::string& path) {
  // SDL only reads the pixels; the surface does not own them.
  auto* pixels = const_cast<std::uint8_t*>(texture.Pixels().data());
  // The surface borrows the texture's pixels instead of copying them, so the texture must outlive
  // it; a row is width * 4 bytes with no padding.
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(pixels, texture.Width(), texture.Height(), 32,
                                                        texture.Width() * 4, SDL_PIXELFORMAT_RGBA32));
  if (!surface) throw EngineException(fmt::format("Failed to write '{}': {}.", path, SDL_GetError()));
  if (IMG_SavePNG(surface.get(), path.c_str()) != 0) {
    throw EngineException(fmt::format("Failed to write '{}': {}.", path, IMG_GetError()));
  }
}

}  // namespace engine
