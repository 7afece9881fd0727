/*
 * Runs a frame in two stages: the drawer builds the draw list from the world, then the GL renderer
 * executes it into the bound framebuffer. Capture puts an offscreen target around this and reads
 * the picture back. The context must be current throughout.
 */
#include "engine/gfx/frame_renderer.h"

#include "engine/scene/world.h"

namespace engine {

void FrameRenderer::Render(World& world, glm::vec2 logicalSize, int targetWidth, int targetHeight) {
  DrawFrameInfo info;
  info.screenSize = logicalSize;
  const glm::vec4 fit = FitRect(logicalSize, targetWidth, targetHeight);
  info.pixelScale = logicalSize.x > 0.0f ? fit.z / logicalSize.x : 1.0f;
  m_Drawer.Build(world, info, m_Atlas, m_List);
  m_Gl.Draw(m_List, m_Atlas, logicalSize, targetWidth, targetHeight);
}

HeadlessRenderer::HeadlessRenderer(int width, int height)
    : m_Context(std::make_unique<HeadlessContext>()),
      m_Target(std::make_unique<OffscreenTarget>(width, height)),
      m_Frame(std::make_unique<FrameRenderer>()) {}

HeadlessRenderer::~HeadlessRenderer() {
  m_Context->MakeCurrent();  // GL objects go with the context they were made in
  // Both are reset while m_Context still exists; it is destroyed afterwards, with the remaining
  // members.
  m_Frame.reset();
  m_Target.reset();
}

PixelImage HeadlessRenderer::Capture(World& world, glm::vec2 logicalSize) {
  m_Context->MakeCurrent();
  m_Target->Bind();
  m_Frame->Render(world, logicalSize, m_Target->Width(), m_Target->Height());
  return m_Target->Read();
}

}  // namespace engine
