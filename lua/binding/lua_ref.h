// Protected references from the host into a Lua environment: tables and
// functions kept in the registry, released by RAII.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "lua/binding/lua_stack.h"

namespace lua {

// An error raised by Lua code that the host ran (a chunk, a module, a field
// read). The message includes Lua's traceback.
class LuaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Shared by an environment and every reference into it; `L` becomes null when
// the environment is disposed, so late releases are no-ops.
struct StateHandle {
  lua_State* L = nullptr;
};

// The handle of the environment that owns `L` (any of its threads).
const std::shared_ptr<StateHandle>& HandleOf(lua_State* L);

// Message handler for lua_pcall: the error text plus a traceback.
int MessageHandler(lua_State* L);

// Logs a failed script callback with its traceback (the value on top) and pops it.
void LogCallbackError(lua_State* L, std::string_view what);

// A registry reference to one Lua value. Copies take a new reference;
// destruction releases it, and is safe after the environment is gone.
class LuaRef {
 public:
  LuaRef() = default;
  // References the value at `idx` (nil gives an empty reference).
  LuaRef(lua_State* L, int idx);
  LuaRef(const LuaRef& other);
  LuaRef& operator=(const LuaRef& other);
  LuaRef(LuaRef&& other) noexcept;
  LuaRef& operator=(LuaRef&& other) noexcept;
  ~LuaRef() { Reset(); }

  // Releases the reference now.
  void Reset() noexcept;
  // True when it names a value in a live environment.
  bool IsValid() const { return m_State && m_State->L && m_Ref != LUA_NOREF && m_Ref != LUA_REFNIL; }
  explicit operator bool() const { return IsValid(); }
  // The environment's main state, or null when disposed.
  lua_State* State() const { return m_State ? m_State->L : nullptr; }
  // Pushes the value (nil when invalid) onto L, a thread of the same environment.
  void Push(lua_State* L) const;
  // True when both name the same Lua value.
  bool operator==(const LuaRef& other) const;

 protected:
  std::shared_ptr<StateHandle> m_State;
  int m_Ref = LUA_NOREF;
};

class LuaFunction;

// A Lua table held by the host.
class LuaTable : public LuaRef {
 public:
  LuaTable() = default;
  LuaTable(lua_State* L, int idx);

  // Sets t[key] = value without metamethods.
  template <class T>
  void Set(std::string_view key, const T& value) const;
  // Sets the table's metatable.
  void SetMetatable(const LuaTable& meta) const;
  // Reads t[key] (metamethods apply, in protected mode) as a function: empty
  // when the field is nil, LuaError when it is another kind of value or the
  // read raised.
  LuaFunction GetFunction(std::string_view key) const;
  // Reads t[key] without metamethods; empty when absent or of another type.
  template <class T>
  std::optional<T> Get(std::string_view key) const;
};

// A Lua function held by the host (a script callback).
class LuaFunction : public LuaRef {
 public:
  LuaFunction() = default;
  LuaFunction(lua_State* L, int idx);

  // Calls the function with a traceback message handler. A Lua error is
  // logged with its traceback and false returned: the host goes on.
  template <class... A>
  bool Call(const A&... args) const;

  // Like Call, keeping the first result when it converts to R.
  template <class R, class... A>
  std::optional<R> CallFor(const A&... args) const;

