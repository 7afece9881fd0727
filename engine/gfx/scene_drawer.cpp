/*
 * Turns the active objects of a world into a draw list of textured quads and strips. Build first
 * walks the hierarchy and gathers cameras, world renderers and canvases, then draws the world once
 * per camera, and last the canvases on top. World items are sorted afresh for each camera, while
 * UI is drawn in tree order with alpha and clip handed down from parent to child. The member
 * vectors are scratch space refilled by each Build, and the raw pointers in them are good only
 * while the world stays unchanged.
 */
#include "engine/gfx/scene_drawer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/camera/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/rect_transform.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/text_graphic.h"
#include "engine/ui/world_text_label.h"

namespace engine {
namespace {

// The resulting w is dropped, so m has to be affine; projections are left to the pass matrix.
glm::vec3 Apply(const glm::mat4& m, float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0.0f, 1.0f)); }

DrawVertex Vertex(const glm::vec3& position, glm::vec2 uv, glm::vec2 local, std::uint32_t color) {
  DrawVertex v;
  v.position = position;
  v.uv = uv;
  v.local = local;
  v.color = color;
  return v;
}

// A rectangle of local space with its texture coordinates (u0, v0, u1, v1
// with v up, as sprites give them) and the part of the element it covers.
void EmitRect(DrawList& out, const glm::mat4& m, const Rect& r, const glm::vec4& uv, const glm::vec4& local,
              std::uint32_t color, const DrawTexture& texture, const DrawEffect& effect, const DrawClip& clip) {
  // Empty rectangles vanish here, so callers such as the nine-slice loop can pass zero-width
  // pieces unchecked. Corners go out lower-left, upper-left, upper-right, lower-right.
  if (r.width <= 0.0f || r.height <= 0.0f) return;
  const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
  // Texture rows are uploaded top first, so t = 1 - v.
  out.AddQuad(texture, effect, clip,
              {Vertex(Apply(m, x0, y0), {uv.x, 1.0f - uv.y}, {local.x, local.y}, color),
               Vertex(Apply(m, x0, y1), {uv.x, 1.0f - uv.w}, {local.x, local.w}, color),
               Vertex(Apply(m, x1, y1), {uv.z, 1.0f - uv.w}, {local.z, local.w}, color),
               Vertex(Apply(m, x1, y0), {uv.z, 1.0f - uv.y}, {local.z, local.y}, color)});
}

// The result is the axis-aligned box around the transformed rectangle, not its exact shape: a 100
// by 100 mask turned by 45 degrees clips to about 141 by 141. A disabled incoming clip sets no
// limit.
DrawClip Intersect(const DrawClip& clip, const glm::mat4& m, const Rect& r) {
  glm::vec2 lo(INFINITY), hi(-INFINITY);
  for (glm::vec2 corner : {r.Min(), glm::vec2(r.x, r.y + r.height), r.Max(), glm::vec2(r.x + r.width, r.y)}) {
    glm::vec3 p = Apply(m, corner.x, corner.y);
    lo = glm::min(lo, glm::vec2(p));
    hi = glm::max(hi, glm::vec2(p));
  }
  if (clip.enabled) {
    lo = glm::max(lo, glm::vec2(clip.rect.x, clip.rect.y));
    hi = glm::min(hi, glm::vec2(clip.rect.x + clip.rect.z, clip.rect.y + clip.rect.w));
  }
  DrawClip result;
  result.enabled = true;
  // Regions that do not meet end with zero width or height but stay enabled, so they clip
  // everything instead of nothing.
  result.rect = {lo.x, lo.y, std::max(0.0f, hi.x - lo.x), std::max(0.0f, hi.y - lo.y)};
  return result;
}

bool ClipIsEmpty(const DrawClip& clip) { return clip.enabled && (clip.rect.z <= 0.0f || clip.rect.w <= 0.0f); }

