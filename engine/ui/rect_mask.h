// Rect masks: children of the object are drawn only inside its rectangle
// (the screen-aligned box around it when rotated). Masks nest: a child of
// two masks shows only where both overlap.
#pragma once

#include "engine/scene/component_types.h"

namespace engine {

class RectMask : public Component {
 public:
  const char* TypeName() const override { return "RectMask"; }
  static ComponentTypeInfo TypeInfo();
};

}  // namespace engine
