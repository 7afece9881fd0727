// Canvas groups: alpha, interaction and raycast switches for a whole subtree.
#pragma once

#include "engine/scene/component_types.h"

namespace engine {

class CanvasGroup : public Component {
 public:
  const char* TypeName() const override { return "CanvasGroup"; }
  static ComponentTypeInfo TypeInfo();

  float Alpha() const { return m_Alpha; }
  // Clamped to 0..1.
  void SetAlpha(float alpha);
  bool Interactable() const { return m_Interactable; }
  void SetInteractable(bool value) { m_Interactable = value; }
  bool BlocksRaycasts() const { return m_BlocksRaycasts; }
  void SetBlocksRaycasts(bool value) { m_BlocksRaycasts = value; }
  // Groups above this one's object are not consulted.
  bool IgnoreParentGroups() const { return m_IgnoreParentGroups; }
  void SetIgnoreParentGroups(bool value) { m_IgnoreParentGroups = value; }

  // Product of the alphas of the enabled groups on `object` and above it
  // (up to and including an object whose group ignores its parents).
  static float EffectiveAlpha(const SceneObject& object);
  // False when one of those groups is not interactable.
  static bool AllowsInteraction(const SceneObject& object);
  // False when one of those groups does not block raycasts.
  static bool AllowsRaycasts(const SceneObject& object);

 private:
  float m_Alpha = 1.0f;
  bool m_Interactable = true;
  bool m_BlocksRaycasts = true;
  bool m_IgnoreParentGroups = false;
};

}  // namespace engine
