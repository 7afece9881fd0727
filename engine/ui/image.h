// Images: a sprite drawn in the object's rect, optionally filled part-way.
#pragma once

#include <memory>

#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_element.h"

namespace engine {

enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
enum class FillMethod { Horizontal = 0, Vertical = 1 };

class Image : public Graphic, public ILayoutElement {
 public:
  const char* TypeName() const override { return "Image"; }
  static ComponentTypeInfo TypeInfo();

  const std::shared_ptr<Sprite>& GetSprite() const { return m_Sprite; }
  // Null clears it (nothing is drawn).
  void SetSprite(std::shared_ptr<Sprite> sprite) { m_Sprite = std::move(sprite); }
  ImageType Type() const { return m_Type; }
  void SetType(ImageType type) { m_Type = type; }
  FillMethod GetFillMethod() const { return m_FillMethod; }
  void SetFillMethod(FillMethod method) { m_FillMethod = method; }
  // 0: fill from the left / bottom, 1: from the right / top.
  int FillOrigin() const { return m_FillOrigin; }
  void SetFillOrigin(int origin) { m_FillOrigin = origin == 1 ? 1 : 0; }
  float FillAmount() const { return m_FillAmount; }
  // Clamped to 0..1.
  void SetFillAmount(float amount);
  bool PreserveAspect() const { return m_PreserveAspect; }
  void SetPreserveAspect(bool value) { m_PreserveAspect = value; }

  // Sprite pixels per canvas unit: sprite ppu / canvas reference ppu.
  float PixelsPerUnit() const;
  // Resizes the rect to the sprite's rect size / PixelsPerUnit() (along the
  // current anchors). Nothing without a sprite or a rect transform.
  void SetNativeSize();
  // The local rect that is drawn: the object's rect, shrunk to the sprite's
  // aspect around the pivot when preserving aspect, cut by the fill amount
  // for filled images.
  Rect DrawRect() const;

  float PreferredWidth() override;
  float PreferredHeight() override;

 private:
  std::shared_ptr<Sprite> m_Sprite;
  ImageType m_Type = ImageType::Simple;
  FillMethod m_FillMethod = FillMethod::Horizontal;
  int m_FillOrigin = 0;
  float m_FillAmount = 1.0f;
  bool m_PreserveAspect = false;
};

}  // namespace engine
