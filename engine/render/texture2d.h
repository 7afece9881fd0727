// Textures: RGBA8 pixel images, the source of sprites and raw images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/color.h"

namespace engine {

// Pixels are stored row by row, top row first, four bytes (R, G, B, A) each.
class Texture2D : public Asset {
 public:
  // Throws EngineException naming the texture unless 0 < width, height <=
  // MaxSize() and pixels holds exactly width * height * 4 bytes.
  Texture2D(std::string name, int width, int height, std::vector<std::uint8_t> pixels);
  const char* TypeName() const override { return "Texture2D"; }

  // Largest accepted width or height.
  static constexpr int MaxSize() { return 16384; }

  int Width() const { return m_Width; }
  int Height() const { return m_Height; }
  const std::vector<std::uint8_t>& Pixels() const { return m_Pixels; }
  // The pixel at column x, row y (row 0 on top) in 0..1 channels. Throws
  // EngineException outside the texture.
  Color GetPixel(int x, int y) const;
  // Moves on each time the pixels change (textures drawn into at run time),
  // so a renderer knows when to upload them again.
  std::uint64_t Version() const { return m_Version; }

 protected:
  // For textures drawn into at run time: the pixels, changed in place
  // (their size stays). Marks the texture changed.
  std::vector<std::uint8_t>& MutablePixels() {
    ++m_Version;
    return m_Pixels;
  }

 private:
  int m_Width;
  int m_Height;
  std::vector<std::uint8_t> m_Pixels;
  std::uint64_t m_Version = 0;
};

}  // namespace engine
