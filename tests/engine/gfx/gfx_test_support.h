// Fixture helpers for renderer tests: a world with the UI types, an overlay
// canvas, rect objects placed by their screen rectangle, solid and patterned
// textures, and one headless renderer shared by the whole test program.
#pragma once

#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/gfx/frame_renderer.h"
#include "engine/platform/screen.h"
#include "engine/render/sprite.h"
#include "engine/render/texture2d.h"
#include "engine/scene/rect_transform.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text/font_asset.h"
#include "engine/ui/ui_types.h"

namespace engine::test {

inline const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

inline std::shared_ptr<FontAsset> DejaVu() {
  static std::shared_ptr<FontAsset> font = FontAsset::FromFile("DejaVuSans", kDejaVuSans, kDejaVuSansBold, 24.0f);
  return font;
}

inline std::shared_ptr<Texture2D> SolidTexture(const std::string& name, int w, int h, Color c) {
  std::vector<std::uint8_t> pixels;
  pixels.reserve(static_cast<std::size_t>(w * h * 4));
  for (int i = 0; i < w * h; ++i) {
    for (float v : {c.r, c.g, c.b, c.a}) pixels.push_back(static_cast<std::uint8_t>(v * 255.0f + 0.5f));
  }
  return std::make_shared<Texture2D>(name, w, h, std::move(pixels));
}

// A w x h texture whose four quadrants are red (top left), green (top
// right), blue (bottom left) and white (bottom right), with a one-pixel
// black frame: shows orientation, slicing and cuts at a glance.
inline std::shared_ptr<Texture2D> QuadrantTexture(const std::string& name, int w, int h) {
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t r = 0, g = 0, b = 0;
      const bool frame = x == 0 || y == 0 || x == w - 1 || y == h - 1;
      if (!frame) {
        const bool right = x >= w / 2, bottom = y >= h / 2;
        if (!right && !bottom) r = 255;
        if (right && !bottom) g = 255;
        if (!right && bottom) b = 255;
        if (right && bottom) r = g = b = 255;
      }
      for (std::uint8_t v : {r, g, b, std::uint8_t{255}}) pixels.push_back(v);
    }
  }
  return std::make_shared<Texture2D>(name, w, h, std::move(pixels));
}

inline std::shared_ptr<Sprite> WholeSprite(const std::shared_ptr<Texture2D>& texture, float ppu = 100.0f,
                                           glm::vec4 border = glm::vec4(0.0f)) {
  return std::make_shared<Sprite>(texture->GetName(), texture,
                                  Rect{0, 0, float(texture->Width()), float(texture->Height())},
                                  glm::vec2{0.5f, 0.5f}, ppu, border);
}

class GfxFixture : public ::testing::Test {
 protected:
  // Cameras measure their pixel rect on the engine's screen: make it ours.
  GfxFixture() : m_SavedScreen(GetScreenSize()) {
    SetScreenSize(kWidth, kHeight);
    RegisterUiTypes(world.Types());
  }
  ~GfxFixture() override { SetScreenSize(m_SavedScreen.width, m_SavedScreen.height); }

  // A root overlay canvas covering the whole screen.
  Canvas* MakeCanvas(const std::string& name = "Canvas", int order = 0) {
    SceneObject* object = world.CreateObject(name, nullptr, TransformKind::Rect);
    auto* canvas = object->AddComponent<Canvas>();
    canvas->FitToScreen(screen);
    canvas->SetSortingOrder(order);
    return canvas;
  }

  // A rect object under `parent` covering (x, y, w, h) of the parent's
  // rect, measured from its lower-left corner.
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

  Image* MakeImage(const std::string& name, SceneObject* parent, float x, float y, float w, float h,
                   std::shared_ptr<Sprite> sprite, Color color = {1, 1, 1, 1}) {
    auto* image = MakeRect(name, parent, x, y, w, h)->AddComponent<Image>();
    image->SetSprite(std::move(sprite));
    image->SetColor(color);
    return image;
  }

  // The one headless renderer of the test program (a context is costly).
  static HeadlessRenderer& Renderer() {
    static HeadlessRenderer renderer(kWidth, kHeight);
    return renderer;
  }
  PixelImage Capture() { return Renderer().Capture(world, screen); }

  static constexpr int kWidth = 160;
  static constexpr int kHeight = 120;
  glm::vec2 screen{160.0f, 120.0f};
  World world;
  std::shared_ptr<Texture2D> white = SolidTexture("white", 4, 4, {1, 1, 1, 1});
  std::shared_ptr<Sprite> whiteSprite = WholeSprite(white);

 private:
  ScreenSize m_SavedScreen;
};

// The pixel at (x, y) measured from the picture's lower-left corner, as
// scene coordinates are.
inline Color PixelAt(const PixelImage& image, int x, int y) {
  const std::uint8_t* p = image.Pixel(x, image.height - 1 - y);
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

MATCHER_P2(ColorNear, expected, tolerance, "") {
  return std::abs(arg.r - expected.r) <= tolerance && std::abs(arg.g - expected.g) <= tolerance &&
         std::abs(arg.b - expected.b) <= tolerance && std::abs(arg.a - expected.a) <= tolerance;
}

}  // namespace engine::test
