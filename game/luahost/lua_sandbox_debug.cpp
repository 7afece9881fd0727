#include "game/luahost/lua_sandbox_debug.h"

#include <lua.hpp>

namespace Brackenly {
namespace {

// debug.setmetatable(value, mt): refused for full userdata (host objects);
// without its metatable a host object would never be released.
int SetMetatable(lua_State* L) {
  if (lua_type(L, 1) == LUA_TUSERDATA) {
    return luaL_error(L, "debug.setmetatable: the metatable of a host object can not be changed");
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

int SetUserValue(lua_State* L) {
  return luaL_error(L, "debug.setuservalue: the user values of a host object can not be changed");
}

// debug.getupvalue / debug.setupvalue: Lua functions only; a host function's
// upvalues are its private state.
int UpvalueOfLuaFunction(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  if (lua_iscfunction(L, 1)) {
    return luaL_error(L, "debug.%s: the upvalues of a host function are out of reach",
                      lua_tostring(L, lua_upvalueindex(2)));
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// The thread a debug function works on (its optional first argument).
lua_State* ThreadArgument(lua_State* L, int& arg) {
  if (lua_isthread(L, 1)) {
    arg = 1;
    return lua_tothread(L, 1);
  }
  arg = 0;
  return L;
}

// Finds frame `level` of L1 and tells whether it runs a host function.
bool FrameAt(lua_State* L, lua_State* L1, int arg, lua_Debug& ar, bool& hostFrame) {
  const int level = static_cast<int>(luaL_checkinteger(L, arg + 1));
  if (!lua_getstack(L1, level, &ar)) {
    luaL_argerror(L, arg + 1, "level out of range");
    return false;
  }
  lua_getinfo(L1, "S", &ar);
  hostFrame = ar.what[0] == 'C';
  return true;
}

// debug.getlocal, with the standard results; a host function's frame has no
// locals to show (its temporaries may hold what the sandbox hides).
int GetLocal(lua_State* L) {
  int arg = 0;
  lua_State* L1 = ThreadArgument(L, arg);
  const int nvar = static_cast<int>(luaL_checkinteger(L, arg + 2));
  if (lua_isfunction(L, arg + 1)) {  // parameter names of a function
    lua_pushvalue(L, arg + 1);
    lua_pushstring(L, lua_getlocal(L, nullptr, nvar));
    return 1;
  }
  lua_Debug ar;
  bool hostFrame = false;
  FrameAt(L, L1, arg, ar, hostFrame);
  if (hostFrame) {
    luaL_pushfail(L);
    return 1;
  }
  luaL_checkstack(L1, 1, "too many results");
  const char* name = lua_getlocal(L1, &ar, nvar);
  if (name == nullptr) {
    luaL_pushfail(L);
    return 1;
  }
  lua_xmove(L1, L, 1);
  lua_pushstring(L, name);
  lua_rotate(L, -2, 1);
  return 2;
}

int SetLocal(lua_State* L) {
  int arg = 0;
  lua_State* L1 = ThreadArgument(L, arg);
  lua_Debug ar;
  bool hostFrame = false;
  FrameAt(L, L1, arg, ar, hostFrame);
  const int nvar = static_cast<int>(luaL_checkinteger(L, arg + 2));
  luaL_checkany(L, arg + 3);
  if (hostFrame) return luaL_error(L, "debug.setlocal: the frame of a host function can not be changed");
  lua_settop(L, arg + 3);
  luaL_checkstack(L1, 1, "too many values");
  lua_xmove(L, L1, 1);
  const char* name = lua_setlocal(L1, &ar, nvar);
  if (name == nullptr) lua_pop(L1, 1);
  lua_pushstring(L, name);
  return 1;
}

void Guard(lua_State* L, int debug, const char* name, lua_CFunction guard, bool keepOriginal) {
  int upvalues = 0;
  if (keepOriginal) {
    lua_getfield(L, debug, name);
    lua_pushstring(L, name);
    upvalues = 2;
  }
  lua_pushcclosure(L, guard, upvalues);
  lua_setfield(L, debug, name);
}

}  // namespace

void InstallDebugGuards(lua_State* L) {
  if (lua_getglobal(L, "debug") != LUA_TTABLE) {
    lua_pop(L, 1);
    return;
  }
  const int debug = lua_gettop(L);
  Guard(L, debug, "setmetatable", &SetMetatable, true);
  Guard(L, debug, "setuservalue", &SetUserValue, false);
  Guard(L, debug, "getupvalue", &UpvalueOfLuaFunction, true);
  Guard(L, debug, "setupvalue", &UpvalueOfLuaFunction, true);
  Guard(L, debug, "getlocal", &GetLocal, false);
  Guard(L, debug, "setlocal", &SetLocal, false);
  lua_pop(L, 1);
}

}  // namespace Brackenly
