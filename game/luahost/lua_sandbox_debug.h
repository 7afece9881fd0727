// The debug library, minus what could take host objects or host functions
// apart: a host object's metatable and user values stay as the host made
// them, and host functions' upvalues and frames are out of reach.
#pragma once

struct lua_State;

namespace Brackenly {

// Replaces debug.setmetatable, debug.setuservalue, debug.getupvalue,
// debug.setupvalue, debug.getlocal and debug.setlocal by guarded versions.
void InstallDebugGuards(lua_State* L);

}  // namespace Brackenly
