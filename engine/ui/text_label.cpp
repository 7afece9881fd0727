/*
 * Registers the label type under TextGraphic, adding no fields of its own.
 */
#include "engine/ui/text_label.h"

namespace engine {

ComponentTypeInfo TextLabel::TypeInfo() { return DescribeComponent<TextLabel>("TextLabel", {}, "TextGraphic"); }

}  // namespace engine
