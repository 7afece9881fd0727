// Raw images: a whole texture (or a part of it by uvRect) in the object's rect.
#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/render/texture2d.h"
#include "engine/ui/graphic.h"

namespace engine {

class RawImage : public Graphic {
 public:
  const char* TypeName() const override { return "RawImage"; }
  static ComponentTypeInfo TypeInfo();

  const std::shared_ptr<Texture2D>& GetTexture() const { return m_Texture; }
  void SetTexture(std::shared_ptr<Texture2D> texture) { m_Texture = std::move(texture); }
  // x, y, width, height in texture coordinates (0..1); default the whole texture.
  glm::vec4 UvRect() const { return m_UvRect; }
  void SetUvRect(const glm::vec4& rect) { m_UvRect = rect; }
  // Resizes the rect to the texture's pixel size times the uv rect's size.
  void SetNativeSize();

 private:
  std::shared_ptr<Texture2D> m_Texture;
  glm::vec4 m_UvRect{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace engine
