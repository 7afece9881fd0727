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
  // Reads only the field that belongs to the kind, and leaves exactly one value on the stack for
  // each of the four kinds.
  static void Push(lua_State* L, const Brackenly::FormatArg& v) {
    switch (v.kind) {
      // The length is passed along because the text is a view, which need not end in a zero byte
      // and may contain some.
      case Brackenly::FormatArg::Kind::Text: lua_pushlstring(L, v.text.data(), v.text.size()); break;
      // Integer and Number stay separate so that a whole number arrives in Lua as an integer: 3 is
      // pushed as 3, not as 3.0.
      case Brackenly::FormatArg::Kind::Integer: lua_pushinteger(L, static_cast<lua_Integer>(v.integer)); break;
      case Brackenly::FormatArg::Kind::Number: lua_pushnumber(L, static_cast<lua_Number>(v.number)); break;
      case Brackenly::FormatArg::Kind::Boolean: lua_pushboolean(L, v.boolean ? 1 : 0); break;
    }
  }
  // Decides by the value's real Lua type, not by what it could be converted to. The string "12"
  // therefore stays text and the number 12 stays a number, which matters once they are formatted.
  static Brackenly::FormatArg Check(lua_State* L, int idx, const ArgInfo& info) {
    switch (lua_type(L, idx)) {
      case LUA_TSTRING: {
        size_t length = 0;
        // Reached for real strings only. On a number, lua_tolstring would change the stack slot
        // itself into a string. The bytes belong to Lua and stay valid while the string is
        // reachable there.
        const char* text = lua_tolstring(L, idx, &length);
        return Brackenly::FormatArg(std::string_view(text, length));
      }
      case LUA_TNUMBER:
        // The integer test has to come first, because lua_tonumber also accepts integers and would
        // round large ones: 9007199254740993 would become 9007199254740992. So 3 takes this line
        // and 3.0 takes the next.
        if (lua_isinteger(L, idx)) return Brackenly::FormatArg(static_cast<std::int64_t>(lua_tointeger(L, idx)));
        return Brackenly::FormatArg(static_cast<double>(lua_tonumber(L, idx)));
      case LUA_TBOOLEAN:
        // lua_toboolean alone would turn nil into false; the case label keeps nil out, so it ends
        // in the type error below.
        return Brackenly::FormatArg(lua_toboolean(L, idx) != 0);
      default:
        // Nil, tables, functions and userdata end here. There is no value to return on this path,
        // so the call has to leave by raising.
        RaiseTypeError(L, idx, info, "string, number or boolean");
    }
  }
  // Accepts the same three types as Check, so an argument that matches here also passes there. A
  // type added to one must be added to the other, or overload choice and reading would disagree.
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

// Looks the class up by its C++ type; `name` goes into the message alone and has no part in the
// lookup. Used for classes the utilities can't do without, where IsRegistered is for the optional
// one.
template <class T>
void RequireRegistered(lua_State* L, const char* name) {
  if (lua::Bindings::Of(L).Find(lua::TypeIdOf<T>()) == nullptr) {
    throw std::logic_error(std::string("RegisterUtilityLua needs ") + name + " registered first.");
  }
}

// The same lookup as RequireRegistered, but as a question, for a class whose absence just means
// fewer functions.
template <class T>
bool IsRegistered(lua_State* L) {
  return lua::Bindings::Of(L).Find(lua::TypeIdOf<T>()) != nullptr;
}

// Needs Engine.Vector2 for the second Lerp and Engine.Vector3 for Spring, which is why
// RegisterUtilityLua checks both before calling this.
void BindMathUtility(lua_State* L) {
  // A Doc call describes the entry right before it, the first one the class itself, so a new
  // Function goes in together with its own Doc. Lerp is bound twice under one name: the casts pick
  // the C++ overload, since the bare address would be ambiguous, and a script's call is told apart
  // by its arguments, numbers or 2D vectors.
  lua::ClassBuilder<MathUtility>(L, "Brackenly.MathUtility")
      .Doc("Random numbers, frame-rate independent easing and springs.")
      .Function("SetRandomSeed", &MathUtility::SetRandomSeed)
      .Doc("Restarts the shared random sequence from a seed, so the following numbers repeat.", {"seed"})
      .Function("GetRandom", &MathUtility::GetRandom)
      .Doc("A random integer with min <= r < max; min when min >= max.", {"min", "max"})
      .Function("GetRandomDouble", &MathUtility::GetRandomDouble)
      .Doc("A random number in [0, 1).")
      .Function("LerpRate", &MathUtility::LerpRate)
      .Doc("The part of a distance left after deltaTime when rate of it is covered every 1/60 s.",
           {"rate", "deltaTime"})
      .Function("Lerp", static_cast<float (*)(float, float, float, float)>(&MathUtility::Lerp))
      .Doc("Eases a value towards a target at a frame-rate independent rate; unchanged when deltaTime is 0.",
           {"value", "target", "rate", "deltaTime"})
      .Function("Lerp", static_cast<glm::vec2 (*)(glm::vec2, glm::vec2, float, float)>(&MathUtility::Lerp))
      .Doc("Eases a 2D value towards a target at a frame-rate independent rate; unchanged when deltaTime is 0.",
           {"value", "target", "rate", "deltaTime"})
      .Function("SpringVelocity", &MathUtility::SpringVelocity)
      .Doc("One damped-spring velocity step on one axis (speed is not used).",
           {"current", "target", "velocity", "damping", "frequency", "speed", "deltaTime"})
      .Function("Spring",
                [](glm::vec3 currentValue, glm::vec3 targetValue, glm::vec3 velocity, float damping, float frequency,
                   float speed, float deltaTime) {
                  // Spring writes its results into the first and third arguments. They are the
                  // lambda's own by-value parameters, so the update lands in copies and has to be
                  // handed back explicitly.
                  MathUtility::Spring(currentValue, targetValue, velocity, damping, frequency, speed, deltaTime);
                  // The wrapper keeps no state between calls: a script has to store both results
                  // and pass them in again on its next step. The order, value before velocity, is
                  // what scripts unpack by.
                  return std::make_tuple(currentValue, velocity);
                })
      .Doc("One damped-spring step of a 3D value; returns the new value and the new velocity.",
           {"current", "target", "velocity", "damping", "frequency", "speed", "deltaTime"})
      .Function("Remap", &MathUtility::Remap)
      .Doc("Maps x from the range a..b onto c..d (not clamped).", {"x", "a", "b", "c", "d"});
}

