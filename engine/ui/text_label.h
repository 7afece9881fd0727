// Plain text labels: the text is shown as written (no markup).
#pragma once

#include "engine/ui/text_graphic.h"

namespace engine {

class TextLabel : public TextGraphic {
 public:
  const char* TypeName() const override { return "TextLabel"; }
  static ComponentTypeInfo TypeInfo();
};

}  // namespace engine
