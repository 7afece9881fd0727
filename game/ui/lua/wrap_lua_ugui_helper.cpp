// Brackenly.LuaUGuiHelper: scripts hold generation-checked handles
// (LuaUGuiHelperRef), never the pooled helper itself; every member goes
// through the handle's check first.
#include <cstdint>
#include <string_view>
#include <utility>

#include "lua/binding/callback_errors.h"

#include "game/ui/lua/lua_ugui_helper.h"
#include "game/ui/lua/lua_ugui_helper_ref.h"
#include "game/ui/lua/wrap_lua_ugui_helper.h"
#include "lua/binding/binding.h"

namespace Brackenly::UI {

namespace {

// Turns a member of LuaUGuiHelper into a function taking the handle as self.
template <auto M>
struct Forward;
template <class R, class... A, R (LuaUGuiHelper::*M)(A...)>
struct Forward<M> {
  static R Call(const LuaUGuiHelperRef& self, A... args) { return (self.Get().*M)(std::forward<A>(args)...); }
};
template <class R, class... A, R (LuaUGuiHelper::*M)(A...) const>
struct Forward<M> {
  static R Call(const LuaUGuiHelperRef& self, A... args) { return (self.Get().*M)(std::forward<A>(args)...); }
};

template <auto M>
constexpr auto Fwd = &Forward<M>::Call;

using H = LuaUGuiHelper;
using Vec3Setter = void (H::*)(const glm::vec3&);

// A script callback for a widget: none for nil. Its errors are logged
// under `role` (a literal) and the widget goes on.
H::Callback ToCallback(lua::LuaFunction function, const char* role) {
  if (!function) return nullptr;
  return [function = std::move(function), role] {
    lua::CallbackRole scope(role);
    function.Call();
  };
}
using XyzSetter = void (H::*)(float, float, float);

}  // namespace

void RegisterLuaUGuiHelperLua(lua_State* L) {
  lua::ClassBuilder<LuaUGuiHelperRef> b(L, "Brackenly.UI.LuaUGuiHelper");
  // Creation and identity. A helper a script creates itself goes back to the
  // pool when the script lets go of it.
  b.Function("Create",
             [](engine::SceneObject* uGuiForm, std::int32_t formId, std::int32_t serialId) {
               return LuaUGuiHelperRef(*H::Create(uGuiForm, formId, serialId), true);
             })
      .Method("Clear", [](const LuaUGuiHelperRef& self) { self.Get().ResetState(); })
      .Property("GetFormID", Fwd<&H::GetFormID>)
      .Property("GetUISerialId", Fwd<&H::GetUISerialId>)
      .Property("GetTransform", Fwd<&H::GetTransform>);

  // Child lookup.
  b.Method("GetChildObjectSceneObject", Fwd<&H::GetChildObjectSceneObject>)
      .Method("GetChildObjectTransform", Fwd<&H::GetChildObjectTransform>)
      .Method("GetChildObjectDerive", Fwd<&H::GetChildObjectDerive>);

  // The form root itself.
  b.Method("SettingRectMiddleCenter", Fwd<&H::SettingRectMiddleCenter>)
      .Method("SettingForceRebuildLayoutImmediate", Fwd<&H::SettingForceRebuildLayoutImmediate>)
      .Method("SettingRectTransformRect", Fwd<&H::SettingRectTransformRect>)
      .Method("SettingTransParent", Fwd<&H::SettingTransParent>)
      .Method("SettingPosition", Fwd<static_cast<Vec3Setter>(&H::SettingPosition)>)
      .Method("SettingPosition", Fwd<static_cast<XyzSetter>(&H::SettingPosition)>)
      .Method("SettingLocalPosition", Fwd<static_cast<Vec3Setter>(&H::SettingLocalPosition)>)
      .Method("SettingLocalPosition", Fwd<static_cast<XyzSetter>(&H::SettingLocalPosition)>)
      .Method("SettingLocalEulerAngles", Fwd<&H::SettingLocalEulerAngles>)
      .Method("SettingAnchoredPosition", Fwd<&H::SettingAnchoredPosition>)
      .Method("SettingRectTransformSize", Fwd<&H::SettingRectTransformSize>);

  // Visibility and components of a child.
  b.Method("ShowOrHiddenChildObject", Fwd<&H::ShowOrHiddenChildObject>)
      .Method("SettingChildObjectImageEnabled", Fwd<&H::SettingChildObjectImageEnabled>)
      .Method("ActiveChildObjectComponent", Fwd<&H::ActiveChildObjectComponent>)
      .Method("AddChildObjectComponent", Fwd<&H::AddChildObjectComponent>);

  // Placement and size of a child.
  b.Method("SettingChildObjectLocalPosition", Fwd<&H::SettingChildObjectLocalPosition>)
      .Method("SettingChildObjectLocalPositionV3", Fwd<&H::SettingChildObjectLocalPositionV3>)
      .Method("SettingChildObjectPosition", Fwd<&H::SettingChildObjectPosition>)
      .Method("SettingChildObjectLocalEulerAngles", Fwd<&H::SettingChildObjectLocalEulerAngles>)
      .Method("SettingChildObjectLocalRotation", Fwd<&H::SettingChildObjectLocalRotation>)
      .Method("SettingChildObjectAnchoredPosition", Fwd<&H::SettingChildObjectAnchoredPosition>)
      .Method("SettingChildObjectAnchoredPositionX", Fwd<&H::SettingChildObjectAnchoredPositionX>)
      .Method("SettingChildObjectAnchoredPositionY", Fwd<&H::SettingChildObjectAnchoredPositionY>)
      .Method("SettingChildObjectRectTransformSize", Fwd<&H::SettingChildObjectRectTransformSize>)
      .Method("SettingChildObjectRectTransformSizeToY", Fwd<&H::SettingChildObjectRectTransformSizeToY>)
      .Method("SettingChildObjectRectTransformBottom", Fwd<&H::SettingChildObjectRectTransformBottom>)
      .Method("SettingChildObjectRectTransformRect", Fwd<&H::SettingChildObjectRectTransformRect>)
      .Method("ForceChildRebuildLayoutImmediate", Fwd<&H::ForceChildRebuildLayoutImmediate>)
      .Method("SettingChildContentSizeFitterSetLayoutVertical", Fwd<&H::SettingChildContentSizeFitterSetLayoutVertical>)
      .Method("GetChildObjectLocalPosition", Fwd<&H::GetChildObjectLocalPosition>)
      .Method("GetChildObjectPosition", Fwd<&H::GetChildObjectPosition>)
      .Method("GetChildObjectRectTransformSize", Fwd<&H::GetChildObjectRectTransformSize>);

  // Images and materials.
  b.Method("SettingChildObjectImageSprite", Fwd<&H::SettingChildObjectImageSprite>)
      .Method("SettingChildObjectImageNativeSize", Fwd<&H::SettingChildObjectImageNativeSize>)
      .Method("SettingChildObjectImageFillAmount", Fwd<&H::SettingChildObjectImageFillAmount>)
      .Method("SettingChildObjectImageColor", Fwd<&H::SettingChildObjectImageColor>)
      .Method("SettingChildObjectImageAlpha", Fwd<&H::SettingChildObjectImageAlpha>)
      .Method("SettingChildObjectRawImage", Fwd<&H::SettingChildObjectRawImage>)
      .Method("SettingChildObjectRawImageNativeSize", Fwd<&H::SettingChildObjectRawImageNativeSize>)
      .Method("SettingChildObjectRawImageColor", Fwd<&H::SettingChildObjectRawImageColor>)
      .Method("SettingChildSpriteRenderer", Fwd<&H::SettingChildSpriteRenderer>)
      .Method("SettingChildObjectImageInstanceSelfMaterial", Fwd<&H::SettingChildObjectImageInstanceSelfMaterial>)
      .Method("SettingChildObjectMaterial", Fwd<&H::SettingChildObjectMaterial>)
      .Method("SettingChildObjectImageMaterialSetInt", Fwd<&H::SettingChildObjectImageMaterialSetInt>)
      .Method("SettingChildObjectImageMaterialSetFloat", Fwd<&H::SettingChildObjectImageMaterialSetFloat>);

  // Text labels and input fields.
  b.Method("SettingChildObjectRichTextText", Fwd<&H::SettingChildObjectRichTextText>)
      .Method("SettingChildObjectRichTextFontSize", Fwd<&H::SettingChildObjectRichTextFontSize>)
      .Method("SettingChildObjectRichTextColor", Fwd<&H::SettingChildObjectRichTextColor>)
      .Method("SettingChildObjectRichTextAlpha", Fwd<&H::SettingChildObjectRichTextAlpha>)
      .Method("GetRichTextCharacterCount", Fwd<&H::GetRichTextCharacterCount>)
      .Method("SettingChildObjectRichTextInputText", Fwd<&H::SettingChildObjectRichTextInputText>);

  // Toggles, sliders, dropdowns and animations.
  b.Method("SettingChildObjectToggleIsOn", Fwd<&H::SettingChildObjectToggleIsOn>)
      .Method("SettingChildSliderMaxValue", Fwd<&H::SettingChildSliderMaxValue>)
      .Method("SettingRichTextDropDownOptions", Fwd<&H::SettingRichTextDropDownOptions>)
      .Method("SettingRichTextDropDownOptionsByArray", Fwd<&H::SettingRichTextDropDownOptionsByArray>)
      .Method("ClearRichTextDropDownOptions", Fwd<&H::ClearRichTextDropDownOptions>)
      .Method("SettingRichTextDropDownOptionsByIndex", Fwd<&H::SettingRichTextDropDownOptionsByIndex>)
      .Method("SettingChildObjectAnimationPlay", Fwd<&H::SettingChildObjectAnimationPlay>);

  // The game's own widgets.
  b.Method("SettingChildObjectCustomRichTextInputText", Fwd<&H::SettingChildObjectCustomRichTextInputText>)
      .Method("SettingChildObjectCustomRichTextInputContentType",
              Fwd<&H::SettingChildObjectCustomRichTextInputContentType>)
      .Method("SettingChildCustomSliderValue", Fwd<&H::SettingChildCustomSliderValue>)
      .Method("RandomCharAnimaStartPlay",
              [](const LuaUGuiHelperRef& self, std::string_view path, std::string_view endShowResult,
                 float intervalTime, lua::LuaFunction onFinished) {
                self.Get().RandomCharAnimaStartPlay(path, endShowResult, intervalTime,
                                                    ToCallback(std::move(onFinished), "RandomCharAnimaStartPlay onFinished"));
              })
      .Method("TypewriterWordByWord",
              [](const LuaUGuiHelperRef& self, std::string_view path, std::string_view content, std::int32_t speed,
                 float delaySpace, lua::LuaFunction callback) {
                self.Get().TypewriterWordByWord(path, content, speed, delaySpace,
                                                ToCallback(std::move(callback), "TypewriterWordByWord callback"));
              })
      .Method("TypewriterWordByWordToTime",
              [](const LuaUGuiHelperRef& self, std::string_view path, std::string_view content, float needTime,
                 float displayTime, lua::LuaFunction callback) {
                self.Get().TypewriterWordByWordToTime(
                    path, content, needTime, displayTime,
                    ToCallback(std::move(callback), "TypewriterWordByWordToTime callback"));
              })
      .Method("TypewriterShowByWord", Fwd<&H::TypewriterShowByWord>)
      .Method("TypewriteClearContent", Fwd<&H::TypewriteClearContent>)
      .Method("OnClickRandomCharAnima", Fwd<&H::OnClickRandomCharAnima>)
      .Method("NoviceGuideUIEffectResetPanelData", Fwd<&H::NoviceGuideUIEffectResetPanelData>)
      .Method("NoviceGuideUIEffectSetIsOver", Fwd<&H::NoviceGuideUIEffectSetIsOver>)
      .Method("NoviceGuideUIEffectPlayGuide",
              [](const LuaUGuiHelperRef& self, std::string_view path, bool isAnimation, std::int32_t guideShape,
                 float positionX, float positionY, float frequency, float radius, float width, float height,
                 lua::LuaFunction callback, lua::LuaFunction onClickCallback) {
                self.Get().NoviceGuideUIEffectPlayGuide(
                    path, isAnimation, guideShape, positionX, positionY, frequency, radius, width, height,
                    ToCallback(std::move(callback), "NoviceGuideUIEffectPlayGuide callback"),
                    ToCallback(std::move(onClickCallback), "NoviceGuideUIEffectPlayGuide onClickCallback"));
              })
      .Method("ScratchImageInit", Fwd<&H::ScratchImageInit>)
      .Method("ScratchImageClearUserData", Fwd<&H::ScratchImageClearUserData>)
      .Method("ScratchImageResetMask", Fwd<&H::ScratchImageResetMask>)
      .Method("ScratchImageSetOpenInput", Fwd<&H::ScratchImageSetOpenInput>)
      .Method("SettingChildUIFixedObjectOffset", Fwd<&H::SettingChildUIFixedObjectOffset>)
      .Method("SettingChildUIFixedObject", Fwd<&H::SettingChildUIFixedObject>)
      .Method("SettingChildUIFixedObjectPoint", Fwd<&H::SettingChildUIFixedObjectPoint>)
      .Method("SetChildObjectJoystickInputEvent", Fwd<&H::SetChildObjectJoystickInputEvent>)
      .Method("ClearChildObjectJoystickValue", Fwd<&H::ClearChildObjectJoystickValue>)
      .Method("SetChildObjectRepositionableJoystickInputEvent",
              Fwd<&H::SetChildObjectRepositionableJoystickInputEvent>)
      .Method("ClearChildObjectRepositionableJoystickValue", Fwd<&H::ClearChildObjectRepositionableJoystickValue>);
}

}  // namespace Brackenly::UI
