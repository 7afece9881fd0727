// Draw lists: the frame as the GPU will see it — passes (a projection, a
// viewport, an optional clear) holding batches of indexed triangles that
// share a draw state. Built on the CPU from the scene, executed by the GL
// renderer; nothing here touches the GPU, so it can be built and inspected
// without a context.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.h"

namespace engine {

class Texture2D;

// One vertex. `uv` addresses the texture with t = 0 on its top row; `local`
// runs 0..1 across the drawn element (fill and mask effects read it);
// `slot` picks the batch texture (-1: plain white).
struct DrawVertex {
  glm::vec3 position{0.0f};
  glm::vec2 uv{0.0f};
  glm::vec2 local{0.0f};
  std::uint32_t color = 0xffffffffu;  // R, G, B, A bytes in memory order
  float slot = -1.0f;
};

// A texture a vertex can sample: an asset texture, or a page of the glyph
// atlas (coverage only: sampled as alpha).
struct DrawTexture {
  const Texture2D* asset = nullptr;
  int glyphPage = -1;
  bool IsGlyphPage() const { return glyphPage >= 0; }
  friend bool operator==(const DrawTexture&, const DrawTexture&) = default;
};

enum class HoleShape : std::uint8_t { None = 0, Circle = 1, Rect = 2 };

// What a material asks of the fragment shader. Elements whose effects are
// equal can share a batch.
struct DrawEffect {
  bool grayScale = false;        // "_IsGrayScale" != 0
  float fill = 1.0f;             // "_Fullnes": visible part from the bottom, 0..1
  HoleShape hole = HoleShape::None;
  glm::vec2 holeCenter{0.0f};    // "_Center" in the pass's coordinates
  glm::vec2 holeSize{0.0f};      // radius ("_Slider") or width, height ("_SliderX", "_SliderY")
  const Texture2D* alphaMask = nullptr;  // "_AlphaTex": painted parts become transparent
  friend bool operator==(const DrawEffect&, const DrawEffect&) = default;
};

// Scissor rectangle in the pass's logical pixels (x, y, width, height);
// none when `enabled` is false.
struct DrawClip {
  bool enabled = false;
  glm::vec4 rect{0.0f};
  friend bool operator==(const DrawClip&, const DrawClip&) = default;
};

inline constexpr int kMaxBatchTextures = 4;

struct DrawBatch {
  DrawEffect effect;
  DrawClip clip;
  std::array<DrawTexture, kMaxBatchTextures> textures{};
  int textureCount = 0;
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
};

struct DrawPass {
  glm::mat4 viewProjection{1.0f};
  glm::vec4 viewport{0.0f};  // logical pixels: x, y, width, height
  std::optional<Color> clear;
  std::size_t firstBatch = 0;
  std::size_t batchCount = 0;
};

// Quads and triangle strips appended in draw order; consecutive elements
// merge into one batch while their effect and clip agree and the batch has
// room for their texture. Clear keeps the storage, so a steady frame
// allocates nothing.
class DrawList {
 public:
  void Clear();
  // Starts a pass; later elements belong to it.
  void BeginPass(const glm::mat4& viewProjection, const glm::vec4& viewport, std::optional<Color> clear);

  // Four corners in the order bottom-left, top-left, top-right, bottom-right.
  // Their `slot` is filled in here.
  void AddQuad(const DrawTexture& texture, const DrawEffect& effect, const DrawClip& clip,
               const std::array<DrawVertex, 4>& corners);
  // A strip of quads (two vertices per step, as for a polyline).
  void AddStrip(const DrawTexture& texture, const DrawEffect& effect, const DrawClip& clip,
                const DrawVertex* vertices, std::size_t count);

  const std::vector<DrawVertex>& Vertices() const { return m_Vertices; }
  const std::vector<std::uint32_t>& Indices() const { return m_Indices; }
  const std::vector<DrawBatch>& Batches() const { return m_Batches; }
  const std::vector<DrawPass>& Passes() const { return m_Passes; }
  // Quads and strip segments added since Clear.
  std::size_t ElementCount() const { return m_Elements; }

 private:
  // The batch to append to (a new one when the state differs), and the
  // vertex slot of `texture` in it.
  DrawBatch& BatchFor(const DrawTexture& texture, const DrawEffect& effect, const DrawClip& clip, float& slot);

  std::vector<DrawVertex> m_Vertices;
  std::vector<std::uint32_t> m_Indices;
  std::vector<DrawBatch> m_Batches;
  std::vector<DrawPass> m_Passes;
  std::size_t m_Elements = 0;
};

// Packs a colour (channels clamped to 0..1) into a vertex colour.
std::uint32_t PackColor(const Color& color);

}  // namespace engine
