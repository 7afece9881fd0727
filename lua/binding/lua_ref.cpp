// Registry references, the callback message handler and argument errors.
#include "lua/binding/lua_ref.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "lua/binding/callback_errors.h"
#include "lua/binding/lua_userdata.h"

namespace lua {

// Anchors Lua values in the registry so the host can hold them, and runs held functions under a
// handler that adds a traceback. HandleOf finds the environment through the Bindings pointer in
// the state's extra space, which Lua copies from the main thread into new ones; each LuaRef keeps
// that shared handle beside its slot number. Once the handle's L is null, references read as
// invalid and releasing them does nothing. A call needs handler, function and arguments pushed in
// that order before Finish runs it.
const std::shared_ptr<StateHandle>& HandleOf(lua_State* L) {
  Bindings* b = *static_cast<Bindings**>(lua_getextraspace(L));
  if (!b) throw std::logic_error("Lua state is not a host environment");
  return b->Handle();
}

int MessageHandler(lua_State* L) {
  const char* msg = lua_tostring(L, 1);
  if (!msg) {
    // A __tostring result that is not a string stays on the stack below the fallback text; that is
    // harmless, since only the top value is returned.
    if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) {
      msg = lua_tostring(L, -1);
    } else {
      msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
  }
  luaL_traceback(L, L, msg, 1);
  return 1;
}

void LogCallbackError(lua_State* L, std::string_view what) {
  const char* msg = lua_tostring(L, -1);
  std::string text = msg ? msg : "(error object is not a string)";
  if (what != "callback") text = std::string(what) + ": " + text;
  // The text is copied before this pop because msg points into a Lua string that may be collected
  // once it leaves the stack.
  lua_pop(L, 1);
  ReportCallbackError(text);
}

std::string_view TypeNameAt(lua_State* L, int idx) {
  if (lua_type(L, idx) == LUA_TNONE) return "no value";
  if (const BoxHeader* h = ToBox(L, idx)) return h->cls->name;
  return luaL_typename(L, idx);
}

void RaiseArgError(lua_State* L, const ArgInfo& info, std::string_view problem) {
  std::string text(problem);
  if (info.depth > 0) {
    text += " in element ";
    // A path of {2, 3} at depth 2 gives " in element [2][3]".
    for (int i = 0; i < info.depth; ++i) text += "[" + std::to_string(info.path[i]) + "]";
  }
  if (info.number == 0) {
    luaL_error(L, "calling '%s' on bad self (%s)", info.function, text.c_str());
  }
  luaL_error(L, "bad argument #%d to '%s' (%s)", info.number, info.function, text.c_str());
  std::abort();  // luaL_error does not return
}

void RaiseTypeError(lua_State* L, int idx, const ArgInfo& info, std::string_view expected) {
  std::string problem(expected);
  problem += " expected, got ";
  problem += TypeNameAt(L, idx);
  RaiseArgError(L, info, problem);
}

StackBalance::~StackBalance() {
  // Comparing counts, not testing for zero, keeps the check working in a scope that was itself
  // entered during unwinding.
  if (m_Assert && std::uncaught_exceptions() == m_Uncaught && !Balanced()) {
    std::fprintf(stderr, "Lua stack unbalanced: expected %+d, got %+d\n", m_Expected, Delta());
    std::abort();
  }
}

LuaRef::LuaRef(lua_State* L, int idx) : m_State(HandleOf(L)) {
  lua_pushvalue(L, idx);
  // luaL_ref pops the pushed copy, so the caller's stack is unchanged; for nil it returns
  // LUA_REFNIL and takes no slot.
  m_Ref = luaL_ref(L, LUA_REGISTRYINDEX);
}

LuaRef::LuaRef(const LuaRef& other) : m_State(other.m_State) {
  if (other.IsValid()) {
    lua_State* L = m_State->L;
    lua_rawgeti(L, LUA_REGISTRYINDEX, other.m_Ref);
    // The copy gets its own slot, so either reference can be released without affecting the other.
    m_Ref = luaL_ref(L, LUA_REGISTRYINDEX);
  } else {
    m_Ref = other.m_Ref == LUA_REFNIL ? LUA_REFNIL : LUA_NOREF;
  }
}

LuaRef& LuaRef::operator=(const LuaRef& other) {
  if (this != &other) {
    // The new slot is taken before the old one is released, so a copy that throws leaves this
    // reference as it was.
    LuaRef copy(other);
    *this = std::move(copy);
  }
  return *this;
}

LuaRef::LuaRef(LuaRef&& other) noexcept : m_State(std::move(other.m_State)), m_Ref(other.m_Ref) {
  other.m_Ref = LUA_NOREF;
}

LuaRef& LuaRef::operator=(LuaRef&& other) noexcept {
  if (this != &other) {
    Reset();
    m_State = std::move(other.m_State);
    m_Ref = other.m_Ref;
    other.m_Ref = LUA_NOREF;
  }
  return *this;
}

void LuaRef::Reset() noexcept {
  // LUA_NOREF and LUA_REFNIL are negative, so m_Ref >= 0 means a slot is really held.
  if (m_State && m_State->L && m_Ref >= 0) luaL_unref(m_State->L, LUA_REGISTRYINDEX, m_Ref);
  m_Ref = LUA_NOREF;
  m_State.reset();
}

void LuaRef::Push(lua_State* L) const {
  if (IsValid()) lua_rawgeti(L, LUA_REGISTRYINDEX, m_Ref); else lua_pushnil(L);
}

bool LuaRef::operator==(const LuaRef& other) const {
  // Two invalid references are equal, even if they came from different environments; an invalid
  // one never equals a valid one.
  if (!IsValid() || !other.IsValid()) return !IsValid() && !other.IsValid();
  if (m_State != other.m_State) return false;
  lua_State* L = m_State->L;
  StackRestore restore(L);
  Push(L);
  other.Push(L);
  return lua_rawequal(L, -1, -2) != 0;
}

LuaTable::LuaTable(lua_State* L, int idx) : LuaRef(L, idx) {}

void LuaTable::SetMetatable(const LuaTable& meta) const {
  lua_State* L = State();
  if (!L || !IsValid()) throw LuaError("Failed to set a metatable: the table reference is not valid.");
  StackRestore restore(L);
  Push(L);
  // An invalid meta pushes nil here, which removes the table's current metatable.
  meta.Push(L);
  lua_setmetatable(L, -2);
}

namespace {
// Runs inside lua_pcall with the table at 1 and the key on top, so an error from __index becomes a
// status instead of a panic.
int GetFieldProtected(lua_State* L) {
  lua_gettable(L, 1);
  return 1;
}
}  // namespace

LuaFunction LuaTable::GetFunction(std::string_view key) const {
  lua_State* L = State();
  if (!L || !IsValid()) return LuaFunction();
  StackRestore restore(L);
  lua_pushcfunction(L, &MessageHandler);
  const int handler = lua_gettop(L);
  lua_pushcfunction(L, &GetFieldProtected);
  Push(L);
  lua_pushlstring(L, key.data(), key.size());
  if (lua_pcall(L, 2, 1, handler) != LUA_OK) {
    const char* msg = lua_tostring(L, -1);
    throw LuaError(msg ? msg : "(error object is not a string)");
  }
  if (lua_isnil(L, -1)) return LuaFunction();
  if (lua_type(L, -1) != LUA_TFUNCTION) {
    throw LuaError("Field '" + std::string(key) + "' is a " + luaL_typename(L, -1) + ", not a function.");
  }
  return LuaFunction(L, -1);
}

LuaFunction::LuaFunction(lua_State* L, int idx) : LuaRef(L, idx) {}

lua_State* LuaFunction::Prepare(int nargs, int& handler) const {
  lua_State* L = State();
  if (!L || !IsValid()) return nullptr;
  // Room for the arguments, the handler and the function, with one slot to spare.
  if (!lua_checkstack(L, nargs + 3)) {
    engine::LogError("Lua callback not called: the Lua stack cannot grow by {} slots", nargs + 3);
    return nullptr;
  }
  lua_pushcfunction(L, &MessageHandler);
  handler = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, m_Ref);
  return L;
}

// The handler index may be absolute, as from Prepare, or relative: with 2 arguments Call passes
// -4, counting down past both arguments and the function. On failure the message is popped; on
// success the results stay for the caller.
bool LuaFunction::Finish(lua_State* L, int handler, int nargs, int nresults) {
  if (lua_pcall(L, nargs, nresults, handler) != LUA_OK) {
    LogCallbackError(L, "callback");
    return false;
  }
  return true;
}

}  // namespace lua