// Binds functions that exchange just numbers and text with scripts, so unlike the other two tables
// it depends on no engine class.
void BindSystemDataUtility(lua_State* L) {
  // The functions are passed by plain address, which compiles as long as each name has a single
  // C++ overload. If one gains a second, it needs a static_cast like the ones on Lerp. The quoted
  // names are what scripts call, so changing one breaks its callers.
  lua::ClassBuilder<SystemDataUtility>(L, "Brackenly.SystemDataUtility")
      .Doc("Clock, battery, URLs and e-mail.")
      .Function("GetSystemTime", &SystemDataUtility::GetSystemTime)
      .Doc("The local time of day as \"HH:MM\".")
      .Function("GetSystemTimestampTostring", &SystemDataUtility::GetSystemTimestampTostring)
      .Doc("The current UTC date and time as text with its offset, such as \"Tue Jan  2 15:04:05 2024 +00:00\".")
      .Function("GetSystemTimestamp", &SystemDataUtility::GetSystemTimestamp)
      .Doc("The current Unix time in whole seconds.")
      .Function("GetSystemTimestampSeconds", &SystemDataUtility::GetSystemTimestampSeconds)
      .Doc("Today's local date at 00:00 as seconds since 1970-01-01 (no time-zone conversion).")
      .Function("SecondToHMS", &SystemDataUtility::SecondToHMS)
      .Doc("Seconds as \"HH:MM:SS\"; \"00:00:00\" for 0 or less and for more than 100 hours.", {"seconds"})
      .Function("GetTimeRealtimeSinceStartup", &SystemDataUtility::GetTimeRealtimeSinceStartup)
      .Doc("Real seconds since the program started.")
      .Function("GetCustomTimestampToNextDayTime", &SystemDataUtility::GetCustomTimestampToNextDayTime)
      .Doc("Whole seconds from a Unix time to the next midnight UTC; 0 for 0 or less.", {"timestamp"})
      .Function("GetBatteryLevel", &SystemDataUtility::GetBatteryLevel)
      .Doc("The device's battery level, 0 to 1.")
      .Function("OpenAppUrl", &SystemDataUtility::OpenAppUrl)
      .Doc("Asks the system to open an http, https or mailto address; raises for any other address.", {"url"})
      .Function("SendEmail", &SystemDataUtility::SendEmail)
      .Doc("Opens a new e-mail to an address with a subject and a body.", {"to", "subject", "body"})
      .Function("CoustomEscapeURL", &SystemDataUtility::CoustomEscapeURL)
      .Doc("The text percent-encoded for a URL (spaces as %20).", {"text"});
}

