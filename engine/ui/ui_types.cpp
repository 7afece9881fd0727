/*
 * Enters the UI components, and two renderers from engine/render, in a component type registry.
 * The class is the template argument of each call, so a new component needs both its include above
 * and a line in the function.
 */
#include "engine/ui/ui_types.h"

#include "engine/render/line_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/clip_animation.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/event_system.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/physics2d_raycaster.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rich_text_dropdown.h"
#include "engine/ui/rich_text_input_field.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text_label.h"
#include "engine/ui/toggle.h"
#include "engine/ui/toggle_group.h"
#include "engine/ui/virtual_list_view.h"
#include "engine/ui/world_text_label.h"

namespace engine {

void RegisterUiTypes(ComponentTypeRegistry& registry) {
  // The three shared base types stay ahead of the concrete widgets; keep new base types in this
  // group.
  registry.Register<Graphic>();
  registry.Register<TextGraphic>();
  registry.Register<Selectable>();
  registry.Register<Canvas>();
  registry.Register<CanvasGroup>();
  registry.Register<GraphicRaycaster>();
  registry.Register<EventSystem>();
  registry.Register<Image>();
  registry.Register<RawImage>();
  registry.Register<RectMask>();
  registry.Register<TextLabel>();
  registry.Register<RichTextLabel>();
  registry.Register<Button>();
  registry.Register<Toggle>();
  registry.Register<ToggleGroup>();
  registry.Register<Slider>();
  registry.Register<RichTextInputField>();
  registry.Register<RichTextDropdown>();
  registry.Register<ContentSizeFitter>();
  registry.Register<ClipAnimation>();
  // This and LineRenderer come from engine/render, not from engine/ui.
  registry.Register<SpriteRenderer>();
  registry.Register<ScrollRect>();
  // Registered separately from the view so that a row template can carry its own padding.
  // VirtualListView adds a ListViewItem with zero padding to a copy that has none.
  registry.Register<ListViewItem>();
  registry.Register<VirtualListView>();
  registry.Register<LineRenderer>();
  registry.Register<WorldTextLabel>();
  registry.Register<EventTrigger>();
  registry.Register<Physics2DRaycaster>();
}

}  // namespace engine
