/*
 * Passes the type description of each widget component listed below to the registry the caller
 * supplies.
 */
#include "game/ui/widgets/register_widget_types.h"

#include "game/ui/widgets/buttons.h"
#include "game/ui/widgets/drag.h"
#include "game/ui/widgets/novice_guide_ui_effect.h"
#include "game/ui/widgets/random_char_animation.h"
#include "game/ui/widgets/scratch_image.h"
#include "game/ui/widgets/touch_pass.h"
#include "game/ui/widgets/typewriter_effect.h"
#include "game/ui/widgets/ui_fixed_object.h"

namespace Brackenly::UI {

// TypeInfo is static, so no widget has to exist yet. A new component needs its header included
// above and a line here; plain helpers such as RandomFromListSample have no TypeInfo and stay out.
// ScratchImage is declared outside this namespace and is found by ordinary outward name lookup.
void RegisterUIWidgetTypes(engine::ComponentTypeRegistry& types) {
  types.Register(CommonButton::TypeInfo());
  types.Register(LongPressButton::TypeInfo());
  types.Register(DragAndOnClickButton::TypeInfo());
  types.Register(CustomOnHoverUI::TypeInfo());
  types.Register(CustomSlider::TypeInfo());
  types.Register(CustomRichTextInputField::TypeInfo());
  types.Register(BaseDrag::TypeInfo());
  types.Register(UIDrag::TypeInfo());
  types.Register(UIDragImage::TypeInfo());
  types.Register(UITouchPass::TypeInfo());
  types.Register(GlobalClickHandler::TypeInfo());
  types.Register(UIFixedObject::TypeInfo());
  types.Register(TypewriterEffect::TypeInfo());
  types.Register(RandomCharAnimation::TypeInfo());
  types.Register(OnClickRichText::TypeInfo());
  types.Register(NoviceGuideUIEffect::TypeInfo());
  types.Register(ScratchImage::TypeInfo());
}

}  // namespace Brackenly::UI