// Camera space is left-handed, +z forward; both projections map near..far
// to -1..1 so the clipper drops what lies outside.
glm::mat4 ViewProjection(const Camera& camera) {
  Transform* t = camera.GetTransform();
  // Undoes the camera's pose: the translation is applied to a point first, then the inverse
  // rotation. The camera's scale plays no part.
  glm::mat4 view = glm::mat4_cast(glm::inverse(t->Rotation()));
  view = glm::translate(view, -t->Position());
  const float n = camera.NearClipPlane(), f = camera.FarClipPlane();
  const float aspect = camera.Aspect();
  glm::mat4 proj(0.0f);
  if (camera.Orthographic()) {
    const float halfH = camera.OrthographicSize();
    // With a half height of 5 and an aspect of 2, x from -10 to 10 and y from -5 to 5 fill clip
    // space.
    proj[0][0] = 1.0f / (halfH * aspect);
    proj[1][1] = 1.0f / halfH;
    proj[2][2] = 2.0f / (f - n);
    proj[3][2] = -(f + n) / (f - n);
    proj[3][3] = 1.0f;
  } else {
    const float tanHalf = std::tan(glm::radians(camera.FieldOfView()) * 0.5f);
    proj[0][0] = 1.0f / (tanHalf * aspect);
    proj[1][1] = 1.0f / tanHalf;
    // Together with the 1 in proj[2][3], which puts camera z into w, this gives z / w = -1 at the
    // near plane and 1 at the far plane. Both formulas divide by f - n, so the planes must differ.
    proj[2][2] = (f + n) / (f - n);
    proj[3][2] = -2.0f * f * n / (f - n);
    proj[2][3] = 1.0f;
  }
  return proj * view;
}

// Logical screen pixels to clip space; z is flattened (overlay canvases
// ignore it).
glm::mat4 ScreenProjection(glm::vec2 size) {
  // The origin is the lower-left corner: on a screen 1280 wide, x of 0, 640 and 1280 lands at -1,
  // 0 and 1.
  glm::mat4 m(1.0f);
  m[0][0] = 2.0f / size.x;
  m[1][1] = 2.0f / size.y;
  m[2][2] = 0.0f;
  m[3][0] = -1.0f;
  m[3][1] = -1.0f;
  return m;
}

// Measures the x axis alone, so under uneven scaling text is rasterised for its horizontal size.
float AxisScale(const glm::mat4& m) { return glm::length(glm::vec3(m[0])); }

constexpr int kMaxTiles = 4096;  // beyond this a tiled image draws stretched

}  // namespace

// Reads the effect from whichever properties the material has; a missing one leaves the DrawEffect
// default in place, and a null material leaves them all.
DrawEffect EffectForMaterial(const Material* material) {
  DrawEffect effect;
  if (!material) return effect;
  if (material->HasProperty("_IsGrayScale")) effect.grayScale = material->GetInt("_IsGrayScale") != 0;
  if (material->HasProperty("_Fullnes")) effect.fill = std::clamp(material->GetFloat("_Fullnes"), 0.0f, 1.0f);
  if (material->HasProperty("_Center")) {
    const glm::vec4 center = material->GetVector("_Center");
    effect.holeCenter = {center.x, center.y};
    // A rectangular hole takes precedence over a circular one. The circle uses only the first
    // component of holeSize.
    if (material->HasProperty("_SliderX") || material->HasProperty("_SliderY")) {
      effect.hole = HoleShape::Rect;
      effect.holeSize = {material->GetFloat("_SliderX"), material->GetFloat("_SliderY")};
    } else if (material->HasProperty("_Slider")) {
      effect.hole = HoleShape::Circle;
      effect.holeSize = {material->GetFloat("_Slider"), 0.0f};
    }
  }
  // The effect keeps a bare pointer, so the texture must stay alive until the list has been drawn.
  if (auto mask = material->GetTexture("_AlphaTex")) effect.alphaMask = mask.get();
  return effect;
}

// Visits parents before children and siblings in order, which makes positions in the vectors
// usable as hierarchy order for breaking ties. An inactive object hides its whole subtree, whereas
// a disabled component is skipped alone.
void SceneDrawer::Collect(SceneObject& object) {
  if (!object.ActiveSelf()) return;
  for (const auto& component : object.Components()) {
    Component* c = component.get();
    if (!c->IsEnabled()) continue;
    if (auto* camera = dynamic_cast<Camera*>(c)) {
      m_Cameras.push_back(camera);
    } else if (dynamic_cast<SpriteRenderer*>(c) || dynamic_cast<LineRenderer*>(c) ||
               dynamic_cast<WorldTextLabel*>(c)) {
      m_Renderers.push_back(c);
    } else if (auto* canvas = dynamic_cast<Canvas*>(c)) {
      // Other nested canvases are not listed, because DrawUiNode reaches them while walking the
      // canvas above.
      if (canvas->OverrideSorting() || canvas->IsRootCanvas()) {
        m_Canvases.push_back({canvas, canvas->GetSortingOrder(), m_Canvases.size()});
      }
    }
  }
  Transform* t = object.GetTransform();
  for (int i = 0; i < t->ChildCount(); ++i) Collect(*t->GetChild(i)->GetSceneObject());
}

