/*
 * Builds a frame's draw data by appending: elements add vertices and indices to the end of shared
 * arrays, and BatchFor decides whether an element extends the newest batch or starts another.
 * Passes and batches describe their contents by first position and count, so insertion order is
 * drawing order. The reference BatchFor returns points into m_Batches and is good only until
 * another batch is added.
 */
#include "engine/gfx/draw_list.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::uint32_t PackColor(const Color& color) {
  auto byte = [](float v) -> std::uint32_t {
    // Clamping would let NaN through to lround, whose result is then unspecified. Infinity also
    // becomes 0, not 255.
    if (!std::isfinite(v)) return 0;
    return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  // Little-endian memory order R, G, B, A, as the vertex attribute reads it.
  return byte(color.r) | (byte(color.g) << 8) | (byte(color.b) << 16) | (byte(color.a) << 24);
}

void DrawList::Clear() {
  m_Vertices.clear();
  m_Indices.clear();
  m_Batches.clear();
  m_Passes.clear();
  m_Elements = 0;
}

void DrawList::BeginPass(const glm::mat4& viewProjection, const glm::vec4& viewport, std::optional<Color> clear) {
  DrawPass pass;
  pass.viewProjection = viewProjection;
  pass.viewport = viewport;
  pass.clear = clear;
  pass.firstBatch = m_Batches.size();
  m_Passes.push_back(pass);
}

DrawBatch& DrawList::BatchFor(const DrawTexture& texture, const DrawEffect& effect, const DrawClip& clip, float& slot) {
  // An element added before any BeginPass still needs a pass to belong to, as back() on an empty
  // vector is undefined.
  if (m_Passes.empty()) BeginPass(glm::mat4(1.0f), glm::vec4(0.0f), std::nullopt);
  DrawPass& pass = m_Passes.back();
  const bool white = texture.asset == nullptr && !texture.IsGlyphPage();
  // Only the newest batch is tried, because joining an older one would change the drawing order.
  // The count check keeps a new pass from extending the previous pass's batch.
  if (pass.batchCount > 0) {
    DrawBatch& last = m_Batches.back();
    if (last.effect == effect && last.clip == clip) {
      // Plain white takes no texture slot, so it fits even into a batch whose slots are full.
      if (white) {
        slot = -1.0f;
        return last;
      }
      for (int i = 0; i < last.textureCount; ++i) {
        if (last.textures[static_cast<std::size_t>(i)] == texture) {
          slot = static_cast<float>(i);
          return last;
        }
      }
      if (last.textureCount < kMaxBatchTextures) {
        last.textures[static_cast<std::size_t>(last.textureCount)] = texture;
        slot = static_cast<float>(last.textureCount++);
        return last;
      }
    }
  }
  DrawBatch batch;
  batch.effect = effect;
  batch.clip = clip;
  batch.firstIndex = static_cast<std::uint32_t>(m_Indices.size());
  if (white) {
    slot = -1.0f;
  } else {
    batch.textures[0] = texture;
    batch.textureCount = 1;
    slot = 0.0f;
  }
  m_Batches.push_back(batch);
  ++pass.batchCount;
  return m_Batches.back();
}

void DrawList::AddQuad(const DrawTexture& texture, const DrawEffect& effect, const DrawClip& clip,
                       const std::array<DrawVertex, 4>& corners) {
  float slot = -1.0f;
  DrawBatch& batch = BatchFor(texture, effect, clip, slot);
  const auto base = static_cast<std::uint32_t>(m_Vertices.size());
  for (DrawVertex v : corners) {
    v.slot = slot;
    m_Vertices.push_back(v);
  }
  // Corners 0, 1, 2 and 0, 2, 3 form the two triangles; base shifts them to this quad's place in
  // the shared vertex array.
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m_Indices.push_back(base + i);
  batch.indexCount += 6;
  ++m_Elements;
}

void DrawList::AddStrip(const DrawTexture& texture, const DrawEffect& effect, const DrawClip& clip,
                        const DrawVertex* vertices, std::size_t count) {
  if (count < 4) return;
  float slot = -1.0f;
  DrawBatch& batch = BatchFor(texture, effect, clip, slot);
  const auto base = static_cast<std::uint32_t>(m_Vertices.size());
  for (std::size_t i = 0; i < count; ++i) {
    DrawVertex v = vertices[i];
    v.slot = slot;
    m_Vertices.push_back(v);
  }
  // Neighbouring quads share two vertices, so 6 vertices give 2 quads. An odd last vertex is
  // stored but not indexed.
  for (std::uint32_t i = 0; i + 3 < count; i += 2) {
    for (std::uint32_t k : {0u, 1u, 3u, 0u, 3u, 2u}) m_Indices.push_back(base + i + k);
    batch.indexCount += 6;
    ++m_Elements;
  }
}

}  // namespace engine
