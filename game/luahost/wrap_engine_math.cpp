// Engine.Vector2 and Engine.Vector3: plain values, copied into Lua.
#include <glm/geometric.hpp>
#include <glm/glm.hpp>

#include "game/luahost/wrap_engine_math.h"
#include "lua/binding/binding.h"

namespace Brackenly {

namespace {

// Adds the members that read the same for two and three components. V is deduced from the builder,
// and V(0.0F) and V(1.0F) fill every component, so nothing here depends on the vector's size.
template <class V>
void BindVectorCommon(lua::ClassBuilder<V>& builder) {
  // Normalized tests the length first because glm::normalize divides by it, and a zero vector
  // would come out as NaN. For (3, 4) Magnitude is 5 and Normalized is (0.6, 0.8). A vector so
  // short that its squared length underflows, such as (1e-30, 0), also gives the zero vector. Lerp
  // from 0 to 10 with t = 1.5 gives 15, past the end point.
  builder.Property("Magnitude", [](const V& v) { return glm::length(v); })
      .Doc("The vector's length.")
      .Property("Normalized", [](const V& v) { return glm::length(v) > 0.0F ? glm::normalize(v) : V(0.0F); })
      .Doc("The vector scaled to length 1; the zero vector for a zero vector.")
      .Function("Dot", [](const V& a, const V& b) { return glm::dot(a, b); })
      .Doc("The dot product of two vectors.", {"a", "b"})
      .Function("Distance", [](const V& a, const V& b) { return glm::distance(a, b); })
      .Doc("The distance between two points.", {"a", "b"})
      .Function("Lerp", [](const V& a, const V& b, float t) { return a + (b - a) * t; })
      .Doc("The point at fraction t of the way from a to b (t is not clamped).", {"a", "b", "t"})
      .Function("Add", [](const V& a, const V& b) { return a + b; })
      .Doc("The sum a + b as a new vector.", {"a", "b"})
      .Function("Sub", [](const V& a, const V& b) { return a - b; })
      .Doc("The difference a - b as a new vector.", {"a", "b"})
      .Function("Scale", [](const V& a, float k) { return a * k; })
      .Doc("The vector multiplied by a number, as a new vector.", {"v", "factor"})
      .Constant("Zero", V(0.0F))
      .Doc("The vector with every component 0.")
      .Constant("One", V(1.0F))
      .Doc("The vector with every component 1.");
}

}  // namespace

// Each builder is a named variable because BindVectorCommon takes it by non-const reference and
// goes on adding to the same class.
void RegisterEngineMathLua(lua_State* L) {
  lua::ClassBuilder<glm::vec2> vector2(L, "Engine.Vector2");
  vector2.Doc("A 2D vector (x, y), copied by value: changing a copy never changes the original.");
  // The setters take the vector by reference and write one component in place; the getters return
  // a plain float.
  vector2.Constructor<float, float>()
      .Doc("Makes a vector; Engine.Vector2(x, y) does the same.", {"x", "y"})
      .Property(
          "x", [](const glm::vec2& v) { return v.x; }, [](glm::vec2& v, float x) { v.x = x; })
      .Doc("The x component.")
      .Property(
          "y", [](const glm::vec2& v) { return v.y; }, [](glm::vec2& v, float y) { v.y = y; })
      .Doc("The y component.");
  // Must name the same builder as above, so that the shared members land in Engine.Vector2.
  BindVectorCommon(vector2);

  lua::ClassBuilder<glm::vec3> vector3(L, "Engine.Vector3");
  vector3.Doc("A 3D vector (x, y, z), copied by value: changing a copy never changes the original.");
  // Cross is bound here and not among the shared members because glm::cross takes three-component
  // vectors. Cross of (1, 0, 0) and (0, 1, 0) is (0, 0, 1); swapping the arguments flips the sign.
  vector3.Constructor<float, float, float>()
      .Doc("Makes a vector; Engine.Vector3(x, y, z) does the same.", {"x", "y", "z"})
      .Property(
          "x", [](const glm::vec3& v) { return v.x; }, [](glm::vec3& v, float x) { v.x = x; })
      .Doc("The x component.")
      .Property(
          "y", [](const glm::vec3& v) { return v.y; }, [](glm::vec3& v, float y) { v.y = y; })
      .Doc("The y component.")
      .Property(
          "z", [](const glm::vec3& v) { return v.z; }, [](glm::vec3& v, float z) { v.z = z; })
      .Doc("The z component.")
      .Function("Cross", [](const glm::vec3& a, const glm::vec3& b) { return glm::cross(a, b); })
      .Doc("The cross product a x b (left-handed axes, y up).", {"a", "b"});
  BindVectorCommon(vector3);
}

}  // namespace Brackenly
