// The utilities' Lua tables. Out-values come back as extra results:
// GetRichTextLineInfo returns endIndex, Spring returns the new current value
// and velocity.
#include "game/utility/wrap_utility.h"

#include <stdexcept>
#include <string>
#include <tuple>

#include "engine/scene/transform.h"
#include "engine/ui/rich_text_label.h"
#include "game/utility/math_utility.h"
#include "game/utility/system_data_utility.h"
#include "game/utility/ui_utility.h"
#include "lua/binding/binding.h"

namespace lua {

// Format arguments: the strings, numbers and booleans of a script's table.
template <>
struct Stack<Brackenly::FormatArg> {
  using Storage = Brackenly::FormatArg;
  static constexpr bool kIsValue = true;
  static void Push(lua_State* L, const Brackenly::FormatArg& v) {
    switch (v.kind) {
      case Brackenly::FormatArg::Kind::Text: lua_pushlstring(L, v.text.data(), v.text.size()); break;
      case Brackenly::FormatArg::Kind::Integer: lua_pushinteger(L, static_cast<lua_Integer>(v.integer)); break;
      case Brackenly::FormatArg::Kind::Number: lua_pushnumber(L, static_cast<lua_Number>(v.number)); break;
      case Brackenly::FormatArg::Kind::Boolean: lua_pushboolean(L, v.boolean ? 1 : 0); break;
    }
  }
  static Brackenly::FormatArg Check(lua_State* L, int idx, const ArgInfo& info) {
    switch (lua_type(L, idx)) {
      case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(L, idx, &length);
        return Brackenly::FormatArg(std::string_view(text, length));
      }
      case LUA_TNUMBER:
        if (lua_isinteger(L, idx)) return Brackenly::FormatArg(static_cast<std::int64_t>(lua_tointeger(L, idx)));
        return Brackenly::FormatArg(static_cast<double>(lua_tonumber(L, idx)));
      case LUA_TBOOLEAN:
        return Brackenly::FormatArg(lua_toboolean(L, idx) != 0);
      default:
        RaiseTypeError(L, idx, info, "string, number or boolean");
    }
  }
  static int Match(lua_State* L, int idx) {
    const int type = lua_type(L, idx);
    return type == LUA_TSTRING || type == LUA_TNUMBER || type == LUA_TBOOLEAN ? kExact : kNoMatch;
  }
  static std::string Name() { return "string|number|boolean"; }
};

}  // namespace lua

