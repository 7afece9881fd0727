/*
 * Checks a texture's sides and byte count when it is built, so that a pixel lookup needs just a
 * bounds check before it indexes the byte array.
 */
#include "engine/render/texture2d.h"

#include <fmt/format.h>

#include "engine/core/exception.h"

namespace engine {

Texture2D::Texture2D(std::string name, int width, int height, std::vector<std::uint8_t> pixels)
    : Asset(std::move(name)), m_Width(width), m_Height(height), m_Pixels(std::move(pixels)) {
  if (width <= 0 || height <= 0 || width > MaxSize() || height > MaxSize()) {
    // The parameter name is already moved from here, so the message reads the stored one.
    throw EngineException(fmt::format("Invalid size {}x{} of texture '{}'; expected 1..{} per side.", width, height,
                                      GetName(), MaxSize()));
  }
  // Computed after the side check, since a negative side would turn into a huge size_t. A 2x3
  // texture needs 24 bytes.
  std::size_t expected = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  if (m_Pixels.size() != expected) {
    throw EngineException(fmt::format("Invalid pixel data of texture '{}': {} bytes; expected {} for {}x{} RGBA.",
                                      GetName(), m_Pixels.size(), expected, width, height));
  }
}

Color Texture2D::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) {
    throw EngineException(fmt::format("Pixel ({}, {}) lies outside texture '{}' ({}x{}).", x, y, GetName(), m_Width,
                                      m_Height));
  }
  // With width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
  const std::uint8_t* p = &m_Pixels[(static_cast<std::size_t>(y) * m_Width + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

}  // namespace engine
