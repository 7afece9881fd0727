// Moving C++ values to and from the Lua stack: the Stack<T> traits, argument
// errors and the stack-balance check.
#pragma once

#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace lua {

// Where a checked value came from, so errors can name it. `number` is the
// argument number the script sees (0 = self of a method); `path` holds the
// element indices when the value sits inside nested sequences.
struct ArgInfo {
  const char* function = "?";
  int number = 0;
  int path[4] = {0, 0, 0, 0};
  int depth = 0;

  // The same argument, one sequence level deeper, at element `index`.
  ArgInfo Element(int index) const {
    ArgInfo inner = *this;
    if (inner.depth < 4) inner.path[inner.depth++] = index;
    return inner;
  }
};

// Raises "bad argument #n to 'f' (problem)" (or "calling 'f' on bad self").
[[noreturn]] void RaiseArgError(lua_State* L, const ArgInfo& info, std::string_view problem);
// Raises "bad argument #n to 'f' (<expected> expected, got <type>)".
[[noreturn]] void RaiseTypeError(lua_State* L, int idx, const ArgInfo& info, std::string_view expected);
// Type name of the value at idx for messages: "no value" for none, the class
// name for bound userdata, else Lua's type name.
std::string_view TypeNameAt(lua_State* L, int idx);

// Match scores used to pick an overload.
inline constexpr int kNoMatch = 0;
inline constexpr int kConvertible = 1;
inline constexpr int kExact = 2;

// Stack<T> describes one C++ type on the Lua stack:
//   Push(L, value)            pushes exactly one value (may throw std::exception)
//   Check(L, idx, info)       converts or raises a Lua argument error
//   Match(L, idx)             kNoMatch / kConvertible / kExact; a positive
//                             result guarantees Check does not raise
//   Name()                    type name for docs and messages
//   kIsValue                  true when a non-const T& parameter is an out-value
//   Storage                   what an argument is kept as during a call
// The primary template handles bound host classes (lua_class_stack.h).
template <class T>
struct ClassStack;
template <class T, class Enable = void>
struct Stack : ClassStack<T> {};

// Turns a checked Storage value into an element of type T (sequences).
template <class T, class S>
struct ElementFrom {
  static T Get(S&& s) { return static_cast<T>(std::move(s)); }
};

template <>
struct Stack<bool> {
  using Storage = bool;
  static constexpr bool kIsValue = true;
  static void Push(lua_State* L, bool v) { lua_pushboolean(L, v ? 1 : 0); }
  static bool Check(lua_State* L, int idx, const ArgInfo& info) {
    if (lua_type(L, idx) != LUA_TBOOLEAN) RaiseTypeError(L, idx, info, "boolean");
    return lua_toboolean(L, idx) != 0;
  }
  static int Match(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TBOOLEAN ? kExact : kNoMatch; }
  static std::string Name() { return "boolean"; }
};

// Integers: integral numbers within the C++ type's range; floats with an
// integral value are accepted, strings are not.
template <class T>
struct Stack<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  using Storage = T;
  static constexpr bool kIsValue = true;
  static void Push(lua_State* L, T v) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(lua_Integer)) {
      if (v > static_cast<T>(std::numeric_limits<lua_Integer>::max())) {
        lua_pushnumber(L, static_cast<lua_Number>(v));
        return;
      }
    }
    lua_pushinteger(L, static_cast<lua_Integer>(v));
  }
  static T Check(lua_State* L, int idx, const ArgInfo& info) {
    int isInt = 0;
    lua_Integer v = lua_tointegerx(L, idx, &isInt);
    if (!isInt || lua_type(L, idx) != LUA_TNUMBER) {
      if (lua_type(L, idx) == LUA_TNUMBER) RaiseArgError(L, info, "number has no integer representation");
      RaiseTypeError(L, idx, info, "number");
    }
    if (!InRange(v)) {
      RaiseArgError(L, info, sizeof(T) == 4 ? "value out of range for a 32-bit integer" : "integer value out of range");
    }
    return static_cast<T>(v);
  }
  static int Match(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TNUMBER) return kNoMatch;
    int isInt = 0;
    lua_Integer v = lua_tointegerx(L, idx, &isInt);
    if (!isInt || !InRange(v)) return kNoMatch;
    return lua_isinteger(L, idx) ? kExact : kConvertible;
  }
  static std::string Name() { return "integer"; }
  static bool InRange(lua_Integer v) {
    if constexpr (std::is_signed_v<T>) {
      return v >= static_cast<lua_Integer>(std::numeric_limits<T>::min()) &&
             v <= static_cast<lua_Integer>(std::numeric_limits<T>::max());
    } else if constexpr (sizeof(T) < sizeof(lua_Integer)) {
      return v >= 0 && v <= static_cast<lua_Integer>(std::numeric_limits<T>::max());
    } else {
      return v >= 0;
    }
  }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  using Storage = T;
  static constexpr bool kIsValue = true;
  static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
  static T Check(lua_State* L, int idx, const ArgInfo& info) {
    if (lua_type(L, idx) != LUA_TNUMBER) RaiseTypeError(L, idx, info, "number");
    return static_cast<T>(lua_tonumber(L, idx));
  }
  static int Match(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TNUMBER) return kNoMatch;
    return lua_isinteger(L, idx) ? kConvertible : kExact;
  }
  static std::string Name() { return "number"; }
};