void SceneDrawer::Build(World& world, const DrawFrameInfo& info, GlyphAtlas& atlas, DrawList& out) {
  out.Clear();
  m_Cameras.clear();
  m_Renderers.clear();
  m_Canvases.clear();
  m_PixelScale = info.pixelScale > 0.0f ? info.pixelScale : 1.0f;
  // Has to come before any glyph is requested: a reset later in the frame would move glyphs whose
  // texture coordinates are already in the list.
  atlas.BeginFrame();
  for (const auto& root : world.Roots()) Collect(*root);
  // Normally the first camera's pass clears the screen; without a camera this pass does it.
  if (m_Cameras.empty()) {
    out.BeginPass(ScreenProjection(info.screenSize), {0.0f, 0.0f, info.screenSize.x, info.screenSize.y},
                  info.emptyColor);
  }
  DrawCameras(info, atlas, out);
  DrawCanvases(info, atlas, out);
}

void SceneDrawer::DrawCameras(const DrawFrameInfo& info, GlyphAtlas& atlas, DrawList& out) {
  std::sort(m_Cameras.begin(), m_Cameras.end(), [](const Camera* a, const Camera* b) { return a->Depth() < b->Depth(); });
  for (std::size_t ci = 0; ci < m_Cameras.size(); ++ci) {
    const Camera& camera = *m_Cameras[ci];
    // The deepest camera clears the whole screen; the ones above draw over it.
    if (ci == 0) {
      // A separate pass is needed because the camera's own PixelRect may cover just part of the
      // screen. Nothing is drawn in it, so the identity matrix will do.
      out.BeginPass(glm::mat4(1.0f), {0.0f, 0.0f, info.screenSize.x, info.screenSize.y}, camera.BackgroundColor());
    }
    out.BeginPass(ViewProjection(camera), camera.PixelRect(), std::nullopt);

    // Rebuilt per camera, since both the layer filter and the depth depend on the camera.
    m_Items.clear();
    for (std::size_t i = 0; i < m_Renderers.size(); ++i) {
      Component* r = m_Renderers[i];
      if (!camera.DrawsLayer(r->GetSceneObject()->GetLayer())) continue;
      WorldItem item{r, 0, 0, 0.0f, i};
      if (auto* sprite = dynamic_cast<const SpriteRenderer*>(r)) {
        item.layerValue = SortingLayers::GetLayerValueFromID(sprite->SortingLayerID());
        item.order = sprite->SortingOrder();
      } else if (auto* line = dynamic_cast<const LineRenderer*>(r)) {
        item.layerValue = SortingLayers::GetLayerValueFromID(line->SortingLayerID());
        item.order = line->SortingOrder();
      } else if (auto* text = dynamic_cast<const WorldTextLabel*>(r)) {
        item.layerValue = SortingLayers::GetLayerValueFromID(text->SortingLayerID());
        item.order = text->SortingOrder();
      }
      // Depth is that of the object's position, not of its nearest edge, so a large sprite sorts
      // as a single point.
      item.depth = camera.WorldToCameraPoint(r->GetTransform()->Position()).z;
      m_Items.push_back(item);
    }
    // Layer outranks order, and order outranks depth: at equal layer and order, an item at depth
    // 10 is drawn before one at depth 4. std::sort is not stable, so the sequence number is what
    // keeps full ties from swapping between frames.
    std::sort(m_Items.begin(), m_Items.end(), [](const WorldItem& a, const WorldItem& b) {
      if (a.layerValue != b.layerValue) return a.layerValue < b.layerValue;
      if (a.order != b.order) return a.order < b.order;
      if (a.depth != b.depth) return a.depth > b.depth;  // farther first
      return a.sequence < b.sequence;
    });
    for (const WorldItem& item : m_Items) {
      if (auto* sprite = dynamic_cast<const SpriteRenderer*>(item.renderer)) {
        DrawSprite(*sprite, out);
      } else if (auto* line = dynamic_cast<const LineRenderer*>(item.renderer)) {
        DrawLine(*line, camera, out);
      } else if (auto* text = dynamic_cast<WorldTextLabel*>(item.renderer)) {
        DrawWorldText(*text, camera, atlas, out);
      }
    }
  }
}

