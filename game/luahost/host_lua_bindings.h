// The registration function of each bound host class, one per binding file;
// RegisterHostLuaClasses calls them in dependency order.
#pragma once

#include <lua.hpp>

namespace Brackenly {

// engine_math_lua.cpp: Engine.Vector2, Engine.Vector3.
void BindEngineMath(lua_State* L);
// engine_scene_lua.cpp: Engine.Component, Engine.SceneObject, Engine.Transform, Engine.RectTransform.
void BindEngineScene(lua_State* L);
// framework_lua.cpp: the framework's manager components and their enumerations.
void BindFrameworkComponents(lua_State* L);
// builtin_data_lua.cpp: Brackenly.BuildInfo, Brackenly.BuiltinDataComponent.
void BindBuiltinData(lua_State* L);
// lua_looper_helper_lua.cpp: Brackenly.LuaLooperHelper.
void BindLuaLooperHelper(lua_State* L);
// lua_component_lua.cpp: Brackenly.LuaComponent (after its helpers).
void BindLuaComponent(lua_State* L);
// game_entry_lua.cpp: Brackenly.GameEntry (after every class it returns).
void BindGameEntry(lua_State* L);

}  // namespace Brackenly
