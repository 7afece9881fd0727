// Canvases: the root of a UI tree and the unit of draw and hit-test order.
#pragma once

#include <glm/glm.hpp>

#include "engine/scene/component_types.h"

namespace engine {

enum class RenderMode { ScreenSpaceOverlay = 0 };

// Screen-space overlay: world x, y are screen pixels (origin bottom-left,
// y up), z is ignored. A nested canvas draws with its parent canvas's order
// unless it overrides sorting.
class Canvas : public Component {
 public:
  const char* TypeName() const override { return "Canvas"; }
  static ComponentTypeInfo TypeInfo();

  RenderMode GetRenderMode() const { return m_RenderMode; }
  // The canvas's own sorting order (what templates author).
  int SortingOrder() const { return m_SortingOrder; }
  void SetSortingOrder(int order) { m_SortingOrder = order; }
  bool OverrideSorting() const { return m_OverrideSorting; }
  void SetOverrideSorting(bool value) { m_OverrideSorting = value; }
  // Order the canvas draws with: its own for a root canvas or with override
  // sorting, else the effective order of its parent canvas.
  int GetSortingOrder() const;
  // Pixels per unit that sprites' native sizes are measured against.
  float ReferencePixelsPerUnit() const { return m_ReferencePixelsPerUnit; }
  void SetReferencePixelsPerUnit(float value) { m_ReferencePixelsPerUnit = value; }

  // The nearest enabled canvas above this one, or null.
  Canvas* ParentCanvas() const;
  bool IsRootCanvas() const { return ParentCanvas() == nullptr; }
  // The topmost enabled canvas of this tree (this one for a root canvas).
  Canvas* RootCanvas();

  // Places a root canvas's rect over the screen: size `screenSize`, lower
  // left corner at the origin. Does nothing without a rect transform.
  void FitToScreen(glm::vec2 screenSize);

  // The nearest enabled canvas on `object` or above it, or null.
  static Canvas* Find(const SceneObject* object);

 private:
  RenderMode m_RenderMode = RenderMode::ScreenSpaceOverlay;
  int m_SortingOrder = 0;
  bool m_OverrideSorting = false;
  float m_ReferencePixelsPerUnit = 100.0f;
};

}  // namespace engine
