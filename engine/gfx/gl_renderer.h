// The GL renderer: executes draw lists with OpenGL ES 3.0 on the current
// context (the window's or the headless one). Textures are uploaded once
// and freed when their asset dies; one draw call per batch.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/gfx/draw_list.h"
#include "engine/gfx/glyph_atlas.h"
#include "engine/gfx/pixel_image.h"

namespace engine {

class Object;

// Where the logical screen lands in a target of this size: scaled to fit,
// centred, aspect kept (x, y, width, height in target pixels, y up).
glm::vec4 FitRect(glm::vec2 logicalSize, int targetWidth, int targetHeight);

class GlRenderer {
 public:
  // Needs a current ES 3 context. Throws EngineException when the shaders
  // do not compile or link (the log is in the message).
  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Draws the list into the bound framebuffer of the given size: the bars
  // around the fitted screen are cleared to black.
  void Draw(const DrawList& list, GlyphAtlas& atlas, glm::vec2 logicalSize, int targetWidth, int targetHeight);
  // Draw calls of the last Draw.
  int DrawCalls() const { return m_DrawCalls; }
  // Textures held on the GPU (tests).
  std::size_t TextureCount() const { return m_Textures.size(); }

 private:
  struct CachedTexture {
    std::weak_ptr<const Object> owner;  // empty: not shared, freed after the frame
    unsigned id = 0;
    std::uint64_t frame = 0;  // the Draw that uploaded it
  };
  unsigned TextureFor(const Texture2D* texture);
  unsigned GlyphPage(GlyphAtlas& atlas, int page);
  void ReleaseDeadTextures();

  unsigned m_Program = 0;
  unsigned m_VertexArray = 0;
  unsigned m_VertexBuffer = 0;
  unsigned m_IndexBuffer = 0;
  std::size_t m_VertexCapacity = 0;
  std::size_t m_IndexCapacity = 0;
  unsigned m_White = 0;
  std::vector<unsigned> m_GlyphPages;
  std::unordered_map<const Texture2D*, CachedTexture> m_Textures;
  std::vector<const Texture2D*> m_Dead;
  int m_DrawCalls = 0;
  std::uint64_t m_Frame = 0;
  struct Uniforms {
    int viewProjection, textures[kMaxBatchTextures], alphaOnly, gray, fill, hole, holeCenter, holeSize, hasAlphaMask,
        alphaMask;
  } m_Uniform{};
};

// A framebuffer object with an RGBA8 colour buffer, the target of headless
// frames.
class OffscreenTarget {
 public:
  // Throws EngineException when the framebuffer is incomplete.
  OffscreenTarget(int width, int height);
  ~OffscreenTarget();
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;

  void Bind() const;
  int Width() const { return m_Width; }
  int Height() const { return m_Height; }
  // The colour buffer, top row first.
  PixelImage Read() const;

 private:
  int m_Width, m_Height;
  unsigned m_Framebuffer = 0;
  unsigned m_Colour = 0;
};

}  // namespace engine
