/*
 * Checks a sprite's geometry once, on construction, and turns its pixel rect into texture
 * coordinates. The class has no setters, so UvRect can divide by the texture size without testing
 * again.
 */
#include "engine/render/sprite.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/exception.h"

namespace engine {

Sprite::Sprite(std::string name, std::shared_ptr<Texture2D> texture, Rect rect, glm::vec2 pivot, float pixelsPerUnit,
               glm::vec4 border)
    : Asset(std::move(name)),
      m_Texture(std::move(texture)),
      m_Rect(rect),
      m_Pivot(pivot),
      m_PixelsPerUnit(pixelsPerUnit),
      m_Border(border) {
  // Must come first, as the rect check reads the texture's size. It tests the member because the
  // parameter has been moved from.
  if (!m_Texture) throw EngineException(fmt::format("Sprite '{}' has no texture.", GetName()));
  // Comparisons with NaN are false, so the range tests below would let one through without this.
  bool finite = std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
                std::isfinite(rect.height);
  if (!finite || rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 ||
      rect.x + rect.width > static_cast<float>(m_Texture->Width()) ||
      rect.y + rect.height > static_cast<float>(m_Texture->Height())) {
    throw EngineException(fmt::format("Invalid rect ({}, {}, {}, {}) of sprite '{}'; expected a non-empty rect inside "
                                      "texture '{}' ({}x{}).",
                                      rect.x, rect.y, rect.width, rect.height, GetName(), m_Texture->GetName(),
                                      m_Texture->Width(), m_Texture->Height()));
  }
  // Written as a negation so that NaN fails too.
  if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit)) {
    throw EngineException(fmt::format("Invalid pixelsPerUnit {} of sprite '{}'; expected > 0.", pixelsPerUnit, GetName()));
  }
  // Opposite borders may meet but not overlap: on a rect 30 wide, left 10 and right 20 pass, 10
  // and 21 do not.
  if (!(border.x >= 0 && border.y >= 0 && border.z >= 0 && border.w >= 0) || border.x + border.z > rect.width ||
      border.y + border.w > rect.height) {
    throw EngineException(fmt::format("Invalid border ({}, {}, {}, {}) of sprite '{}'; expected non-negative borders "
                                      "within the {}x{} rect.",
                                      border.x, border.y, border.z, border.w, GetName(), rect.width, rect.height));
  }
}

glm::vec4 Sprite::UvRect() const {
  float w = static_cast<float>(m_Texture->Width());
  float h = static_cast<float>(m_Texture->Height());
  // The rect counts y down from the top while v counts up, so the bottom edge gives v0. Rect (10,
  // 20, 30, 40) in a 100x200 texture gives (0.1, 0.7, 0.4, 0.9).
  return {m_Rect.x / w, 1.0f - (m_Rect.y + m_Rect.height) / h, (m_Rect.x + m_Rect.width) / w, 1.0f - m_Rect.y / h};
}

}  // namespace engine