namespace Brackenly {
namespace {

using IntList = std::optional<std::vector<std::int32_t>>;

template <class T>
void RequireRegistered(lua_State* L, const char* name) {
  if (lua::Bindings::Of(L).Find(lua::TypeIdOf<T>()) == nullptr) {
    throw std::logic_error(std::string("RegisterUtilityLua needs ") + name + " registered first.");
  }
}

template <class T>
bool IsRegistered(lua_State* L) {
  return lua::Bindings::Of(L).Find(lua::TypeIdOf<T>()) != nullptr;
}

void BindMathUtility(lua_State* L) {
  lua::ClassBuilder<MathUtility>(L, "Brackenly.MathUtility")
      .Function("SetRandomSeed", &MathUtility::SetRandomSeed)
      .Function("GetRandom", &MathUtility::GetRandom)
      .Function("GetRandomDouble", &MathUtility::GetRandomDouble)
      .Function("LerpRate", &MathUtility::LerpRate)
      .Function("Lerp", static_cast<float (*)(float, float, float, float)>(&MathUtility::Lerp))
      .Function("Lerp", static_cast<glm::vec2 (*)(glm::vec2, glm::vec2, float, float)>(&MathUtility::Lerp))
      .Function("SpringVelocity", &MathUtility::SpringVelocity)
      .Function("Spring",
                [](glm::vec3 currentValue, glm::vec3 targetValue, glm::vec3 velocity, float damping, float frequency,
                   float speed, float deltaTime) {
                  MathUtility::Spring(currentValue, targetValue, velocity, damping, frequency, speed, deltaTime);
                  return std::make_tuple(currentValue, velocity);
                })
      .Function("Remap", &MathUtility::Remap);
}

void BindSystemDataUtility(lua_State* L) {
  lua::ClassBuilder<SystemDataUtility>(L, "Brackenly.SystemDataUtility")
      .Function("GetSystemTime", &SystemDataUtility::GetSystemTime)
      .Function("GetSystemTimestampTostring", &SystemDataUtility::GetSystemTimestampTostring)
      .Function("GetSystemTimestamp", &SystemDataUtility::GetSystemTimestamp)
      .Function("GetSystemTimestampSeconds", &SystemDataUtility::GetSystemTimestampSeconds)
      .Function("SecondToHMS", &SystemDataUtility::SecondToHMS)
      .Function("GetTimeRealtimeSinceStartup", &SystemDataUtility::GetTimeRealtimeSinceStartup)
      .Function("GetCustomTimestampToNextDayTime", &SystemDataUtility::GetCustomTimestampToNextDayTime)
      .Function("GetBatteryLevel", &SystemDataUtility::GetBatteryLevel)
      .Function("OpenAppUrl", &SystemDataUtility::OpenAppUrl)
      .Function("SendEmail", &SystemDataUtility::SendEmail)
      .Function("CoustomEscapeURL", &SystemDataUtility::CoustomEscapeURL);
}

void BindUIUtility(lua_State* L) {
  lua::ClassBuilder<UIUtility> ui(L, "Brackenly.UIUtility");
  ui.Constant("StringBuilderCapacity", static_cast<std::int64_t>(UIUtility::StringBuilderCapacity))
      .Function("GetRealScreenWidth", &UIUtility::GetRealScreenWidth)
      .Function("GetRealScreenHeight", &UIUtility::GetRealScreenHeight)
      .Function("GetStringLength", &UIUtility::GetStringLength)
      .Function("GetOverlengthString", &UIUtility::GetOverlengthString)
      .Function("GetStringFormat", &UIUtility::GetStringFormat)
      .Function("GetStringFormatByArray", &UIUtility::GetStringFormatByArray)
      .Function("GetStringdelimiterToIntArrays", &UIUtility::GetStringdelimiterToIntArrays)
      .Function("GetStringdelimiterToFloatArrays", &UIUtility::GetStringdelimiterToFloatArrays)
      .Function("CheckTheUserName", &UIUtility::CheckTheUserName)
      .Function("GetMd5Hash", &UIUtility::GetMd5Hash)
      .Function("GetLocalPositionAtRichText",
                static_cast<glm::vec3 (*)(engine::Transform*, std::string_view, std::int32_t, std::int32_t)>(
                    &UIUtility::GetLocalPositionAtRichText))
      .Function("GetRichTextLineInfo", static_cast<void (*)(engine::Transform*, std::string_view, IntList&)>(
                                           &UIUtility::GetRichTextLineInfo))
      .Function("GetRichTextLineNumber", &UIUtility::GetRichTextLineNumber);
  // Without a bound label class a script could not hold a label anyway, and
  // overload matching needs the class record.
  if (IsRegistered<engine::RichTextLabel>(L)) {
    ui.Function("GetLocalPositionAtRichText",
                static_cast<glm::vec3 (*)(engine::RichTextLabel*, std::int32_t, std::int32_t)>(
                    &UIUtility::GetLocalPositionAtRichText))
        .Function("GetRichTextLineInfo",
                  static_cast<void (*)(engine::RichTextLabel*, IntList&)>(&UIUtility::GetRichTextLineInfo));
  }
}

}  // namespace

void RegisterUtilityLua(lua_State* L) {
  RequireRegistered<glm::vec2>(L, "Engine.Vector2");
  RequireRegistered<glm::vec3>(L, "Engine.Vector3");
  RequireRegistered<engine::Transform>(L, "Engine.Transform");
  BindMathUtility(L);
  BindSystemDataUtility(L);
  BindUIUtility(L);
}

}  // namespace Brackenly
