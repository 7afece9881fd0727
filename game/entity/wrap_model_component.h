// Lua class Brackenly.ModelComponent (GameEntry.ModelMgr) and Brackenly.ModelAssetType.
#pragma once

struct lua_State;

namespace Brackenly {

void RegisterModelComponentLua(lua_State* L);

}  // namespace Brackenly