void SceneDrawer::DrawSprite(const SpriteRenderer& renderer, DrawList& out) {
  const Sprite* sprite = renderer.GetSprite().get();
  if (!sprite) return;
  const Color color = renderer.GetColor();
  if (color.a <= 0.0f) return;
  const Bounds bounds = renderer.LocalBounds();
  const glm::vec3 lo = bounds.Min(), hi = bounds.Max();
  glm::vec4 uv = sprite->UvRect();
  // Swapping the ends of a texture range mirrors the picture while the rectangle itself stays
  // where it is.
  if (renderer.FlipX()) std::swap(uv.x, uv.z);
  if (renderer.FlipY()) std::swap(uv.y, uv.w);
  // The local range 0..1 spans the whole sprite, which is what fill and hole effects measure
  // against. World sprites carry no clip.
  EmitRect(out, renderer.GetTransform()->LocalToWorldMatrix(), Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}, uv,
           {0.0f, 0.0f, 1.0f, 1.0f}, PackColor(color), DrawTexture{sprite->GetTexture().get()},
           EffectForMaterial(renderer.GetMaterial().get()), DrawClip{});
}

// Builds a ribbon with two vertices per point, one on either side of the line. Width and colour
// are sampled by the fraction of the length walked: with a Length of 10, a point 3 along has t =
// 0.3.
void SceneDrawer::DrawLine(const LineRenderer& line, const Camera& camera, DrawList& out) {
  const int count = line.PositionCount();
  if (count < 2) return;
  const float total = line.Length();
  m_Strip.clear();
  // Widths are measured across the line in the camera's view plane.
  const glm::vec3 forward = camera.GetTransform()->Rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
  float walked = 0.0f;
  glm::vec3 previous = line.GetWorldPosition(0);
  for (int i = 0; i < count; ++i) {
    const glm::vec3 p = line.GetWorldPosition(i);
    if (i > 0) walked += glm::length(p - previous);
    const glm::vec3 before = i > 0 ? p - line.GetWorldPosition(i - 1) : glm::vec3(0.0f);
    const glm::vec3 after = i + 1 < count ? line.GetWorldPosition(i + 1) - p : glm::vec3(0.0f);
    // The sum of both neighbouring segments points along the bend, with the longer segment
    // weighing more. At the ends one of the two is zero and the other decides alone.
    glm::vec3 direction = before + after;
    // A line that doubles back on itself cancels to zero, so one segment's direction is used
    // instead; repeated points fall back to the segment before.
    if (glm::length(direction) < 1e-6f) direction = glm::length(after) > 0 ? after : before;
    glm::vec3 side = glm::cross(forward, direction);
    const float len = glm::length(side);
    // A segment pointing straight along the view has no sideways direction. Using the up axis then
    // avoids dividing by zero.
    side = len > 1e-6f ? side / len : glm::vec3(0.0f, 1.0f, 0.0f);
    const float t = total > 0.0f ? walked / total : 0.0f;
    const float half = line.WidthAt(t) * 0.5f;
    const std::uint32_t color = PackColor(line.ColorAt(t));
    // With forward +z and a line along +x, side is +y, so the first vertex of each pair lies above
    // the line. Keeping that order for every point stops the strip from twisting.
    m_Strip.push_back(Vertex(p + side * half, {t, 0.0f}, {t, 1.0f}, color));
    m_Strip.push_back(Vertex(p - side * half, {t, 1.0f}, {t, 0.0f}, color));
    previous = p;
  }
  out.AddStrip(DrawTexture{}, EffectForMaterial(line.GetMaterial().get()), DrawClip{}, m_Strip.data(),
               m_Strip.size());
}

