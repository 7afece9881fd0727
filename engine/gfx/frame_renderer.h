// Frame renderers: the scene drawer, glyph atlas, draw list and GL
// renderer together — what the window and headless pictures share.
#pragma once

#include <filesystem>
#include <memory>

#include <glm/glm.hpp>

#include "engine/gfx/draw_list.h"
#include "engine/gfx/gl_renderer.h"
#include "engine/gfx/glyph_atlas.h"
#include "engine/gfx/headless_context.h"
#include "engine/gfx/pixel_image.h"
#include "engine/gfx/scene_drawer.h"

namespace engine {

class World;

class FrameRenderer {
 public:
  // Needs a current ES 3 context; throws EngineException like GlRenderer.
  FrameRenderer() = default;

  // Draws the world, laid out in `logicalSize` pixels, into the bound
  // framebuffer of the target size (scaled to fit, centred).
  void Render(World& world, glm::vec2 logicalSize, int targetWidth, int targetHeight);
  int DrawCalls() const { return m_Gl.DrawCalls(); }
  const DrawList& LastDrawList() const { return m_List; }
  const GlyphAtlas& Atlas() const { return m_Atlas; }
  const GlRenderer& Gl() const { return m_Gl; }

 private:
  SceneDrawer m_Drawer;
  GlyphAtlas m_Atlas;
  DrawList m_List;
  GlRenderer m_Gl;
};

// Pictures without a display: a headless context, an offscreen target and
// a frame renderer.
class HeadlessRenderer {
 public:
  // Throws EngineException when no headless context can be made.
  HeadlessRenderer(int width, int height);
  ~HeadlessRenderer();
  HeadlessRenderer(const HeadlessRenderer&) = delete;
  HeadlessRenderer& operator=(const HeadlessRenderer&) = delete;

  // Renders the world (laid out in `logicalSize`) and reads the picture
  // back; makes this renderer's context current first.
  PixelImage Capture(World& world, glm::vec2 logicalSize);
  int DrawCalls() const { return m_Frame->DrawCalls(); }
  FrameRenderer& Frame() { return *m_Frame; }
  const HeadlessContext& Context() const { return *m_Context; }

 private:
  std::unique_ptr<HeadlessContext> m_Context;
  std::unique_ptr<OffscreenTarget> m_Target;
  std::unique_ptr<FrameRenderer> m_Frame;
};

}  // namespace engine
