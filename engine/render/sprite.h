// Sprites: a rectangle of a texture with a pivot, a scale and 9-slice borders.
#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/asset.h"
#include "engine/render/texture2d.h"
#include "engine/scene/rect_transform.h"

namespace engine {

// `rect` is in texture pixels: x, y is the top-left corner measured from the
// texture's top-left, y downwards. `pivot` is normalised within the sprite,
// (0, 0) its bottom-left. `border` is left, bottom, right, top in pixels.
class Sprite : public Asset {
 public:
  // Throws EngineException naming the sprite when the texture is missing, the
  // rect is empty or leaves the texture, pixelsPerUnit is not > 0, or the
  // borders are negative or wider than the rect.
  Sprite(std::string name, std::shared_ptr<Texture2D> texture, Rect rect, glm::vec2 pivot = {0.5f, 0.5f},
         float pixelsPerUnit = 100.0f, glm::vec4 border = glm::vec4(0.0f));
  const char* TypeName() const override { return "Sprite"; }

  const std::shared_ptr<Texture2D>& GetTexture() const { return m_Texture; }
  const Rect& GetRect() const { return m_Rect; }
  glm::vec2 Pivot() const { return m_Pivot; }
  float PixelsPerUnit() const { return m_PixelsPerUnit; }
  glm::vec4 Border() const { return m_Border; }
  // Texture coordinates of the rect: (u0, v0, u1, v1), v = 0 at the bottom row.
  glm::vec4 UvRect() const;

 private:
  std::shared_ptr<Texture2D> m_Texture;
  Rect m_Rect;
  glm::vec2 m_Pivot;
  float m_PixelsPerUnit;
  glm::vec4 m_Border;
};

}  // namespace engine
