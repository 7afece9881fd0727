/*
 * Works out the sizes and the drawn rect of a sprite image. PixelsPerUnit converts sprite pixels
 * to canvas units and is shared by SetNativeSize and the preferred sizes, so a native-sized image
 * matches what it reports to layout. DrawRect derives its rect on each call and leaves the
 * transform unchanged.
 */
#include "engine/ui/image.h"

#include <algorithm>

#include "engine/ui/canvas.h"

namespace engine {

ComponentTypeInfo Image::TypeInfo() {
  return DescribeComponent<Image>("Image", {
      Field("sprite", &Image::m_Sprite),
      EnumField("imageType", &Image::m_Type, {{"Simple", 0}, {"Sliced", 1}, {"Tiled", 2}, {"Filled", 3}}),
      EnumField("fillMethod", &Image::m_FillMethod, {{"Horizontal", 0}, {"Vertical", 1}}),
      Field("fillOrigin", &Image::m_FillOrigin),
      Field("fillAmount", &Image::m_FillAmount),
      Field("preserveAspect", &Image::m_PreserveAspect),
  }, "Graphic");
}

void Image::SetFillAmount(float amount) { m_FillAmount = std::clamp(amount, 0.0f, 1.0f); }

float Image::PixelsPerUnit() const {
  float spritePpu = m_Sprite ? m_Sprite->PixelsPerUnit() : 100.0f;
  Canvas* canvas = GetCanvas();
  float reference = canvas ? canvas->ReferencePixelsPerUnit() : 100.0f;
  // A sprite of 200 pixels per unit on a canvas with reference 100 gives 2, so 64 sprite pixels
  // take 32 units. A reference of zero or less counts as 100, which avoids dividing by it.
  return reference > 0 ? spritePpu / reference : spritePpu / 100.0f;
}

void Image::SetNativeSize() {
  RectTransform* rect = GetRectTransform();
  if (!m_Sprite || !rect) return;
  rect->SetSizeWithCurrentAnchors(m_Sprite->GetRect().Size() / PixelsPerUnit());
}

Rect Image::DrawRect() const {
  RectTransform* transform = GetRectTransform();
  if (!transform) return {};
  Rect r = transform->GetRect();
  if (m_PreserveAspect && m_Sprite && r.width > 0 && r.height > 0) {
    float aspect = m_Sprite->GetRect().width / m_Sprite->GetRect().height;
    glm::vec2 pivot = transform->Pivot();
    // The rect is too wide for the sprite, so the height stays and the width shrinks. A 200x100
    // rect with a square sprite becomes 100 wide, and a pivot of 0.5 moves x by 50, sharing the
    // spare width equally between both sides.
    if (r.width / r.height > aspect) {
      float w = r.height * aspect;
      r.x += (r.width - w) * pivot.x;
      r.width = w;
    } else {
      float h = r.width / aspect;
      r.y += (r.height - h) * pivot.y;
      r.height = h;
    }
  }
  if (m_Type == ImageType::Filled) {
    // TypeInfo exposes the field directly, without SetFillAmount, so the range is enforced here
    // too.
    float amount = std::clamp(m_FillAmount, 0.0f, 1.0f);
    if (m_FillMethod == FillMethod::Horizontal) {
      // The start must move before the width is cut, as it uses the full width. From x 0, width
      // 200 and amount 0.25, x becomes 150 and the width 50, keeping the right edge at 200.
      if (m_FillOrigin == 1) r.x += r.width * (1.0f - amount);
      r.width *= amount;
    } else {
      if (m_FillOrigin == 1) r.y += r.height * (1.0f - amount);
      r.height *= amount;
    }
  }
  return r;
}

float Image::PreferredWidth() { return m_Sprite ? m_Sprite->GetRect().width / PixelsPerUnit() : 0.0f; }
float Image::PreferredHeight() { return m_Sprite ? m_Sprite->GetRect().height / PixelsPerUnit() : 0.0f; }

}  // namespace engine
