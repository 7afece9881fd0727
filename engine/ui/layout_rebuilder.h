// Immediate layout: run the fitters and label layouts of a subtree now
// instead of at the end of the frame.
#pragma once

#include "engine/scene/rect_transform.h"

namespace engine {

class LayoutRebuilder {
 public:
  // Fitters below (and on) `rect`, deepest first, width pass then height
  // pass; then every text label of the subtree lays its text out. Inactive
  // objects are skipped. Null does nothing.
  static void ForceRebuildLayoutImmediate(RectTransform* rect);
};

}  // namespace engine