// Enumerations travel as their integer values.
template <class T>
struct Stack<T, std::enable_if_t<std::is_enum_v<T>>> {
  using Underlying = std::underlying_type_t<T>;
  using Storage = T;
  static constexpr bool kIsValue = true;
  static void Push(lua_State* L, T v) { Stack<Underlying>::Push(L, static_cast<Underlying>(v)); }
  static T Check(lua_State* L, int idx, const ArgInfo& info) {
    return static_cast<T>(Stack<Underlying>::Check(L, idx, info));
  }
  static int Match(lua_State* L, int idx) { return Stack<Underlying>::Match(L, idx); }
  static std::string Name() { return "integer"; }
};

// Byte arrays and text: Lua strings, embedded zeros kept.
template <>
struct Stack<std::string> {
  using Storage = std::string;
  static constexpr bool kIsValue = true;
  static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
  static std::string Check(lua_State* L, int idx, const ArgInfo& info) {
    if (lua_type(L, idx) != LUA_TSTRING) RaiseTypeError(L, idx, info, "string");
    size_t len = 0;
    const char* s = lua_tolstring(L, idx, &len);
    return std::string(s, len);
  }
  static int Match(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING ? kExact : kNoMatch; }
  static std::string Name() { return "string"; }
};

// A view into the Lua string; valid while the argument stays on the stack,
// i.e. for the duration of a bound call. Copies nothing.
template <>
struct Stack<std::string_view> {
  using Storage = std::string_view;
  static constexpr bool kIsValue = false;
  static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
  static std::string_view Check(lua_State* L, int idx, const ArgInfo& info) {
    if (lua_type(L, idx) != LUA_TSTRING) RaiseTypeError(L, idx, info, "string");
    size_t len = 0;
    const char* s = lua_tolstring(L, idx, &len);
    return std::string_view(s, len);
  }
  static int Match(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING ? kExact : kNoMatch; }
  static std::string Name() { return "string"; }
};

template <>
struct Stack<const char*> {
  using Storage = const char*;
  static constexpr bool kIsValue = false;
  static void Push(lua_State* L, const char* v) {
    if (v) lua_pushstring(L, v); else lua_pushnil(L);
  }
  static const char* Check(lua_State* L, int idx, const ArgInfo& info) {
    if (lua_type(L, idx) != LUA_TSTRING) RaiseTypeError(L, idx, info, "string");
    return lua_tostring(L, idx);
  }
  static int Match(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING ? kExact : kNoMatch; }
  static std::string Name() { return "string"; }
};

// "Nothing" is nil: an empty optional pushes nil, and nil or a missing
// argument checks as empty.
template <class T>
struct Stack<std::optional<T>> {
  using Storage = std::optional<T>;
  static constexpr bool kIsValue = true;
  static void Push(lua_State* L, const std::optional<T>& v) {
    if (v) Stack<T>::Push(L, *v); else lua_pushnil(L);
  }
  static std::optional<T> Check(lua_State* L, int idx, const ArgInfo& info) {
    if (lua_isnoneornil(L, idx)) return std::nullopt;
    return std::optional<T>(Stack<T>::Check(L, idx, info));
  }
  static int Match(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return kExact;
    return Stack<T>::Match(L, idx);
  }
  static std::string Name() { return Stack<T>::Name() + "?"; }
};

