// Registration of every UI and render component type, so templates can
// create and configure them.
#pragma once

#include "engine/scene/component_types.h"

namespace engine {

// Registers the base types first (Graphic, TextGraphic, Selectable), then
// Canvas, CanvasGroup, GraphicRaycaster, EventSystem, Image, RawImage,
// TextLabel, RichTextLabel, Button, Toggle, ToggleGroup, Slider,
// RichTextInputField, RichTextDropdown, ContentSizeFitter, ClipAnimation
// and SpriteRenderer. Throws EngineException when one is already registered.
void RegisterUiTypes(ComponentTypeRegistry& registry);

}  // namespace engine