void SceneDrawer::DrawCanvases(const DrawFrameInfo& info, GlyphAtlas& atlas, DrawList& out) {
  if (m_Canvases.empty()) return;
  std::sort(m_Canvases.begin(), m_Canvases.end(), [](const CanvasItem& a, const CanvasItem& b) {
    return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
  });
  // One pass serves every canvas and clears nothing, so the cameras' picture stays underneath.
  out.BeginPass(ScreenProjection(info.screenSize), {0.0f, 0.0f, info.screenSize.x, info.screenSize.y}, {});
  for (const CanvasItem& item : m_Canvases) {
    SceneObject& object = *item.canvas->GetSceneObject();
    // A canvas drawn on its own still takes the groups and masks above it.
    float alpha = 1.0f;
    DrawClip clip;
    if (Transform* parent = object.GetTransform()->GetParent()) {
      // Starts at the parent because DrawUiNode applies the canvas object's own group; starting at
      // the object would count that alpha twice.
      alpha = CanvasGroup::EffectiveAlpha(*parent->GetSceneObject());
      for (Transform* t = parent; t; t = t->GetParent()) {
        auto* mask = t->GetSceneObject()->GetComponent<RectMask>();
        auto* rect = dynamic_cast<RectTransform*>(t);
        if (mask && mask->IsEnabled() && rect) clip = Intersect(clip, t->LocalToWorldMatrix(), rect->GetRect());
      }
    }
    // The identity matrix is ignored here: a unit root takes its full LocalToWorldMatrix instead.
    DrawUiNode(object, glm::mat4(1.0f), alpha, clip, true, atlas, out);
  }
}

// Draws one object and then its children, so children appear over their parent. Alpha and clip are
// passed by value, so changes made here reach the descendants but not the siblings.
void SceneDrawer::DrawUiNode(SceneObject& object, const glm::mat4& parentMatrix, float alpha, DrawClip clip,
                             bool unitRoot, GlyphAtlas& atlas, DrawList& out) {
  if (!object.ActiveSelf()) return;
  Transform* transform = object.GetTransform();
  const glm::mat4 m = unitRoot ? transform->LocalToWorldMatrix() : parentMatrix * transform->LocalMatrix();
  bool masked = false;
  // Groups, masks and canvases are settled in a loop of their own before anything is drawn, so the
  // order of components on the object does not affect the result.
  for (const auto& component : object.Components()) {
    Component* c = component.get();
    if (!c->IsEnabled()) continue;
    if (auto* canvas = dynamic_cast<Canvas*>(c)) {
      // Leaves out the whole subtree, which Collect has listed as a separate canvas. The unitRoot
      // test lets that canvas through when its own turn comes.
      if (!unitRoot && canvas->OverrideSorting()) return;  // drawn in its own place
    } else if (auto* group = dynamic_cast<CanvasGroup*>(c)) {
      // A group of 0.5 under an inherited 0.5 gives 0.25; if it ignores its parents it gives 0.5.
      alpha = group->IgnoreParentGroups() ? group->Alpha() : alpha * group->Alpha();
    } else if (dynamic_cast<RectMask*>(c)) {
      masked = true;
    }
  }
  if (alpha <= 0.0f) return;
  for (const auto& component : object.Components()) {
    Component* c = component.get();
    if (!c->IsEnabled()) continue;
    if (auto* image = dynamic_cast<Image*>(c)) {
      DrawImage(*image, m, alpha, clip, out);
    } else if (auto* raw = dynamic_cast<RawImage*>(c)) {
      DrawRawImage(*raw, m, alpha, clip, out);
    } else if (auto* text = dynamic_cast<TextGraphic*>(c)) {
      DrawText(*text, m, alpha, clip, atlas, out);
    }
  }
  // The mask's own graphics are not clipped by it; its children are.
  if (masked) {
    if (auto* rect = dynamic_cast<RectTransform*>(transform)) clip = Intersect(clip, m, rect->GetRect());
    // Checked only after the object's own graphics are out; an empty clip then saves walking
    // children that could not show.
    if (ClipIsEmpty(clip)) return;
  }
  for (int i = 0; i < transform->ChildCount(); ++i) {
    DrawUiNode(*transform->GetChild(i)->GetSceneObject(), m, alpha, clip, false, atlas, out);
  }
}

