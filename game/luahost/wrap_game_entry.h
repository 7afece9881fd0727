// Brackenly.GameEntry (after every class it returns).
#pragma once

struct lua_State;

namespace Brackenly {

void RegisterGameEntryLua(lua_State* L);

}  // namespace Brackenly
