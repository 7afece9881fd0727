/*
 * Registers the texture and uv rect as fields under Graphic and sizes the rect to the pixels that
 * the uv rect covers.
 */
#include "engine/ui/raw_image.h"

#include <cmath>

namespace engine {

ComponentTypeInfo RawImage::TypeInfo() {
  return DescribeComponent<RawImage>("RawImage", {
      Field("texture", &RawImage::m_Texture),
      Field("uvRect", &RawImage::m_UvRect),
  }, "Graphic");
}

void RawImage::SetNativeSize() {
  RectTransform* rect = GetRectTransform();
  if (!m_Texture || !rect) return;
  // A 256 x 128 texture with a uv rect 0.5 wide and 1 high gives 128 x 128.
  glm::vec2 size{std::round(static_cast<float>(m_Texture->Width()) * m_UvRect.z),
                 std::round(static_cast<float>(m_Texture->Height()) * m_UvRect.w)};
  rect->SetSizeWithCurrentAnchors(size);
}

}  // namespace engine
