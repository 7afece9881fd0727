/*
 * Moves RGBA8 pictures between memory and PNG files through SDL surfaces, and compares two of them
 * pixel by pixel. Saving wraps the caller's pixels without copying, while loading converts to one
 * fixed byte order and packs the rows tightly. The comparison relies on that tight layout, and
 * yields both figures and a picture of where the two differ.
 */
#include "engine/gfx/pixel_image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <system_error>

#include <fmt/format.h>

#include "engine/core/exception.h"

namespace engine {
namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace

void SavePng(const PixelImage& image, const std::filesystem::path& path) {
  // The surface below reads height rows of width * 4 bytes straight from the vector, so a shorter
  // buffer would be read past its end.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
    throw EngineException(fmt::format("Failed to write '{}': the picture is empty or malformed.", path.string()));
  }
  std::error_code error;
  // The error code is dropped on purpose of flow: a folder that could not be created makes
  // IMG_SavePNG fail below, and that throws.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
  // ABGR8888 names the packed 32-bit value, which on a little-endian machine lies in memory as R,
  // G, B, A. The surface only borrows the pixels; freeing it leaves the image intact.
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width,
                                                        image.height, 32, image.width * 4, SDL_PIXELFORMAT_ABGR8888));
  if (!surface) throw EngineException(fmt::format("Failed to write '{}': {}.", path.string(), SDL_GetError()));
  if (IMG_SavePNG(surface.get(), path.string().c_str()) != 0) {
    throw EngineException(fmt::format("Failed to write '{}': {}.", path.string(), IMG_GetError()));
  }
}

PixelImage LoadPng(const std::filesystem::path& path) {
  SurfacePtr loaded(IMG_Load(path.string().c_str()));
  if (!loaded) throw EngineException(fmt::format("Failed to read the picture '{}': {}.", path.string(), IMG_GetError()));
  SurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ABGR8888, 0));
  if (!rgba) throw EngineException(fmt::format("Failed to read the picture '{}': {}.", path.string(), SDL_GetError()));
  PixelImage image;
  image.width = rgba->w;
  image.height = rgba->h;
  image.rgba.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
  SDL_LockSurface(rgba.get());
  for (int y = 0; y < image.height; ++y) {
    // SDL may pad rows, so the source advances by pitch and the target by width * 4.
    const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
    std::copy(row, row + image.width * 4, image.rgba.begin() + static_cast<std::ptrdiff_t>(y) * image.width * 4);
  }
  SDL_UnlockSurface(rgba.get());
  return image;
}

ImageDifference CompareImages(const PixelImage& expected, const PixelImage& actual, int channelTolerance) {
  ImageDifference result;
  result.sameSize = expected.width == actual.width && expected.height == actual.height &&
                    expected.rgba.size() == actual.rgba.size();
  if (!result.sameSize) return result;
  // The copy supplies size and storage; the loop then overwrites every pixel.
  result.diff = expected;
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      const std::uint8_t* e = expected.Pixel(x, y);
      const std::uint8_t* a = actual.Pixel(x, y);
      int delta = 0;
      for (int c = 0; c < 4; ++c) delta = std::max(delta, std::abs(int(e[c]) - int(a[c])));
      result.maxChannelDelta = std::max(result.maxChannelDelta, delta);
      std::uint8_t* d = result.diff.Pixel(x, y);
      // The limit is inclusive: with a tolerance of 2, a delta of 2 passes and 3 counts.
      // maxChannelDelta also records deltas within the tolerance.
      if (delta > channelTolerance) {
        ++result.differingPixels;
        d[0] = 255;
        d[1] = d[2] = 0;
      } else {
        // Luminance weighted 3:6:1 is squeezed into 170..255: black gives 170, white 2550 / 10 / 3
        // + 170 = 255. The pale result lets the red pixels stand out.
        const auto grey = static_cast<std::uint8_t>((e[0] * 3 + e[1] * 6 + e[2]) / 10 / 3 + 170);
        d[0] = d[1] = d[2] = grey;
      }
      d[3] = 255;
    }
  }
  return result;
}

}  // namespace engine