 private:
  // Pushes handler and function; null when the function cannot be called.
  lua_State* Prepare(int nargs, int& handler) const;
  static bool Finish(lua_State* L, int handler, int nargs, int nresults);
};

// Pushes any C++ value with its Stack traits.
template <class A>
inline void PushValue(lua_State* L, const A& value) {
  if constexpr (std::is_array_v<A>) {
    Stack<const char*>::Push(L, value);
  } else {
    Stack<std::decay_t<A>>::Push(L, value);
  }
}

template <class T>
void LuaTable::Set(std::string_view key, const T& value) const {
  lua_State* L = State();
  if (!L || !IsValid()) throw LuaError("Failed to set field '" + std::string(key) + "': the table reference is not valid.");
  StackRestore restore(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, m_Ref);
  lua_pushlstring(L, key.data(), key.size());
  PushValue(L, value);
  lua_rawset(L, -3);
}

template <class T>
std::optional<T> LuaTable::Get(std::string_view key) const {
  lua_State* L = State();
  if (!L || !IsValid()) return std::nullopt;
  StackRestore restore(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, m_Ref);
  lua_pushlstring(L, key.data(), key.size());
  lua_rawget(L, -2);
  if (Stack<T>::Match(L, -1) == kNoMatch) return std::nullopt;
  return std::optional<T>(Stack<T>::Check(L, -1, ArgInfo{"Get", 1}));
}

// Lua guarantees LUA_MINSTACK free slots to every C function and to the
// host's base level; a call with few arguments fits in half of them, so
// only larger ones pay for growing the stack.
inline constexpr int kCallSlotsWithoutCheck = LUA_MINSTACK / 2;

template <class... A>
bool LuaFunction::Call(const A&... args) const {
  constexpr int kArgs = static_cast<int>(sizeof...(A));
  if constexpr (kArgs + 2 > kCallSlotsWithoutCheck) {
    int handler = 0;
    lua_State* L = Prepare(kArgs, handler);
    if (!L) return false;
    StackRestore restore(L, handler - 1);
    (PushValue(L, args), ...);
    return Finish(L, handler, kArgs, 0);
  } else {
    lua_State* L = State();
    if (!L || m_Ref == LUA_NOREF || m_Ref == LUA_REFNIL) return false;
    StackRestore restore(L);
    lua_pushcfunction(L, &MessageHandler);
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_Ref);
    (PushValue(L, args), ...);
    return Finish(L, -(kArgs + 2), kArgs, 0);
  }
}

template <class R, class... A>
std::optional<R> LuaFunction::CallFor(const A&... args) const {
  int handler = 0;
  lua_State* L = Prepare(static_cast<int>(sizeof...(A)), handler);
  if (!L) return std::nullopt;
  StackRestore restore(L, handler - 1);
  (PushValue(L, args), ...);
  if (!Finish(L, handler, static_cast<int>(sizeof...(A)), 1)) return std::nullopt;
  if (Stack<R>::Match(L, -1) == kNoMatch) {
    lua_pushfstring(L, "callback returned %s, expected %s", lua_typename(L, lua_type(L, -1)), Stack<R>::Name().c_str());
    LogCallbackError(L, "callback result");
    return std::nullopt;
  }
  return std::optional<R>(Stack<R>::Check(L, -1, ArgInfo{"result", 1}));
}

template <>
struct Stack<LuaTable> {
  using Storage = LuaTable;
  static constexpr bool kIsValue = false;
  static void Push(lua_State* L, const LuaTable& v) { v.Push(L); }
  static LuaTable Check(lua_State* L, int idx, const ArgInfo& info) {
    if (lua_isnoneornil(L, idx)) return LuaTable();
    if (lua_type(L, idx) != LUA_TTABLE) RaiseTypeError(L, idx, info, "table");
    return LuaTable(L, idx);
  }
  static int Match(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return kConvertible;
    return lua_type(L, idx) == LUA_TTABLE ? kExact : kNoMatch;
  }
  static std::string Name() { return "table"; }
};

// Callbacks: a function, or nil for "no callback".
template <>
struct Stack<LuaFunction> {
  using Storage = LuaFunction;
  static constexpr bool kIsValue = false;
  static void Push(lua_State* L, const LuaFunction& v) { v.Push(L); }
  static LuaFunction Check(lua_State* L, int idx, const ArgInfo& info) {
    if (lua_isnoneornil(L, idx)) return LuaFunction();
    if (lua_type(L, idx) != LUA_TFUNCTION) RaiseTypeError(L, idx, info, "function");
    return LuaFunction(L, idx);
  }
  static int Match(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return kConvertible;
    return lua_type(L, idx) == LUA_TFUNCTION ? kExact : kNoMatch;
  }
  static std::string Name() { return "function"; }
};

}  // namespace lua
