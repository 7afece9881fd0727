// LuaUGuiHelper: the game's own widgets of a form (text effects, tutorial
// mask, scratch card, world-anchored element, custom input field and
// slider, joysticks).
#include <utility>

#include "engine/ui/rich_text_input_field.h"
#include "game/input/touch_joystick.h"
#include "game/ui/lua/lua_ugui_helper.h"
#include "game/ui/widgets/buttons.h"
#include "game/ui/widgets/novice_guide_ui_effect.h"
#include "game/ui/widgets/random_char_animation.h"
#include "game/ui/widgets/scratch_image.h"
#include "game/ui/widgets/typewriter_effect.h"
#include "game/ui/widgets/ui_fixed_object.h"

namespace Brackenly::UI {

using Input::TouchController::TouchFollowerJoystick;
using Input::TouchController::TouchRepositionableJoystick;

// The field takes its own std::string, and that copy of the view is made only once the field has
// been found.
void LuaUGuiHelper::SettingChildObjectCustomRichTextInputText(std::string_view path, std::string_view content) {
  if (auto* field = FindChild<CustomRichTextInputField>(path)) field->SetText(std::string(content));
}

void LuaUGuiHelper::SettingChildObjectCustomRichTextInputContentType(std::string_view path,
                                                                     std::int32_t contentType) {
  // SetContentType re-filters the text and refreshes the label at once.
  if (auto* field = FindChild<CustomRichTextInputField>(path)) {
    // The cast does no range check, so scripts have to send a number that engine::ContentType
    // defines.
    field->SetContentType(static_cast<engine::ContentType>(contentType));
  }
}

void LuaUGuiHelper::SettingChildCustomSliderValue(std::string_view path, float value) {
  if (auto* slider = FindChild<CustomSlider>(path)) slider->SetValue(value);
}

// The callback is taken by value and moved on, which avoids copying whatever it has captured. When
// no widget is found it is destroyed on return, so a script that waits for onFinished before its
// next step gets no signal. The text is only a view and must stay alive for the length of the
// call.
void LuaUGuiHelper::RandomCharAnimaStartPlay(std::string_view path, std::string_view endShowResult,
                                             float intervalTime, Callback onFinished) {
  if (auto* animation = FindChild<RandomCharAnimation>(path)) {
    animation->StartPlay(endShowResult, intervalTime, std::move(onFinished));
  }
}

// Pacing is given here by speed and delaySpace, while TypewriterWordByWordToTime takes needTime
// and displayTime. Both look up the same TypewriterEffect, so they share one cached component when
// used on the same path.
void LuaUGuiHelper::TypewriterWordByWord(std::string_view path, std::string_view content, std::int32_t speed,
                                         float delaySpace, Callback callback) {
  if (auto* typewriter = FindChild<TypewriterEffect>(path)) {
    typewriter->WordByWord(content, speed, delaySpace, std::move(callback));
  }
}

void LuaUGuiHelper::TypewriterWordByWordToTime(std::string_view path, std::string_view content, float needTime,
                                               float displayTime, Callback callback) {
  if (auto* typewriter = FindChild<TypewriterEffect>(path)) {
    typewriter->WordByWordToTime(content, needTime, displayTime, std::move(callback));
  }
}

// There is no callback parameter, so unlike the two calls above this one gives the script no
// completion signal.
void LuaUGuiHelper::TypewriterShowByWord(std::string_view path, std::string_view content) {
  if (auto* typewriter = FindChild<TypewriterEffect>(path)) typewriter->ShowByWord(content);
}

void LuaUGuiHelper::TypewriteClearContent(std::string_view path) {
  if (auto* typewriter = FindChild<TypewriterEffect>(path)) typewriter->ClearContent();
}

// The component looked up is the TypewriterEffect, whatever the method name suggests. The path
// must lead to the typewriter's object: one that carries only a RandomCharAnimation is left
// untouched, and an animation begun by RandomCharAnimaStartPlay is not affected through this call.
void LuaUGuiHelper::OnClickRandomCharAnima(std::string_view path) {
  if (auto* typewriter = FindChild<TypewriterEffect>(path)) typewriter->QuickShow();
}

void LuaUGuiHelper::NoviceGuideUIEffectResetPanelData(std::string_view path) {
  if (auto* guide = FindChild<NoviceGuideUIEffect>(path)) guide->ResetPanelData();
}

void LuaUGuiHelper::NoviceGuideUIEffectSetIsOver(std::string_view path, bool isOver) {
  if (auto* guide = FindChild<NoviceGuideUIEffect>(path)) guide->SetIsOver(isOver);
}

// Six floats stand side by side, so the compiler cannot catch two that were swapped. A caller has
// to keep the order positionX, positionY, frequency, radius, width, height. The shape number is
// passed as a plain integer without a check here. Each callback is moved separately, callback
// before onClickCallback, and neither may be used in this function after that.
void LuaUGuiHelper::NoviceGuideUIEffectPlayGuide(std::string_view path, bool isAnimation, std::int32_t guideShape,
                                                 float positionX, float positionY, float frequency, float radius,
                                                 float width, float height, Callback callback,
                                                 Callback onClickCallback) {
  if (auto* guide = FindChild<NoviceGuideUIEffect>(path)) {
    guide->PlayGuide(isAnimation, guideShape, positionX, positionY, frequency, radius, width, height,
                     std::move(callback), std::move(onClickCallback));
  }
}

// This and the three ScratchImage calls below keep no state in the helper, and none of them calls
// another. Which one runs first is decided by the script alone.
void LuaUGuiHelper::ScratchImageInit(std::string_view path) {
  if (auto* scratch = FindChild<ScratchImage>(path)) scratch->Init();
}

void LuaUGuiHelper::ScratchImageClearUserData(std::string_view path) {
  if (auto* scratch = FindChild<ScratchImage>(path)) scratch->ClearUserData();
}

void LuaUGuiHelper::ScratchImageResetMask(std::string_view path) {
  if (auto* scratch = FindChild<ScratchImage>(path)) scratch->ResetMask();
}

void LuaUGuiHelper::ScratchImageSetOpenInput(std::string_view path, bool isOpen) {
  if (auto* scratch = FindChild<ScratchImage>(path)) scratch->SetOpenInput(isOpen);
}

// The whole offset is replaced, z included: x = 12 and y = -4 store (12, -4, 0), whatever z was
// before. It is a plain field write, with no setter call on the widget.
void LuaUGuiHelper::SettingChildUIFixedObjectOffset(std::string_view path, float x, float y) {
  if (auto* fixed = FindChild<UIFixedObject>(path)) fixed->offset = {x, y, 0.0f};
}

// The path names the widget that is placed, while setTransform is the target handed to it. The
// pointer is passed on as it comes, null included. Both settings are written on each successful
// call, so isOnce from an earlier call does not carry over to a new target.
void LuaUGuiHelper::SettingChildUIFixedObject(std::string_view path, engine::Transform* setTransform, bool isOnce) {
  if (auto* fixed = FindChild<UIFixedObject>(path)) {
    fixed->SetTargetTransform(setTransform);
    fixed->SetIsOnce(isOnce);
  }
}

// Passes two coordinates in place of a transform, and leaves it to the widget how this point
// relates to a target set earlier.
void LuaUGuiHelper::SettingChildUIFixedObjectPoint(std::string_view path, float x, float y) {
  if (auto* fixed = FindChild<UIFixedObject>(path)) fixed->SetShowPoint(x, y);
}

// The two joystick kinds are separate component types, each with its own pair of calls. A script
// has to use the pair that matches the component on the object, for setting the input event as
// well as for clearing the value.
void LuaUGuiHelper::SetChildObjectJoystickInputEvent(std::string_view path) {
  if (auto* joystick = FindChild<TouchFollowerJoystick>(path)) joystick->SetInputEvent();
}

void LuaUGuiHelper::ClearChildObjectJoystickValue(std::string_view path) {
  if (auto* joystick = FindChild<TouchFollowerJoystick>(path)) joystick->ClearJoystickValue();
}

// Looks up TouchRepositionableJoystick, so on a path last used for the follower kind the cached
// component does not match and a new search is made.
void LuaUGuiHelper::SetChildObjectRepositionableJoystickInputEvent(std::string_view path) {
  if (auto* joystick = FindChild<TouchRepositionableJoystick>(path)) joystick->SetInputEvent();
}

void LuaUGuiHelper::ClearChildObjectRepositionableJoystickValue(std::string_view path) {
  if (auto* joystick = FindChild<TouchRepositionableJoystick>(path)) joystick->ClearJoystickValue();
}

}  // namespace Brackenly::UI
