// Pixel images: RGBA8 pictures read back from the GPU, saved to and loaded
// from PNG, and compared with a tolerance (reference pictures).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace engine {

// Rows top first, four bytes (R, G, B, A) per pixel.
struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  std::uint8_t* Pixel(int x, int y) { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
  const std::uint8_t* Pixel(int x, int y) const {
    return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
  }
};

// Writes a PNG (parent folders are created). Throws EngineException naming
// the path on failure.
void SavePng(const PixelImage& image, const std::filesystem::path& path);
// Reads a PNG (any colour type, converted to RGBA8). Throws EngineException
// naming the path when it is missing or not a picture.
PixelImage LoadPng(const std::filesystem::path& path);

struct ImageDifference {
  bool sameSize = false;
  int maxChannelDelta = 0;       // largest difference of one channel
  std::size_t differingPixels = 0;  // pixels with a channel off by more than the tolerance
  // Grey copy of the expected picture with differing pixels in red (empty
  // when the sizes differ).
  PixelImage diff;
};

// Compares two pictures; a pixel differs when a channel is off by more than
// `channelTolerance`.
ImageDifference CompareImages(const PixelImage& expected, const PixelImage& actual, int channelTolerance);

}  // namespace engine
