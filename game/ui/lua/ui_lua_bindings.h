// Registration functions of the Lua-visible UI classes; the host's one class
// table (game/luahost/host_lua_registry.cpp) calls them in dependency order.
#pragma once

#include <lua.hpp>

namespace Brackenly::UI {

// engine_ui_lua.cpp: Engine.Color, Engine.Asset, Engine.Texture2D,
// Engine.Sprite, Engine.Material and the widget components (Engine.Graphic,
// Engine.Image, Engine.RawImage, Engine.TextGraphic, Engine.TextLabel,
// Engine.RichTextLabel, Engine.Selectable, Engine.Toggle, Engine.Slider,
// Engine.RichTextDropdown, Engine.RichTextInputField,
// Engine.ContentSizeFitter, Engine.ClipAnimation, Engine.SpriteRenderer).
// Needs Engine.Vector2/3 and Engine.Component first.
void BindEngineUi(lua_State* L);

// wrap_lua_ugui_helper.cpp: Brackenly.LuaUGuiHelper (after BindEngineUi and
// Engine.SceneObject / Engine.Transform).
void BindLuaUGuiHelper(lua_State* L);

// wrap_lua_ugui_form.cpp: Brackenly.UGuiForm (unless registered already) and
// Brackenly.LuaUGuiForm (after BindLuaUGuiHelper).
void BindLuaUGuiForm(lua_State* L);

// wrap_ui_extension.cpp: Brackenly.UIExtension (after BindLuaUGuiForm and
// Brackenly.UIComponent).
void BindUIExtension(lua_State* L);

}  // namespace Brackenly::UI
