/*
 * Combines the canvas groups on an object and its ancestors into one alpha or one yes/no answer.
 * The three queries share a single upward walk and differ only in their visitor, which can end the
 * walk early.
 */
#include "engine/ui/canvas_group.h"

#include <algorithm>

#include "engine/scene/transform.h"

namespace engine {
namespace {

// Visits the enabled groups that govern `object`, nearest first; stops when
// the visitor returns false or a group ignores its parents.
template <class Visit>
void ForEachGroup(const SceneObject& object, Visit visit) {
  for (const SceneObject* o = &object; o;) {
    bool stop = false;
    for (CanvasGroup* group : o->GetComponents<CanvasGroup>()) {
      if (!group->IsEnabled()) continue;
      if (!visit(*group)) return;
      // Only noted here, so that other groups on the same object still count before the walk ends.
      stop = stop || group->IgnoreParentGroups();
    }
    if (stop) return;
    Transform* parent = o->GetTransform()->GetParent();
    o = parent ? parent->GetSceneObject() : nullptr;
  }
}

}  // namespace

ComponentTypeInfo CanvasGroup::TypeInfo() {
  return DescribeComponent<CanvasGroup>("CanvasGroup", {
      Field("alpha", &CanvasGroup::m_Alpha),
      Field("interactable", &CanvasGroup::m_Interactable),
      Field("blocksRaycasts", &CanvasGroup::m_BlocksRaycasts),
      Field("ignoreParentGroups", &CanvasGroup::m_IgnoreParentGroups),
  });
}

void CanvasGroup::SetAlpha(float alpha) { m_Alpha = std::clamp(alpha, 0.0f, 1.0f); }

float CanvasGroup::EffectiveAlpha(const SceneObject& object) {
  float alpha = 1.0f;
  ForEachGroup(object, [&](const CanvasGroup& g) {
    // Clamped again because TypeInfo exposes the field directly, past SetAlpha. Groups of 0.5 and
    // 0.5 give 0.25.
    alpha *= std::clamp(g.m_Alpha, 0.0f, 1.0f);
    return true;
  });
  return alpha;
}

bool CanvasGroup::AllowsInteraction(const SceneObject& object) {
  bool allowed = true;
  // The assignment is also the visitor's result, so the first group that says no ends the walk and
  // its answer stands.
  ForEachGroup(object, [&](const CanvasGroup& g) { return allowed = g.m_Interactable; });
  return allowed;
}

bool CanvasGroup::AllowsRaycasts(const SceneObject& object) {
  bool allowed = true;
  ForEachGroup(object, [&](const CanvasGroup& g) { return allowed = g.m_BlocksRaycasts; });
  return allowed;
}

}  // namespace engine
