/*
 * Publishes the line entity to Lua on top of the common entity class.
 */
#include "game/entity/wrap_game_line_entity_model.h"

#include "game/entity/game_line_entity_model.h"
#include "lua/binding/binding.h"

namespace Brackenly::Entity {

void RegisterGameLineEntityModelLua(lua_State* L) {
  using M = GameLineEntityModel;
  // Both setters only store a point, so scripts set the two points first and then call ShowLine.
  // From x = 2 to x = 2 the line is straight; from x = 2 to x = 5 it is a curve.
  lua::ClassBuilder<M>(L, "Brackenly.GameLineEntityModel")
      .Doc("A line entity drawn as a curve between two points.")
      .Base<BRKEntity>()
      .Method("SetLineStartPoint", &M::SetLineStartPoint)
      .Doc("Stores the line's start point.", {"x", "y", "z"})
      .Method("SetLineEndPoint", &M::SetLineEndPoint)
      .Doc("Stores the line's end point.", {"x", "y", "z"})
      .Method("ShowLine", &M::ShowLine)
      .Doc("Draws the line between the stored points (straight when both have the same x, else a curve).");
}

}  // namespace Brackenly::Entity
