// Engine.Color, Engine.Asset, Engine.Texture2D, Engine.Sprite,
// Engine.Material and the widget components (Engine.Graphic, Engine.Image,
// Engine.RawImage, Engine.TextGraphic, Engine.TextLabel, Engine.RichTextLabel,
// Engine.Selectable, Engine.Toggle, Engine.Slider, Engine.RichTextDropdown,
// Engine.RichTextInputField, Engine.ContentSizeFitter, Engine.ClipAnimation,
// Engine.SpriteRenderer). Needs Engine.Vector2/3 and Engine.Component first.
#pragma once

struct lua_State;

namespace Brackenly::UI {

void RegisterEngineUiLua(lua_State* L);

}  // namespace Brackenly::UI
