// Engine.Screenshot: pictures of the frame for scripts and their tests.
#pragma once

struct lua_State;

namespace Brackenly {

void RegisterEngineGfxLua(lua_State* L);

}  // namespace Brackenly
