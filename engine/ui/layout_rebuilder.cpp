/*
 * Lays out a subtree at once, in a fixed order: enabled size fitters set widths, then heights, and
 * the text labels rebuild last, against the rects the fitters have left.
 */
#include "engine/ui/layout_rebuilder.h"

#include <algorithm>

#include "engine/ui/content_size_fitter.h"
#include "engine/ui/text_graphic.h"

namespace engine {
namespace {

int Depth(const Transform* t) {
  int depth = 0;
  for (; t->GetParent(); t = t->GetParent()) ++depth;
  return depth;
}

}  // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rect) {
  if (!rect || !rect->GetSceneObject()) return;
  SceneObject& root = *rect->GetSceneObject();
  auto fitters = root.GetComponentsInChildren<ContentSizeFitter>();
  std::erase_if(fitters, [](ContentSizeFitter* f) { return !f->IsEnabled(); });
  // Children first: a parent's size may follow from theirs.
  std::stable_sort(fitters.begin(), fitters.end(), [](ContentSizeFitter* a, ContentSizeFitter* b) {
    // Depth counts ancestors up to the scene root, not up to `rect`; the order within the subtree
    // is the same either way.
    return Depth(a->GetTransform()) > Depth(b->GetTransform());
  });
  for (ContentSizeFitter* fitter : fitters) fitter->SetLayoutHorizontal();
  // Heights wait until every width is set, because the height of wrapped content depends on its
  // width.
  for (ContentSizeFitter* fitter : fitters) fitter->SetLayoutVertical();
  for (TextGraphic* label : root.GetComponentsInChildren<TextGraphic>()) label->ForceMeshUpdate();
}

}  // namespace engine
