// Scene drawer: turns the world into a draw list. First every camera in
// ascending depth draws the world renderers on its layers (sprites, lines)
// by sorting layer, order and distance; then the screen-space canvases
// draw over everything in sorting order, each tree in hierarchy order with
// canvas-group alpha and rect-mask clipping. Reads the scene, owns nothing
// of it.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/gfx/draw_list.h"
#include "engine/gfx/glyph_atlas.h"

namespace engine {

class Camera;
class Component;
class Canvas;
class Graphic;
class Image;
class LineRenderer;
class Material;
class RawImage;
class SceneObject;
class SpriteRenderer;
class TextGraphic;
class World;
class WorldTextLabel;
struct TextLayout;

struct DrawFrameInfo {
  glm::vec2 screenSize{1080.0f, 1920.0f};  // logical pixels the scene is laid out in
  float pixelScale = 1.0f;                  // target pixels per logical pixel (glyph sharpness)
  Color emptyColor{0.0f, 0.0f, 0.0f, 1.0f};  // the clear colour when no camera draws
};

// The effect a material's named properties ask for (none for null).
DrawEffect EffectForMaterial(const Material* material);

class SceneDrawer {
 public:
  // Clears `out` and fills it with the frame. Glyphs come from `atlas`.
  void Build(World& world, const DrawFrameInfo& info, GlyphAtlas& atlas, DrawList& out);

 private:
  struct WorldItem {
    Component* renderer;
    int layerValue;
    int order;
    float depth;  // distance along the camera's forward axis
    std::size_t sequence;
  };
  struct CanvasItem {
    Canvas* canvas;
    int order;
    std::size_t sequence;
  };

  void Collect(SceneObject& object);
  void DrawCameras(const DrawFrameInfo& info, GlyphAtlas& atlas, DrawList& out);
  void DrawCanvases(const DrawFrameInfo& info, GlyphAtlas& atlas, DrawList& out);
  void DrawUiNode(SceneObject& object, const glm::mat4& parentMatrix, float alpha, DrawClip clip, bool unitRoot,
                  GlyphAtlas& atlas, DrawList& out);
  void DrawSprite(const SpriteRenderer& sprite, DrawList& out);
  void DrawLine(const LineRenderer& line, const Camera& camera, DrawList& out);
  void DrawImage(const Image& image, const glm::mat4& m, float alpha, const DrawClip& clip, DrawList& out);
  void DrawRawImage(const RawImage& image, const glm::mat4& m, float alpha, const DrawClip& clip, DrawList& out);
  void DrawText(TextGraphic& text, const glm::mat4& m, float alpha, const DrawClip& clip, GlyphAtlas& atlas,
                DrawList& out);
  void DrawWorldText(WorldTextLabel& label, const Camera& camera, GlyphAtlas& atlas, DrawList& out);
  // The characters of a layout; glyphs are rasterised at `scale` target
  // pixels per local unit.
  void DrawLayout(const TextLayout& layout, int visibleLimit, const glm::mat4& m, float scale, float alpha,
                  const DrawEffect& effect, const DrawClip& clip, GlyphAtlas& atlas, DrawList& out);

  std::vector<Camera*> m_Cameras;
  std::vector<Component*> m_Renderers;  // sprite, line and world text renderers in tree order
  std::vector<WorldItem> m_Items;
  std::vector<CanvasItem> m_Canvases;
  std::vector<DrawVertex> m_Strip;
  float m_PixelScale = 1.0f;
};

}  // namespace engine