// Emits an image in one of four ways: cut by a fill amount, repeated as tiles, split into nine
// slices, or as a single quad. Each piece gets its share of the 0..1 local range, so effects treat
// the image as one surface.
void SceneDrawer::DrawImage(const Image& image, const glm::mat4& m, float alpha, const DrawClip& clip,
                            DrawList& out) {
  const Sprite* sprite = image.GetSprite().get();
  if (!sprite) return;
  Color color = image.GetColor();
  color.a *= alpha;
  if (color.a <= 0.0f) return;
  const std::uint32_t packed = PackColor(color);
  const DrawTexture texture{sprite->GetTexture().get()};
  const DrawEffect effect = EffectForMaterial(image.GetMaterial().get());
  const glm::vec4 uv = sprite->UvRect();
  const Rect r = image.DrawRect();

  if (image.Type() == ImageType::Filled) {
    // DrawRect cut the full rect by the amount; the texture is cut alike.
    const float amount = image.FillAmount();
    if (amount <= 0.0f) return;
    glm::vec4 cut = uv;
    glm::vec4 local{0.0f, 0.0f, 1.0f, 1.0f};
    // Origin 1 keeps the far end, any other value the near end. With u from 0.5 to 0.9 and an
    // amount of 0.25, the near end keeps 0.5 to 0.6 and the far end 0.8 to 0.9.
    if (image.GetFillMethod() == FillMethod::Horizontal) {
      if (image.FillOrigin() == 1) {
        cut.x = uv.z - (uv.z - uv.x) * amount;
        local.x = 1.0f - amount;
      } else {
        cut.z = uv.x + (uv.z - uv.x) * amount;
        local.z = amount;
      }
    } else {
      if (image.FillOrigin() == 1) {
        cut.y = uv.w - (uv.w - uv.y) * amount;
        local.y = 1.0f - amount;
      } else {
        cut.w = uv.y + (uv.w - uv.y) * amount;
        local.w = amount;
      }
    }
    EmitRect(out, m, r, cut, local, packed, texture, effect, clip);
    return;
  }

  if (image.Type() == ImageType::Tiled) {
    // The sprite repeats at its native size from the rect's lower-left
    // corner; the last row and column are cut, texture and all.
    const float ppu = image.PixelsPerUnit() > 0.0f ? image.PixelsPerUnit() : 1.0f;
    const float tileW = sprite->GetRect().width / ppu, tileH = sprite->GetRect().height / ppu;
    if (tileW <= 0.0f || tileH <= 0.0f || r.width <= 0.0f || r.height <= 0.0f) return;
    // Limits the number of quads: a 1000 by 1000 rect with 10 by 10 tiles would need 10000 and is
    // stretched instead, while 64 by 64 tiles equal the limit and still repeat.
    if ((r.width / tileW) * (r.height / tileH) > float(kMaxTiles)) {
      EmitRect(out, m, r, uv, {0.0f, 0.0f, 1.0f, 1.0f}, packed, texture, effect, clip);  // too fine to tile
      return;
    }
    // A rect 100 wide with tiles of 32 gets widths 32, 32, 32 and 4; the last one shows 4 / 32 =
    // 0.125 of the texture range, so its texels keep their scale.
    for (float y = 0.0f; y < r.height; y += tileH) {
      const float h = std::min(tileH, r.height - y);
      for (float x = 0.0f; x < r.width; x += tileW) {
        const float w = std::min(tileW, r.width - x);
        const glm::vec4 cut{uv.x, uv.y, uv.x + (uv.z - uv.x) * (w / tileW), uv.y + (uv.w - uv.y) * (h / tileH)};
        const glm::vec4 local{x / r.width, y / r.height, (x + w) / r.width, (y + h) / r.height};
        EmitRect(out, m, Rect{r.x + x, r.y + y, w, h}, cut, local, packed, texture, effect, clip);
      }
    }
    return;
  }

  const glm::vec4 border = sprite->Border();
  // Slicing without borders would give the same picture as one stretched quad, so it takes this
  // path too.
  if (image.Type() != ImageType::Sliced || border == glm::vec4(0.0f)) {
    EmitRect(out, m, r, uv, {0.0f, 0.0f, 1.0f, 1.0f}, packed, texture, effect, clip);
    return;
  }
  // Nine slices: borders keep their size (in canvas units) while the
  // centre stretches; borders wider than the rect shrink in proportion.
  const float ppu = image.PixelsPerUnit() > 0.0f ? image.PixelsPerUnit() : 1.0f;
  // Borders come as left, bottom, right, top in sprite pixels; dividing by ppu turns them into
  // canvas units.
  float bl = border.x / ppu, bb = border.y / ppu, br = border.z / ppu, bt = border.w / ppu;
  // Borders of 20 and 40 in a width of 30 are scaled by 0.5 to 10 and 20. The centre is then zero
  // wide and EmitRect drops it.
  if (bl + br > r.width && bl + br > 0.0f) {
    const float k = r.width / (bl + br);
    bl *= k;
    br *= k;
  }
  if (bb + bt > r.height && bb + bt > 0.0f) {
    const float k = r.height / (bb + bt);
    bb *= k;
    bt *= k;
  }
  const Rect& sr = sprite->GetRect();
  // Texture range per sprite pixel. The cuts in us and vs use the unshrunk borders, so a squeezed
  // border still shows all of its texture.
  const float du = (uv.z - uv.x) / sr.width, dv = (uv.w - uv.y) / sr.height;
  const float xs[4] = {r.x, r.x + bl, r.x + r.width - br, r.x + r.width};
  const float ys[4] = {r.y, r.y + bb, r.y + r.height - bt, r.y + r.height};
  const float us[4] = {uv.x, uv.x + border.x * du, uv.z - border.z * du, uv.z};
  const float vs[4] = {uv.y, uv.y + border.y * dv, uv.w - border.w * dv, uv.w};
  // Neighbouring pieces share entries of xs and ys, so their edges coincide exactly and leave no
  // seams.
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) {
      const Rect piece{xs[x], ys[y], xs[x + 1] - xs[x], ys[y + 1] - ys[y]};
      const glm::vec4 local{(xs[x] - r.x) / r.width, (ys[y] - r.y) / r.height, (xs[x + 1] - r.x) / r.width,
                            (ys[y + 1] - r.y) / r.height};
      EmitRect(out, m, piece, {us[x], vs[y], us[x + 1], vs[y + 1]}, local, packed, texture, effect, clip);
    }
  }
}