// Builds the table in two steps: first what works through a Transform and a child path, then the
// forms taking a label directly, if the label class is known by then. Needs Engine.Transform and
// Engine.Vector3 in any case.
void BindUIUtility(lua_State* L) {
  // Held in a variable instead of one long chain, so that the label forms can be added to the same
  // class after the check further down.
  lua::ClassBuilder<UIUtility> ui(L, "Brackenly.UIUtility");
  ui.Doc("Text helpers (length, cutting, formatting, splitting) and rich-text label geometry.");
  // The cast gives the constant a fixed 64-bit integer type, whatever type the C++ side declares.
  // Further down, the two rich-text functions with casts have a second C++ overload; the casts
  // pick the transform and path form. The list GetRichTextLineInfo fills through its reference
  // parameter is a result, not an argument, so its Doc names just the transform and the path.
  ui.Constant("StringBuilderCapacity", static_cast<std::int64_t>(UIUtility::StringBuilderCapacity))
      .Doc("The characters the shared text builder reserves.")
      .Function("GetRealScreenWidth", &UIUtility::GetRealScreenWidth)
      .Doc("The screen width in pixels.")
      .Function("GetRealScreenHeight", &UIUtility::GetRealScreenHeight)
      .Doc("The screen height in pixels.")
      .Function("GetStringLength", &UIUtility::GetStringLength)
      .Doc("The text's length in UTF-16 units (a CJK character is 1, an emoji 2).", {"text"})
      .Function("GetOverlengthString", &UIUtility::GetOverlengthString)
      .Doc("The text cut to length - 1 UTF-16 units plus showText when it is longer than length; else the text.",
           {"text", "length", "showText"})
      .Function("GetStringFormat", &UIUtility::GetStringFormat)
      .Doc("The text with \"{0}\", \"{1}\", ... replaced by the arguments; unchanged on a format error.",
           {"text", "args"})
      .Function("GetStringFormatByArray", &UIUtility::GetStringFormatByArray)
      .Doc("The same as GetStringFormat.", {"text", "args"})
      .Function("GetStringdelimiterToIntArrays", &UIUtility::GetStringdelimiterToIntArrays)
      .Doc(
          "Splits the text at every delimiter character into integers (0 where a piece is not one); nil when either "
          "text is empty.",
          {"text", "delimiters"})
      .Function("GetStringdelimiterToFloatArrays", &UIUtility::GetStringdelimiterToFloatArrays)
      .Doc(
          "Splits the text at every delimiter character into numbers (0 where a piece is not one); nil when either "
          "text is empty.",
          {"text", "delimiters"})
      .Function("CheckTheUserName", &UIUtility::CheckTheUserName)
      .Doc("True when the name is 1 to 8 characters, each a CJK ideograph, an ASCII letter or digit, or '_'.",
           {"userName"})
      .Function("GetMd5Hash", &UIUtility::GetMd5Hash)
      .Doc("The MD5 of the text's bytes as 32 lowercase hex digits.", {"text"})
      .Function("GetLocalPositionAtRichText",
                static_cast<glm::vec3 (*)(engine::Transform*, std::string_view, std::int32_t, std::int32_t)>(
                    &UIUtility::GetLocalPositionAtRichText))
      .Doc(
          "A corner (orientation 2 top-right, 3 bottom-left, 4 bottom-right, else top-left) of the label character at "
          "a 1-based index, found by child path; (0, 0, 0) when missing.",
          {"transform", "textPath", "charIndex", "orientation"})
      .Function("GetRichTextLineInfo",
                static_cast<void (*)(engine::Transform*, std::string_view, IntList&)>(&UIUtility::GetRichTextLineInfo))
      .Doc(
          "For each laid-out line of the label at a child path, the index after its last character; nil without a "
          "label.",
          {"transform", "textPath"})
      .Function("GetRichTextLineNumber", &UIUtility::GetRichTextLineNumber)
      .Doc("How many lines the label at a child path lays out; 1 without a label or text.", {"transform", "textPath"});
  // Without a bound label class a script could not hold a label anyway, and
  // overload matching needs the class record.
  if (IsRegistered<engine::RichTextLabel>(L)) {
    // These reuse the names bound above, so a script may pass either a label or a transform with a
    // path. The argument counts differ as well: GetLocalPositionAtRichText takes 3 here against 4,
    // GetRichTextLineInfo 1 against 2. GetRichTextLineNumber has no label form.
    ui.Function("GetLocalPositionAtRichText",
                static_cast<glm::vec3 (*)(engine::RichTextLabel*, std::int32_t, std::int32_t)>(
                    &UIUtility::GetLocalPositionAtRichText))
        .Doc(
            "A corner (orientation 2 top-right, 3 bottom-left, 4 bottom-right, else top-left) of the label character "
            "at a 1-based index; (0, 0, 0) when missing.",
            {"label", "charIndex", "orientation"})
        .Function("GetRichTextLineInfo",
                  static_cast<void (*)(engine::RichTextLabel*, IntList&)>(&UIUtility::GetRichTextLineInfo))
        .Doc("For each laid-out line of the label, the index after its last character; nil without a label.",
             {"label"});
  }
}

}  // namespace

// All requirements are tested before the first table is built, so a missing class throws without
// leaving some utilities bound and others not. The label class is looked up once, during this
// call: registering it later does not add the label forms.
void RegisterUtilityLua(lua_State* L) {
  // Vector2 is needed by Lerp, Vector3 by Spring and GetLocalPositionAtRichText, and Transform by
  // the rich-text functions that search a child path. A new function using another bound class
  // needs its own line here.
  RequireRegistered<glm::vec2>(L, "Engine.Vector2");
  RequireRegistered<glm::vec3>(L, "Engine.Vector3");
  RequireRegistered<engine::Transform>(L, "Engine.Transform");
  // The three calls fill separate classes and use nothing from one another, so their order is
  // free; they just have to follow the checks.
  BindMathUtility(L);
  BindSystemDataUtility(L);
  BindUIUtility(L);
}

}  // namespace Brackenly
