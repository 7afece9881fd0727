// Lua registration of the data-table helper.
#pragma once

struct lua_State;

namespace Brackenly {

// Registers Brackenly.LuaDataTableHelper, Brackenly.LoadedDataTableData and
// the enumerations Brackenly.LoadedDataTableType and
// Brackenly.LoadedStoryDataTableType; registers the row classes first when
// the environment does not have them yet.
void RegisterLuaDataTableHelperLua(lua_State* L);

}  // namespace Brackenly
