/*
 * Registers the mask as a component without fields of its own.
 */
#include "engine/ui/rect_mask.h"

namespace engine {

ComponentTypeInfo RectMask::TypeInfo() { return DescribeComponent<RectMask>("RectMask", {}); }

}  // namespace engine
