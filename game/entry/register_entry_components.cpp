/*
 * Hands the type descriptions of GameEntry and BuiltinDataComponent to the caller's registry, so
 * worlds using it know both.
 */
#include "game/entry/register_entry_components.h"

#include "game/entry/builtin_data_component.h"
#include "game/entry/game_entry.h"

namespace Brackenly {

void RegisterEntryComponentTypes(engine::ComponentTypeRegistry& types) {
  types.Register(GameEntry::TypeInfo());
  types.Register(BuiltinDataComponent::TypeInfo());
}

}  // namespace Brackenly
