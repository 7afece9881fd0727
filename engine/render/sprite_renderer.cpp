/*
 * Works out the box a sprite covers, locally and in the world, and manages the renderer's sorting
 * layer and private material copy. The layer is stored by name and turned into an id on request.
 */
#include "engine/render/sprite_renderer.h"

#include <algorithm>
#include <limits>

#include "engine/render/sorting_layers.h"
#include "engine/scene/transform.h"

namespace engine {

ComponentTypeInfo SpriteRenderer::TypeInfo() {
  return DescribeComponent<SpriteRenderer>("SpriteRenderer", {
      Field("sprite", &SpriteRenderer::m_Sprite),
      Field("color", &SpriteRenderer::m_Color),
      Field("material", &SpriteRenderer::m_Material),
      Field("sortingOrder", &SpriteRenderer::m_SortingOrder),
      Field("sortingLayerName", &SpriteRenderer::m_SortingLayerName),
      Field("flipX", &SpriteRenderer::m_FlipX),
      Field("flipY", &SpriteRenderer::m_FlipY),
  });
}

Bounds SpriteRenderer::LocalBounds() const {
  if (!m_Sprite) return {};
  // Pixels over pixels per unit: a 200x100 rect at 100 is 2x1 units. With pivot (0, 0) the centre
  // lies at (1, 0.5) from the object's origin, and flipX mirrors it to (-1, 0.5).
  glm::vec2 size = m_Sprite->GetRect().Size() / m_Sprite->PixelsPerUnit();
  glm::vec2 center = (glm::vec2(0.5f) - m_Sprite->Pivot()) * size;
  if (m_FlipX) center.x = -center.x;
  if (m_FlipY) center.y = -center.y;
  return {{center, 0.0f}, {size, 0.0f}};
}

Bounds SpriteRenderer::WorldBounds() const {
  Bounds local = LocalBounds();
  Transform* transform = GetTransform();
  if (!transform) return local;
  glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  glm::vec3 half = local.size * 0.5f;
  // Bit 0 of the counter picks the x side and bit 1 the y side. All four corners are transformed
  // because a rotation can make any of them the extreme; the box is flat, so z needs no corners of
  // its own.
  for (int corner = 0; corner < 4; ++corner) {
    glm::vec3 p = local.center + glm::vec3(corner & 1 ? half.x : -half.x, corner & 2 ? half.y : -half.y, 0.0f);
    glm::vec3 w = transform->LocalToWorldPoint(p);
    lo = glm::min(lo, w);
    hi = glm::max(hi, w);
  }
  return {(lo + hi) * 0.5f, hi - lo};
}

}  // namespace engine

namespace engine {

int SpriteRenderer::SortingLayerID() const { return std::max(SortingLayers::NameToID(m_SortingLayerName), 0); }

void SpriteRenderer::SetSortingLayerID(int id) {
  std::string name = SortingLayers::IDToName(id);
  // An unknown id comes back as an empty name and falls back to Default.
  m_SortingLayerName = name.empty() ? "Default" : std::move(name);
}

std::shared_ptr<Material> SpriteRenderer::GetMaterialInstance() {
  if (HasMaterialInstance()) return m_Material;
  auto instance = m_Material ? std::make_shared<Material>(*m_Material)
                             : std::make_shared<Material>("Sprites-Default (Instance)", "Sprites/Default");
  m_MaterialInstance = instance;
  m_Material = instance;
  return instance;
}

bool SpriteRenderer::HasMaterialInstance() const {
  // The null test matters: without a material or a live copy both sides would be null and compare
  // equal.
  return m_Material && m_Material == m_MaterialInstance.lock();
}

}  // namespace engine