// Sequences: index 1 first; nested vectors nest tables.
template <class T>
struct Stack<std::vector<T>> {
  using Storage = std::vector<T>;
  static constexpr bool kIsValue = true;
  static void Push(lua_State* L, const std::vector<T>& v) {
    lua_createtable(L, static_cast<int>(v.size()), 0);
    for (size_t i = 0; i < v.size(); ++i) {
      if constexpr (std::is_same_v<T, bool>) {
        lua_pushboolean(L, v[i] ? 1 : 0);
      } else {
        Stack<T>::Push(L, v[i]);
      }
      lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
  }
  static std::vector<T> Check(lua_State* L, int idx, const ArgInfo& info) {
    if (lua_type(L, idx) != LUA_TTABLE) RaiseTypeError(L, idx, info, "table");
    idx = lua_absindex(L, idx);
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, idx));
    std::vector<T> out;
    out.reserve(static_cast<size_t>(n));
    luaL_checkstack(L, 2, "sequence too deep");
    for (lua_Integer i = 1; i <= n; ++i) {
      lua_rawgeti(L, idx, i);
      using S = typename Stack<T>::Storage;
      out.push_back(ElementFrom<T, S>::Get(Stack<T>::Check(L, -1, info.Element(static_cast<int>(i)))));
      lua_pop(L, 1);
    }
    return out;
  }
  static int Match(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TTABLE) return kNoMatch;
    // Elements are checked by the call itself; an empty table fits any sequence.
    if (lua_rawlen(L, idx) == 0) return kConvertible;
    lua_rawgeti(L, idx, 1);
    int score = Stack<T>::Match(L, -1);
    lua_pop(L, 1);
    return score == kNoMatch ? kNoMatch : kConvertible;
  }
  static std::string Name() { return Stack<T>::Name() + "[]"; }
};

// Checks that a scope leaves the Lua stack `delta` values higher than it
// found it. Tests read Delta()/Balanced(); debug builds of the binding assert
// in the destructor when constructed with `assertOnExit`.
class StackBalance {
 public:
  explicit StackBalance(lua_State* L, int delta = 0, bool assertOnExit = false)
      : m_L(L), m_Top(lua_gettop(L)), m_Expected(delta), m_Assert(assertOnExit),
        m_Uncaught(std::uncaught_exceptions()) {}
  // Skips the check while an error unwinds through the scope.
  ~StackBalance();
  StackBalance(const StackBalance&) = delete;
  StackBalance& operator=(const StackBalance&) = delete;

  int Delta() const { return lua_gettop(m_L) - m_Top; }
  bool Balanced() const { return Delta() == m_Expected; }

 private:
  lua_State* m_L;
  int m_Top;
  int m_Expected;
  bool m_Assert;
  int m_Uncaught;
};

// Restores the stack top on scope exit, whatever path leaves the scope.
class StackRestore {
 public:
  explicit StackRestore(lua_State* L) : m_L(L), m_Top(lua_gettop(L)) {}
  StackRestore(lua_State* L, int top) : m_L(L), m_Top(top) {}
  ~StackRestore() { lua_settop(m_L, m_Top); }
  StackRestore(const StackRestore&) = delete;
  StackRestore& operator=(const StackRestore&) = delete;
  int Top() const { return m_Top; }

 private:
  lua_State* m_L;
  int m_Top;
};

}  // namespace lua

#ifdef NDEBUG
#define BRK_LUA_STACK_CHECK(L, delta) ((void)0)
#else
#define BRK_LUA_STACK_CHECK_CAT2(a, b) a##b
#define BRK_LUA_STACK_CHECK_CAT(a, b) BRK_LUA_STACK_CHECK_CAT2(a, b)
// Scoped debug check: the enclosing block must change the stack by `delta`.
#define BRK_LUA_STACK_CHECK(L, delta) \
  ::lua::StackBalance BRK_LUA_STACK_CHECK_CAT(brkStackCheck_, __LINE__)((L), (delta), true)
#endif