void SceneDrawer::DrawRawImage(const RawImage& image, const glm::mat4& m, float alpha, const DrawClip& clip,
                               DrawList& out) {
  Color color = image.GetColor();
  color.a *= alpha;
  if (color.a <= 0.0f) return;
  RectTransform* rect = image.GetRectTransform();
  if (!rect) return;
  // Without a texture a raw image is a plain coloured rectangle.
  const glm::vec4 r = image.UvRect();
  EmitRect(out, m, rect->GetRect(), {r.x, r.y, r.x + r.z, r.y + r.w}, {0.0f, 0.0f, 1.0f, 1.0f}, PackColor(color),
           DrawTexture{image.GetTexture().get()}, EffectForMaterial(image.GetMaterial().get()), clip);
}

void SceneDrawer::DrawText(TextGraphic& text, const glm::mat4& m, float alpha, const DrawClip& clip,
                           GlyphAtlas& atlas, DrawList& out) {
  if (text.GetText().empty()) return;
  const TextLayout& layout = text.GetTextInfo();
  const auto* rich = dynamic_cast<RichTextLabel*>(&text);
  // Only a RichTextLabel can reveal its text in part; for other text the limit is the full count.
  const int visibleLimit = rich ? rich->MaxVisibleCharacters() : layout.CharacterCount();
  // Glyphs are rasterised at the size they cover on the target.
  const float scale = std::max(1e-3f, AxisScale(m) * m_PixelScale);
  // With a matrix scale of 2 and a pixel scale of 1.5, scale is 3: a glyph of size 20 is
  // rasterised at 60 pixels, and DrawLayout divides its box by 3 again.
  DrawLayout(layout, visibleLimit, m, scale, alpha, EffectForMaterial(text.GetMaterial().get()), clip, atlas, out);
}

void SceneDrawer::DrawWorldText(WorldTextLabel& label, const Camera& camera, GlyphAtlas& atlas, DrawList& out) {
  if (label.GetText().empty() || label.GetColor().a <= 0.0f) return;
  const TextLayout& layout = label.GetTextInfo();
  const glm::mat4 m = label.GetTransform()->LocalToWorldMatrix();
  // Target pixels per world unit where the label stands.
  float halfHeight = camera.OrthographicSize();
  // In perspective the visible height grows with distance, so it is taken at the label's depth.
  // The near plane is the lower bound, which keeps a label beside or behind the camera from
  // producing a zero or negative height.
  if (!camera.Orthographic()) {
    const float depth = std::max(camera.NearClipPlane(), camera.WorldToCameraPoint(label.GetTransform()->Position()).z);
    halfHeight = std::tan(glm::radians(camera.FieldOfView()) * 0.5f) * depth;
  }
  // A view 720 pixels high with a half height of 5 and a pixel scale of 1 gives 72 pixels per
  // world unit.
  const float perUnit = camera.PixelRect().w * m_PixelScale / std::max(1e-6f, 2.0f * halfHeight);
  DrawLayout(layout, layout.CharacterCount(), m, std::max(1e-3f, AxisScale(m) * perUnit), 1.0f, DrawEffect{},
             DrawClip{}, atlas, out);
}

