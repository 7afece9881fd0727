// Optional bounds on the game's Lua environment: a memory limit (an
// allocation past it fails, so the script gets "not enough memory" and the
// host goes on) and a watchdog that raises an error inside Lua code that
// has run for too long without returning to the host.
#pragma once

#include <chrono>
#include <cstddef>

struct lua_State;
struct lua_Debug;

namespace Brackenly {

class LuaLimits {
 public:
  // Takes over `L`'s allocator (counting from what it holds now) and sets the
  // watchdog's hook. 0 turns either bound off. Must outlive the state.
  LuaLimits(lua_State* L, std::size_t memoryLimitBytes, double watchdogSeconds);
  LuaLimits(const LuaLimits&) = delete;
  LuaLimits& operator=(const LuaLimits&) = delete;

  // A new frame: the host has its turn again, the watchdog's clock restarts.
  void Restart() { m_Since = Clock::now(); }

  std::size_t UsedBytes() const { return m_Used; }

 private:
  using Clock = std::chrono::steady_clock;
  static void* Allocate(void* ud, void* block, std::size_t oldSize, std::size_t newSize);
  static void Watch(lua_State* L, lua_Debug* ar);

  void* (*m_Next)(void*, void*, std::size_t, std::size_t) = nullptr;
  void* m_NextData = nullptr;
  std::size_t m_Used = 0;
  std::size_t m_Limit = 0;
  double m_WatchdogSeconds = 0;
  Clock::time_point m_Since = Clock::now();
};

}  // namespace Brackenly
