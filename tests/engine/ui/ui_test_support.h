// Fixture helpers for UI tests: a world with the UI types, an overlay
// canvas covering a screen, rect objects placed by their screen rectangle.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/scene/rect_transform.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/text/font_asset.h"
#include "engine/ui/ui_types.h"

namespace engine::test {

inline const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

inline std::shared_ptr<FontAsset> DejaVu() {
  static std::shared_ptr<FontAsset> font = FontAsset::FromFile("DejaVuSans", kDejaVuSans, kDejaVuSansBold);
  return font;
}

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() { RegisterUiTypes(world.Types()); }

  // A root overlay canvas with a raycaster covering an 800x600 screen.
  Canvas* MakeCanvas(const std::string& name = "Canvas") {
    SceneObject* object = world.CreateObject(name, nullptr, TransformKind::Rect);
    auto* canvas = object->AddComponent<Canvas>();
    object->AddComponent<GraphicRaycaster>();
    canvas->FitToScreen({800, 600});
    return canvas;
  }

  // A rect object under `parent` whose rect covers the screen rectangle
  // (x, y, w, h) when `parent` covers the whole screen from the origin.
  SceneObject* MakeRect(const std::string& name, SceneObject* parent, float x, float y, float w, float h) {
    SceneObject* object = world.CreateObject(name, parent->GetTransform(), TransformKind::Rect);
    RectTransform* rect = object->GetRectTransform();
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({0, 0});
    rect->SetPivot({0, 0});
    rect->SetSizeDelta({w, h});
    rect->SetAnchoredPosition({x, y});
    return object;
  }

  World world;
};

}  // namespace engine::test