// Shared by UI and world text. Scale is target pixels per local unit: it multiplies the point size
// for the atlas and divides the bitmap's measures on the way back.
void SceneDrawer::DrawLayout(const TextLayout& layout, int visibleLimit, const glm::mat4& m, float scale, float alpha,
                             const DrawEffect& effect, const DrawClip& clip, GlyphAtlas& atlas, DrawList& out) {
  // The limit counts layout characters, invisible ones included, so spaces use it up as well.
  for (int i = 0; i < layout.CharacterCount() && i < visibleLimit; ++i) {
    const CharacterInfo& c = layout.characters[static_cast<std::size_t>(i)];
    if (!c.isVisible) continue;
    Color color = c.color;
    color.a *= alpha;
    if (color.a <= 0.0f) continue;
    if (c.kind == TextElementKind::Sprite) {
      if (!c.sprite) continue;
      const glm::vec4 uv = c.sprite->UvRect();
      // Inline sprites keep their own colours and take only the opacity of the text.
      const std::uint32_t tint = PackColor({1.0f, 1.0f, 1.0f, color.a});
      out.AddQuad(DrawTexture{c.sprite->GetTexture().get()}, effect, clip,
                  {Vertex(Apply(m, c.bottomLeft.x, c.bottomLeft.y), {uv.x, 1.0f - uv.y}, {0, 0}, tint),
                   Vertex(Apply(m, c.topLeft.x, c.topLeft.y), {uv.x, 1.0f - uv.w}, {0, 1}, tint),
                   Vertex(Apply(m, c.topRight.x, c.topRight.y), {uv.z, 1.0f - uv.w}, {1, 1}, tint),
                   Vertex(Apply(m, c.bottomRight.x, c.bottomRight.y), {uv.z, 1.0f - uv.y}, {1, 0}, tint)});
      continue;
    }
    if (!c.face) continue;
    const AtlasGlyph& glyph = atlas.Get(*c.face, c.glyphIndex, c.pointSize * scale, c.syntheticBold);
    // Covers blanks, glyphs that failed to rasterise, and those that found no room in the atlas
    // this frame.
    if (glyph.page < 0) continue;
    // The bitmap's box in local units; italic shear follows the layout's quad.
    const float x0 = c.origin + static_cast<float>(glyph.left) / scale;
    // A bitmap 30 texels wide at scale 3 covers 10 local units.
    const float x1 = x0 + static_cast<float>(glyph.width) / scale;
    const float top = c.baseline + static_cast<float>(glyph.top) / scale;
    const float bottom = top - static_cast<float>(glyph.height) / scale;
    const float quadHeight = c.topLeft.y - c.bottomLeft.y;
    // Sideways shift per unit of height, taken from the slant of the layout's quad; upright text
    // gives 0, and a flat quad is treated as upright.
    const float shear = quadHeight > 0.0f ? (c.topLeft.x - c.bottomLeft.x) / quadHeight : 0.0f;
    // Measured from the baseline so the pen position stays put: at a shear of 0.2, a top 10 above
    // moves right by 2 and a bottom 3 below moves left by 0.6.
    const float sTop = shear * (top - c.baseline), sBottom = shear * (bottom - c.baseline);
    const std::uint32_t packed = PackColor(color);
    // Atlas coordinates already count from the top row, so they are used without the 1 - v flip
    // that sprites need.
    out.AddQuad(DrawTexture{nullptr, glyph.page}, effect, clip,
                {Vertex(Apply(m, x0 + sBottom, bottom), {glyph.uv.x, glyph.uv.w}, {0, 0}, packed),
                 Vertex(Apply(m, x0 + sTop, top), {glyph.uv.x, glyph.uv.y}, {0, 1}, packed),
                 Vertex(Apply(m, x1 + sTop, top), {glyph.uv.z, glyph.uv.y}, {1, 1}, packed),
                 Vertex(Apply(m, x1 + sBottom, bottom), {glyph.uv.z, glyph.uv.w}, {1, 0}, packed)});
  }
}

}  // namespace engine
