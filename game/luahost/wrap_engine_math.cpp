// Engine.Vector2 and Engine.Vector3: plain values, copied into Lua.
#include <glm/geometric.hpp>
#include <glm/glm.hpp>

#include "game/luahost/wrap_engine_math.h"
#include "lua/binding/binding.h"

namespace Brackenly {

namespace {

template <class V>
void BindVectorCommon(lua::ClassBuilder<V>& builder) {
  builder.Property("Magnitude", [](const V& v) { return glm::length(v); })
      .Property("Normalized", [](const V& v) { return glm::length(v) > 0.0F ? glm::normalize(v) : V(0.0F); })
      .Function("Dot", [](const V& a, const V& b) { return glm::dot(a, b); })
      .Function("Distance", [](const V& a, const V& b) { return glm::distance(a, b); })
      .Function("Lerp", [](const V& a, const V& b, float t) { return a + (b - a) * t; })
      .Function("Add", [](const V& a, const V& b) { return a + b; })
      .Function("Sub", [](const V& a, const V& b) { return a - b; })
      .Function("Scale", [](const V& a, float k) { return a * k; })
      .Constant("Zero", V(0.0F))
      .Constant("One", V(1.0F));
}

}  // namespace

void RegisterEngineMathLua(lua_State* L) {
  lua::ClassBuilder<glm::vec2> vector2(L, "Engine.Vector2");
  vector2.Constructor<float, float>()
      .Property("x", [](const glm::vec2& v) { return v.x; }, [](glm::vec2& v, float x) { v.x = x; })
      .Property("y", [](const glm::vec2& v) { return v.y; }, [](glm::vec2& v, float y) { v.y = y; });
  BindVectorCommon(vector2);

  lua::ClassBuilder<glm::vec3> vector3(L, "Engine.Vector3");
  vector3.Constructor<float, float, float>()
      .Property("x", [](const glm::vec3& v) { return v.x; }, [](glm::vec3& v, float x) { v.x = x; })
      .Property("y", [](const glm::vec3& v) { return v.y; }, [](glm::vec3& v, float y) { v.y = y; })
      .Property("z", [](const glm::vec3& v) { return v.z; }, [](glm::vec3& v, float z) { v.z = z; })
      .Function("Cross", [](const glm::vec3& a, const glm::vec3& b) { return glm::cross(a, b); });
  BindVectorCommon(vector3);
}

}  // namespace Brackenly
