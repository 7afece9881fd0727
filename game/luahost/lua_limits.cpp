#include "game/luahost/lua_limits.h"

#include <lua.hpp>

namespace Brackenly {
namespace {

// Instructions between two looks at the clock: cheap, and still a check
// every few microseconds.
constexpr int kWatchInterval = 10000;
constexpr const char* kLimitsKey = "Brackenly.LuaLimits";

}  // namespace

LuaLimits::LuaLimits(lua_State* L, std::size_t memoryLimitBytes, double watchdogSeconds)
    : m_Limit(memoryLimitBytes), m_WatchdogSeconds(watchdogSeconds) {
  m_Next = lua_getallocf(L, &m_NextData);
  // Blocks made before now are freed through this allocator too.
  m_Used = static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNT)) * 1024 + static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNTB));
  lua_setallocf(L, &LuaLimits::Allocate, this);
  if (m_WatchdogSeconds > 0) {
    lua_pushlightuserdata(L, this);
    lua_setfield(L, LUA_REGISTRYINDEX, kLimitsKey);
    lua_sethook(L, &LuaLimits::Watch, LUA_MASKCOUNT, kWatchInterval);
  }
}

void* LuaLimits::Allocate(void* ud, void* block, std::size_t oldSize, std::size_t newSize) {
  auto* self = static_cast<LuaLimits*>(ud);
  const std::size_t old = block != nullptr ? oldSize : 0;  // without a block, oldSize names its kind
  if (self->m_Limit != 0 && newSize > old && self->m_Used - old + newSize > self->m_Limit) {
    return nullptr;  // Lua raises "not enough memory" (a shrink never fails)
  }
  void* result = self->m_Next(self->m_NextData, block, oldSize, newSize);
  if (result != nullptr || newSize == 0) self->m_Used = self->m_Used - old + newSize;
  return result;
}

void LuaLimits::Watch(lua_State* L, lua_Debug* /*ar*/) {
  lua_getfield(L, LUA_REGISTRYINDEX, kLimitsKey);
  auto* self = static_cast<LuaLimits*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  if (self == nullptr) return;
  const std::chrono::duration<double> ran = Clock::now() - self->m_Since;
  if (ran.count() <= self->m_WatchdogSeconds) return;
  self->Restart();  // the next callback gets its own time
  luaL_error(L, "the script ran for more than %f seconds without returning to the host (the watchdog stopped it)",
             self->m_WatchdogSeconds);
}

}  // namespace Brackenly
