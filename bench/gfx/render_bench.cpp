// A frame of 20 open forms with 100 widgets each plus 200 world sprites:
// the frame alone (world update), the frame with its draw list built (the
// renderer's CPU side), and the frame rendered and read back headless.
// Prints the draw calls and the costs beside the plain frame.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/camera/camera.h"
#include "engine/gfx/frame_renderer.h"
#include "engine/platform/screen.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture2d.h"
#include "engine/scene/rect_transform.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/text/font_asset.h"
#include "engine/ui/ui_types.h"

namespace {

// Each form has its own canvas, so the scene holds 20 canvases, 2000 widgets and 200 sprites.
constexpr int kForms = 20;
constexpr int kWidgets = 100;
constexpr int kSprites = 200;
constexpr int kWidth = 540, kHeight = 960;  // the picture: half the 1080x1920 screen

// Builds a 32 x 32 texture at four bytes per pixel, 4096 bytes in all. Every byte has the value of
// shade, so the picture is one flat tone.
std::shared_ptr<engine::Texture2D> Texture(const char* name, std::uint8_t shade) {
  std::vector<std::uint8_t> pixels(32 * 32 * 4, shade);
  return std::make_shared<engine::Texture2D>(name, 32, 32, std::move(pixels));
}

// The shared test world. The constructor fills it once, and the measured code then only steps and
// draws it, so the object count stays the same from case to case.
struct Scene {
  engine::World world;
  std::shared_ptr<engine::FontAsset> font =
      engine::FontAsset::FromFile("DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

  Scene() {
    engine::RegisterUiTypes(world.Types());
    auto atlas = Texture("widgets", 200);
    // The sliced images below need a border: 8 on each side of the 32 x 32 rect leaves a 16 x 16
    // centre.
    auto panel = std::make_shared<engine::Sprite>("panel", atlas, engine::Rect{0, 0, 32, 32}, glm::vec2{0.5f, 0.5f},
                                                  100.0f, glm::vec4(8.0f));
    auto photo = Texture("photo", 120);
    for (int f = 0; f < kForms; ++f) {
      engine::SceneObject* form = world.CreateObject("Form" + std::to_string(f), nullptr, engine::TransformKind::Rect);
      auto* canvas = form->AddComponent<engine::Canvas>();
      canvas->FitToScreen({1080, 1920});
      // Each form gets its own order, 0 to 19, so the overlapping forms stack in a fixed sequence.
      canvas->SetSortingOrder(f);
      for (int w = 0; w < kWidgets; ++w) {
        engine::SceneObject* widget = world.CreateObject("W", form->GetTransform(), engine::TransformKind::Rect);
        auto* rect = widget->GetRectTransform();
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({0, 0});
        rect->SetPivot({0, 0});
        rect->SetSizeDelta({200, 60});
        // Lays the widgets out in 5 columns and 20 rows, shifted by one unit per form. For f = 3
        // and w = 37 this gives x = 2 * 210 + 3 = 423 and y = 7 * 95 + 3 = 668. The furthest
        // widget (f = 19, w = 99) starts at 859, 1824 and ends at 1059, 1884, still inside the
        // 1080 x 1920 screen.
        rect->SetAnchoredPosition({float((w % 5) * 210 + f), float((w / 5) * 95 + f)});
        // Per form this makes 25 sliced images, 25 raw images and 50 labels. Neighbouring widgets
        // differ in kind, so the draw list has to cope with a mixed sequence.
        switch (w % 4) {
          case 0: {
            auto* image = widget->AddComponent<engine::Image>();
            image->SetSprite(panel);
            image->SetType(engine::ImageType::Sliced);
            break;
          }
          case 1: widget->AddComponent<engine::RawImage>()->SetTexture(photo); break;
          default: {
            auto* label = widget->AddComponent<engine::RichTextLabel>();
            label->SetFont(font);
            label->SetFontSize(24);
            // Remainder 2 gives plain text and remainder 3 gives text with markup, so both label
            // paths are measured.
            label->SetText(w % 4 == 2 ? "Label text" : "<b>Gold</b> 1234");
            break;
          }
        }
      }
    }
    engine::SceneObject* cameraObject = world.CreateObject("Camera");
    cameraObject->GetTransform()->SetPosition({0, 0, -10});
    cameraObject->AddComponent<engine::Camera>()->SetOrthographicSize(10);
    auto spriteTexture = Texture("sprites", 90);
    auto sprite = std::make_shared<engine::Sprite>("s", spriteTexture, engine::Rect{0, 0, 32, 32});
    for (int s = 0; s < kSprites; ++s) {
      auto* renderer = world.CreateObject("Sprite")->AddComponent<engine::SpriteRenderer>();
      renderer->SetSprite(sprite);
      // Orders cycle through 0 to 6, so sprites created one after another do not share an order
      // although they share one texture.
      renderer->SetSortingOrder(s % 7);
      // A grid of 20 columns and 10 rows: s = 47 lands at x = 7 - 10 = -3 and y = 2 - 5 = -3.
      renderer->GetTransform()->SetPosition({float(s % 20) - 10.0f, float(s / 20) - 5.0f, 0});
    }
  }
};

// Built on the first call and then shared by the benchmarks and the summary, so the world keeps
// advancing from one to the next. Callers fetch it before their timed loop to keep the
// construction out of the figures.
Scene& TheScene() {
  static Scene scene;
  return scene;
}

engine::HeadlessRenderer& TheRenderer() {
  static engine::HeadlessRenderer renderer(kWidth, kHeight);
  return renderer;
}

// Must agree with the size given to FitToScreen and to SetScreenSize in main. It is twice kWidth x
// kHeight in each direction.
constexpr glm::vec2 kScreen{1080.0f, 1920.0f};

void BM_FrameOnly(benchmark::State& state) {
  Scene& scene = TheScene();
  for (auto _ : state) scene.world.Step(1.0 / 60.0);
}
BENCHMARK(BM_FrameOnly)->Unit(benchmark::kMicrosecond);

void BM_FrameAndDrawList(benchmark::State& state) {
  Scene& scene = TheScene();
  // The drawer, atlas and list live outside the loop, so whatever they retain carries over from
  // frame to frame.
  engine::SceneDrawer drawer;
  engine::GlyphAtlas atlas;
  engine::DrawList list;
  engine::DrawFrameInfo info;
  info.screenSize = kScreen;
  // Picture pixels per screen unit: 540 / 1080 = 960 / 1920 = 0.5.
  info.pixelScale = 0.5f;
  for (auto _ : state) {
    scene.world.Step(1.0 / 60.0);
    drawer.Build(scene.world, info, atlas, list);
    benchmark::DoNotOptimize(list.Vertices().data());
  }
  // Read after the loop, so the counters describe the last list built.
  state.counters["batches"] = static_cast<double>(list.Batches().size());
  state.counters["quads"] = static_cast<double>(list.ElementCount());
}
BENCHMARK(BM_FrameAndDrawList)->Unit(benchmark::kMicrosecond);

void BM_FrameRenderedHeadless(benchmark::State& state) {
  Scene& scene = TheScene();
  engine::HeadlessRenderer& renderer = TheRenderer();
  for (auto _ : state) {
    scene.world.Step(1.0 / 60.0);
    renderer.Frame().Render(scene.world, kScreen, kWidth, kHeight);
    // GL may queue commands and return early; waiting here puts their execution inside the timed
    // iteration.
    glFinish();  // the software rasteriser's work counts too
  }
  state.counters["draw_calls"] = renderer.DrawCalls();
}
BENCHMARK(BM_FrameRenderedHeadless)->Unit(benchmark::kMicrosecond);

// One plain summary: the three costs side by side, from one fresh timing of
// each (the benchmark rows above carry the statistics).
void PrintSummary() {
  using Clock = std::chrono::steady_clock;
  Scene& scene = TheScene();
  engine::HeadlessRenderer& renderer = TheRenderer();
  engine::SceneDrawer drawer;
  engine::GlyphAtlas atlas;
  engine::DrawList list;
  engine::DrawFrameInfo info;
  info.screenSize = kScreen;
  // Runs the body once untimed to warm it up, then returns the mean of 20 timed runs in
  // microseconds: 30000 us in total gives 1500.
  auto time = [&](auto&& body) {
    body();
    const auto start = Clock::now();
    for (int i = 0; i < 20; ++i) body();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / 20.0;
  };
  const double frame = time([&] { scene.world.Step(1.0 / 60.0); });
  const double built = time([&] {
    scene.world.Step(1.0 / 60.0);
    drawer.Build(scene.world, info, atlas, list);
  });
  const double rendered = time([&] {
    scene.world.Step(1.0 / 60.0);
    renderer.Frame().Render(scene.world, kScreen, kWidth, kHeight);
    glFinish();
  });
  // The quad and draw call counts come from the renderer's last frame, so this must follow the
  // rendered timing. Both ratios divide by the plain frame, which is part of the other two costs.
  std::printf(
      "%d forms x %d widgets + %d sprites: %zu quads in %d draw calls; frame %.0f us, with draw list %.0f us "
      "(%.2fx), rendered %dx%d headless %.0f us (%.2fx)\n",
      kForms, kWidgets, kSprites, renderer.Frame().LastDrawList().ElementCount(), renderer.DrawCalls(), frame, built,
      built / frame, kWidth, kHeight, rendered, rendered / frame);
}

}  // namespace

int main(int argc, char** argv) {
  // Must precede the first TheScene call, since the scene is built lazily and its canvases are
  // fitted to this same size.
  engine::SetScreenSize(1080, 1920);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  PrintSummary();
  benchmark::Shutdown();
  return 0;
}
