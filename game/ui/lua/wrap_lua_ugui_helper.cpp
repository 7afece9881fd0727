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
// Matches non-const members. R and A are deduced from the member pointer's own type, so the
// wrapper gets exactly that parameter list with the handle in front: SettingPosition(float, float,
// float) becomes Call(handle, float, float, float). A new member of the helper needs no wrapper
// written by hand. A pointer that fits neither specialization, such as that of a static member,
// leaves only the undefined primary template and fails to compile.
template <class R, class... A, R (LuaUGuiHelper::*M)(A...)>
struct Forward<M> {
  // Get() runs on every call, so the check is repeated each time and no reference to the helper is
  // kept between calls. The handle is const here, yet the helper is changed through it: the
  // constness belongs to the handle alone. A holds the member's declared types, so forwarding
  // moves a by-value argument on and passes a const reference such as a glm::vec3 without copying
  // it.
  static R Call(const LuaUGuiHelperRef& self, A... args) { return (self.Get().*M)(std::forward<A>(args)...); }
};
// The const at the end is part of a member pointer's type, so the specialization above does not
// match const members. Without this second one, registering a const getter through Fwd would not
// compile. The two bodies should stay the same.
template <class R, class... A, R (LuaUGuiHelper::*M)(A...) const>
struct Forward<M> {
  // Reading goes through the handle's check just as writing does. The helper is pooled and can
  // serve another form later, so an unchecked read through an old handle could return the ids or
  // widgets of a form the script never opened.
  static R Call(const LuaUGuiHelperRef& self, A... args) { return (self.Get().*M)(std::forward<A>(args)...); }
};

// Turns a member into a plain function pointer whose first parameter is the handle, the shape that
// both Method and Property accept below. The member is a template argument, so nothing has to be
// stored at run time. An overloaded member must be cast first, as with Vec3Setter and XyzSetter,
// because its bare name does not say which overload is meant.
template <auto M>
constexpr auto Fwd = &Forward<M>::Call;

using H = LuaUGuiHelper;
using Vec3Setter = void (H::*)(const glm::vec3&);

// A script callback for a widget: none for nil. Its errors are logged
// under `role` (a literal) and the widget goes on.
H::Callback ToCallback(lua::LuaFunction function, const char* role) {
  // Returns an empty callback rather than a wrapper around an empty function, so the helper can
  // test whether there is anything to call when the animation or tap comes.
  if (!function) return nullptr;
  // The widget runs this later, after the Lua call that passed the function has returned, so the
  // function is moved into the wrapper and lives as long as it does. For role only the pointer is
  // copied, which is why the text has to be a literal: a temporary string would be gone by the
  // time an error is logged. The function stays in the wrapper after a call, so a repeated event
  // can run it again.
  return [function = std::move(function), role] {
    // The scope must be a named local created before the call. It then covers exactly this one
    // call and ends when the wrapper is left, also by an exception. As an unnamed temporary it
    // would end before the function runs, and an error would not be logged under this role.
    lua::CallbackRole scope(role);
    function.Call();
  };
}
using XyzSetter = void (H::*)(float, float, float);

}  // namespace

// Registers the helper's members on the handle type. Most go through Fwd. The lambdas are for what
// Fwd cannot express: Create has no handle yet, Clear maps to a member of another name, and the
// calls that take a script function must turn it into H::Callback with a role. A new member that
// takes no function can follow the Fwd pattern, and parameter names belong in Doc in the order of
// the C++ parameters, without the handle.
void RegisterLuaUGuiHelperLua(lua_State* L) {
  // The class is bound to LuaUGuiHelperRef, so what Lua calls a LuaUGuiHelper is the handle. The
  // builder is a named variable because the groups below are separate statements that all extend
  // this one class. SettingPosition and SettingLocalPosition are registered twice each, once for a
  // vector and once for three numbers. The position and size getters give zeros for a missing
  // child, the same as for a child at the origin, so a script that must tell them apart should
  // first test GetChildObjectTransform for nil.
  lua::ClassBuilder<LuaUGuiHelperRef> b(L, "Brackenly.UI.LuaUGuiHelper");
  b.Doc(
      "Reads and changes a form's widgets by child path below its root (\"Panel/Title\"); a missing widget makes a "
      "call do nothing, and a handle stops working when its opening ends.");
  // Creation and identity. A helper a script creates itself goes back to the
  // pool when the script lets go of it.
  b.Function("Create",
             [](engine::SceneObject* uGuiForm, std::int32_t formId, std::int32_t serialId) {
               // The second argument makes this handle the owner, so the helper returns to the
               // pool when the script lets go of it. The handle a form gives out through its
               // GetLuaUGuiHelper property is made without it, because there the form decides.
               // Letting go means the handle being collected by Lua, so the moment is not fixed.
               // Clear, in contrast, resets the helper itself at once, and other handles to the
               // same helper see the result. After GetChildObjectDerive with "Tpl/Row", "List" and
               // "Row1", the copy is addressed as "List/Row1".
               return LuaUGuiHelperRef(*H::Create(uGuiForm, formId, serialId), true);
             })
      .Doc(
          "Takes a helper from the pool for a form root; it goes back when the script drops it; raises \"uGuiForm is "
          "invalid.\" without a live object.",
          {"uGuiForm", "formId", "serialId"})
      .Method("Clear", [](const LuaUGuiHelperRef& self) { self.Get().ResetState(); })
      .Doc("Empties the child cache and gives images their own materials back; the helper then knows no root.")
      .Property("GetFormID", Fwd<&H::GetFormID>)
      .Doc("The UIForm id of the form this helper serves.")
      .Property("GetUISerialId", Fwd<&H::GetUISerialId>)
      .Doc("The serial id of the opening this helper serves.")
      .Property("GetTransform", Fwd<&H::GetTransform>)
      .Doc("The form root's transform, or nil once the root is gone.");

  // Child lookup.
  b.Method("GetChildObjectSceneObject", Fwd<&H::GetChildObjectSceneObject>)
      .Doc("The object at a child path below the root, or nil.", {"path"})
      .Method("GetChildObjectTransform", Fwd<&H::GetChildObjectTransform>)
      .Doc("The transform of the object at a child path, or nil.", {"path"})
      .Method("GetChildObjectDerive", Fwd<&H::GetChildObjectDerive>)
      .Doc(
          "Copies the object at path under the object at parentPath as name, and returns the copy (cached as "
          "parentPath/name).",
          {"path", "parentPath", "name"});

  // The form root itself.
  b.Method("SettingRectMiddleCenter", Fwd<&H::SettingRectMiddleCenter>)
      .Doc("Centres the root's rectangle on its parent (anchors and pivot in the middle).")
      .Method("SettingForceRebuildLayoutImmediate", Fwd<&H::SettingForceRebuildLayoutImmediate>)
      .Doc("Lays the root's layout out again at once instead of at the end of the frame.")
      .Method("SettingRectTransformRect", Fwd<&H::SettingRectTransformRect>)
      .Doc("Sets the root's offsets from its parent's edges.", {"left", "right", "top", "bottom"})
      .Method("SettingTransParent", Fwd<&H::SettingTransParent>)
      .Doc("Moves the root under another parent transform.", {"parent"})
      .Method("SettingPosition", Fwd<static_cast<Vec3Setter>(&H::SettingPosition)>)
      .Doc("Sets the root's world position.", {"position"})
      .Method("SettingPosition", Fwd<static_cast<XyzSetter>(&H::SettingPosition)>)
      .Doc("Sets the root's world position from x, y and z.", {"x", "y", "z"})
      .Method("SettingLocalPosition", Fwd<static_cast<Vec3Setter>(&H::SettingLocalPosition)>)
      .Doc("Sets the root's position relative to its parent.", {"position"})
      .Method("SettingLocalPosition", Fwd<static_cast<XyzSetter>(&H::SettingLocalPosition)>)
      .Doc("Sets the root's position relative to its parent from x, y and z.", {"x", "y", "z"})
      .Method("SettingLocalEulerAngles", Fwd<&H::SettingLocalEulerAngles>)
      .Doc("Sets the root's rotation relative to its parent, in degrees.", {"x", "y", "z"})
      .Method("SettingAnchoredPosition", Fwd<&H::SettingAnchoredPosition>)
      .Doc("Sets the root's anchored position.", {"x", "y"})
      .Method("SettingRectTransformSize", Fwd<&H::SettingRectTransformSize>)
      .Doc("Sets the root's size delta.", {"width", "height"});

  // Visibility and components of a child.
  b.Method("ShowOrHiddenChildObject", Fwd<&H::ShowOrHiddenChildObject>)
      .Doc("Activates or deactivates the child at path.", {"path", "isVisible"})
      .Method("SettingChildObjectImageEnabled", Fwd<&H::SettingChildObjectImageEnabled>)
      .Doc("Enables or disables the Image of the child at path.", {"path", "enabled"})
      .Method("ActiveChildObjectComponent", Fwd<&H::ActiveChildObjectComponent>)
      .Doc("Enables or disables the component of that type name on the child at path.",
           {"path", "component", "enabled"})
      .Method("AddChildObjectComponent", Fwd<&H::AddChildObjectComponent>)
      .Doc("Adds a component of that registered type name to the child at path.", {"path", "component"});

  // Placement and size of a child.
  b.Method("SettingChildObjectLocalPosition", Fwd<&H::SettingChildObjectLocalPosition>)
      .Doc("Sets the local position of the child at path.", {"path", "x", "y", "z"})
      .Method("SettingChildObjectLocalPositionV3", Fwd<&H::SettingChildObjectLocalPositionV3>)
      .Doc("Sets the local position of the child at path from a vector.", {"path", "position"})
      .Method("SettingChildObjectPosition", Fwd<&H::SettingChildObjectPosition>)
      .Doc("Sets the world position of the child at path.", {"path", "x", "y", "z"})
      .Method("SettingChildObjectLocalEulerAngles", Fwd<&H::SettingChildObjectLocalEulerAngles>)
      .Doc("Sets the local rotation of the child at path, in degrees.", {"path", "x", "y", "z"})
      .Method("SettingChildObjectLocalRotation", Fwd<&H::SettingChildObjectLocalRotation>)
      .Doc("Sets the local rotation of the child at path from Euler angles in degrees.", {"path", "x", "y", "z"})
      .Method("SettingChildObjectAnchoredPosition", Fwd<&H::SettingChildObjectAnchoredPosition>)
      .Doc("Sets the anchored position of the child at path.", {"path", "x", "y"})
      .Method("SettingChildObjectAnchoredPositionX", Fwd<&H::SettingChildObjectAnchoredPositionX>)
      .Doc("Sets the x of the anchored position of the child at path.", {"path", "x"})
      .Method("SettingChildObjectAnchoredPositionY", Fwd<&H::SettingChildObjectAnchoredPositionY>)
      .Doc("Sets the y of the anchored position of the child at path.", {"path", "y"})
      .Method("SettingChildObjectRectTransformSize", Fwd<&H::SettingChildObjectRectTransformSize>)
      .Doc("Sets the size delta of the child at path.", {"path", "width", "height"})
      .Method("SettingChildObjectRectTransformSizeToY", Fwd<&H::SettingChildObjectRectTransformSizeToY>)
      .Doc("Sets the height of the child at path, keeping its width.", {"path", "height"})
      .Method("SettingChildObjectRectTransformBottom", Fwd<&H::SettingChildObjectRectTransformBottom>)
      .Doc("Sets the bottom offset of the child at path.", {"path", "bottom"})
      .Method("SettingChildObjectRectTransformRect", Fwd<&H::SettingChildObjectRectTransformRect>)
      .Doc("Sets the offsets of the child at path from its parent's edges.", {"path", "left", "right", "top", "bottom"})
      .Method("ForceChildRebuildLayoutImmediate", Fwd<&H::ForceChildRebuildLayoutImmediate>)
      .Doc("Lays out the child at path again at once.", {"path"})
      .Method("SettingChildContentSizeFitterSetLayoutVertical", Fwd<&H::SettingChildContentSizeFitterSetLayoutVertical>)
      .Doc("Makes the content-size fitter of the child at path fit its height now.", {"path"})
      .Method("GetChildObjectLocalPosition", Fwd<&H::GetChildObjectLocalPosition>)
      .Doc("The local position of the child at path as x, y, z (zeros when missing).", {"path"})
      .Method("GetChildObjectPosition", Fwd<&H::GetChildObjectPosition>)
      .Doc("The world position of the child at path as x, y, z (zeros when missing).", {"path"})
      .Method("GetChildObjectRectTransformSize", Fwd<&H::GetChildObjectRectTransformSize>)
      .Doc("The size delta of the child at path as width, height (zeros when missing).", {"path"});

  // Images and materials.
  b.Method("SettingChildObjectImageSprite", Fwd<&H::SettingChildObjectImageSprite>)
      .Doc("Shows a sprite in the Image of the child at path.", {"path", "sprite"})
      .Method("SettingChildObjectImageNativeSize", Fwd<&H::SettingChildObjectImageNativeSize>)
      .Doc("Sizes the Image of the child at path to its sprite.", {"path"})
      .Method("SettingChildObjectImageFillAmount", Fwd<&H::SettingChildObjectImageFillAmount>)
      .Doc("Sets the fill amount (0 to 1) of the Image of the child at path.", {"path", "amount"})
      .Method("SettingChildObjectImageColor", Fwd<&H::SettingChildObjectImageColor>)
      .Doc("Sets the colour of the Image of the child at path (components 0 to 1).", {"path", "r", "g", "b", "a"})
      .Method("SettingChildObjectImageAlpha", Fwd<&H::SettingChildObjectImageAlpha>)
      .Doc("Sets the opacity (0 to 1) of the Image of the child at path.", {"path", "alpha"})
      .Method("SettingChildObjectRawImage", Fwd<&H::SettingChildObjectRawImage>)
      .Doc("Shows a texture in the RawImage of the child at path.", {"path", "texture"})
      .Method("SettingChildObjectRawImageNativeSize", Fwd<&H::SettingChildObjectRawImageNativeSize>)
      .Doc("Sizes the RawImage of the child at path to its texture.", {"path"})
      .Method("SettingChildObjectRawImageColor", Fwd<&H::SettingChildObjectRawImageColor>)
      .Doc("Sets the colour of the RawImage of the child at path (components 0 to 1).", {"path", "r", "g", "b", "a"})
      .Method("SettingChildSpriteRenderer", Fwd<&H::SettingChildSpriteRenderer>)
      .Doc("Shows a sprite in the SpriteRenderer of the child at path.", {"path", "sprite"})
      .Method("SettingChildObjectImageInstanceSelfMaterial", Fwd<&H::SettingChildObjectImageInstanceSelfMaterial>)
      .Doc("Gives the Image of the child at path a private copy of its material for this opening.", {"path"})
      .Method("SettingChildObjectMaterial", Fwd<&H::SettingChildObjectMaterial>)
      .Doc("Gives the \"Image\" or \"RawImage\" (component) of the child at path a material.",
           {"path", "component", "material"})
      .Method("SettingChildObjectImageMaterialSetInt", Fwd<&H::SettingChildObjectImageMaterialSetInt>)
      .Doc("Sets an integer property of the material of the Image of the child at path.",
           {"path", "valueName", "value"})
      .Method("SettingChildObjectImageMaterialSetFloat", Fwd<&H::SettingChildObjectImageMaterialSetFloat>)
      .Doc("Sets a number property of the material of the Image of the child at path.", {"path", "valueName", "value"});

  // Text labels and input fields.
  b.Method("SettingChildObjectRichTextText", Fwd<&H::SettingChildObjectRichTextText>)
      .Doc("Sets the text of the rich-text label of the child at path.", {"path", "content"})
      .Method("SettingChildObjectRichTextFontSize", Fwd<&H::SettingChildObjectRichTextFontSize>)
      .Doc("Sets the font size of the rich-text label of the child at path.", {"path", "fontSize"})
      .Method("SettingChildObjectRichTextColor", Fwd<&H::SettingChildObjectRichTextColor>)
      .Doc("Sets the colour of the rich-text label of the child at path (components 0 to 1).",
           {"path", "r", "g", "b", "a"})
      .Method("SettingChildObjectRichTextAlpha", Fwd<&H::SettingChildObjectRichTextAlpha>)
      .Doc("Sets the opacity (0 to 1) of the rich-text label of the child at path.", {"path", "alpha"})
      .Method("GetRichTextCharacterCount", Fwd<&H::GetRichTextCharacterCount>)
      .Doc("How many characters the label at path shows after laying its text out; 0 when missing.", {"path"})
      .Method("SettingChildObjectRichTextInputText", Fwd<&H::SettingChildObjectRichTextInputText>)
      .Doc("Sets the text of the rich-text input field of the child at path.", {"path", "content"});

  // Toggles, sliders, dropdowns and animations.
  b.Method("SettingChildObjectToggleIsOn", Fwd<&H::SettingChildObjectToggleIsOn>)
      .Doc("Turns the Toggle of the child at path on or off.", {"path", "isOn"})
      .Method("SettingChildSliderMaxValue", Fwd<&H::SettingChildSliderMaxValue>)
      .Doc("Sets the maximum of the Slider of the child at path.", {"path", "value"})
      .Method("SettingRichTextDropDownOptions", Fwd<&H::SettingRichTextDropDownOptions>)
      .Doc("Appends one text option per string to the dropdown at path; nil does nothing.", {"path", "values"})
      .Method("SettingRichTextDropDownOptionsByArray", Fwd<&H::SettingRichTextDropDownOptionsByArray>)
      .Doc("Appends one text option per string of the array to the dropdown at path; nil does nothing.",
           {"path", "values"})
      .Method("ClearRichTextDropDownOptions", Fwd<&H::ClearRichTextDropDownOptions>)
      .Doc("Removes every option of the dropdown at path.", {"path"})
      .Method("SettingRichTextDropDownOptionsByIndex", Fwd<&H::SettingRichTextDropDownOptionsByIndex>)
      .Doc("Selects the option at a zero-based index of the dropdown at path.", {"path", "index"})
      .Method("SettingChildObjectAnimationPlay", Fwd<&H::SettingChildObjectAnimationPlay>)
      .Doc("Plays the clip animation of the child at path from the start.", {"path"});

  // The game's own widgets.
  b.Method("SettingChildObjectCustomRichTextInputText", Fwd<&H::SettingChildObjectCustomRichTextInputText>)
      .Doc("Sets the text of the custom rich-text input field at path.", {"path", "content"})
      .Method("SettingChildObjectCustomRichTextInputContentType",
              Fwd<&H::SettingChildObjectCustomRichTextInputContentType>)
      .Doc("Sets the content-type number of the custom rich-text input field at path and refreshes its label at once.", {"path", "contentType"})
      .Method("SettingChildCustomSliderValue", Fwd<&H::SettingChildCustomSliderValue>)
      .Doc("Sets the current value of the custom slider at path.", {"path", "value"})
      .Method("RandomCharAnimaStartPlay",
              [](const LuaUGuiHelperRef& self, std::string_view path, std::string_view endShowResult,
                 float intervalTime, lua::LuaFunction onFinished) {
                // Written out instead of using Fwd because onFinished arrives as a Lua function
                // and the helper takes an H::Callback. Get() is evaluated before the arguments, so
                // the handle is checked before the function is wrapped. The role names both the
                // method and the parameter, which tells a reader of the log which script function
                // failed. Both texts are views that do not own their characters, so anything
                // needed after this call, such as the final text, has to be copied by whoever
                // keeps it.
                self.Get().RandomCharAnimaStartPlay(path, endShowResult, intervalTime,
                                                    ToCallback(std::move(onFinished), "RandomCharAnimaStartPlay onFinished"));
              })
      .Doc("Plays random characters in the label at path, settling on the final text, then calls the function.", {"path", "endShowResult", "intervalTime", "onFinished: fun()"})
      .Method("TypewriterWordByWord",
              [](const LuaUGuiHelperRef& self, std::string_view path, std::string_view content, std::int32_t speed,
                 float delaySpace, lua::LuaFunction callback) {
                // Here the rate is given and the duration follows from the text: "ab cd" at a
                // speed of 5 characters per second takes about one second, plus one delaySpace
                // pause for its single space. Longer text therefore takes longer, and a script
                // should wait for the callback instead of working out the end itself. A script
                // that does not care about the end can pass nil.
                self.Get().TypewriterWordByWord(path, content, speed, delaySpace,
                                                ToCallback(std::move(callback), "TypewriterWordByWord callback"));
              })
      .Doc("Types the text into the typewriter at path at the given characters per second, pausing after spaces, then calls the function.", {"path", "content", "speed", "delaySpace", "callback: fun()"})
      .Method("TypewriterWordByWordToTime",
              [](const LuaUGuiHelperRef& self, std::string_view path, std::string_view content, float needTime,
                 float displayTime, lua::LuaFunction callback) {
                // Here the duration is given and the rate follows from the text, the reverse of
                // TypewriterWordByWord: 40 characters with a needTime of 2 seconds come at about
                // 20 per second. The callback waits for displayTime as well, so with a displayTime
                // of 1.5 it runs about 3.5 seconds after the start. The two float parameters stand
                // next to each other, so swapping them compiles and merely gives the wrong timing.
                self.Get().TypewriterWordByWordToTime(
                    path, content, needTime, displayTime,
                    ToCallback(std::move(callback), "TypewriterWordByWordToTime callback"));
              })
      .Doc("Types the text into the typewriter at path within the given seconds, keeps it shown for displayTime, then calls the function.", {"path", "content", "needTime", "displayTime", "callback: fun()"})
      .Method("TypewriterShowByWord", Fwd<&H::TypewriterShowByWord>)
      .Doc("Shows the text in the typewriter at path at once, without typing.", {"path", "content"})
      .Method("TypewriteClearContent", Fwd<&H::TypewriteClearContent>)
      .Doc("Stops the typewriter at path and empties its text.", {"path"})
      .Method("OnClickRandomCharAnima", Fwd<&H::OnClickRandomCharAnima>)
      .Doc("Finishes the typewriter at path at once, showing its whole text.", {"path"})
      .Method("NoviceGuideUIEffectResetPanelData", Fwd<&H::NoviceGuideUIEffectResetPanelData>)
      .Doc("Resets the tutorial mask at path to its first state.", {"path"})
      .Method("NoviceGuideUIEffectSetIsOver", Fwd<&H::NoviceGuideUIEffectSetIsOver>)
      .Doc("Marks the tutorial mask at path as finished or not.", {"path", "isOver"})
      .Method("NoviceGuideUIEffectPlayGuide",
              [](const LuaUGuiHelperRef& self, std::string_view path, bool isAnimation, std::int32_t guideShape,
                 float positionX, float positionY, float frequency, float radius, float width, float height,
                 lua::LuaFunction callback, lua::LuaFunction onClickCallback) {
                // The two functions are wrapped separately, each under its own role. Either may be
                // nil without affecting the other, and an error in the one that reports the opened
                // hole does not keep the one for the tap from running later. Six floats follow
                // guideShape in a row, and the compiler cannot notice two of them swapped, so
                // their order here, in the lambda's parameters and in Doc has to be changed
                // together. guideShape is handed on as a plain number without a check at this
                // level.
                self.Get().NoviceGuideUIEffectPlayGuide(
                    path, isAnimation, guideShape, positionX, positionY, frequency, radius, width, height,
                    ToCallback(std::move(callback), "NoviceGuideUIEffectPlayGuide callback"),
                    ToCallback(std::move(onClickCallback), "NoviceGuideUIEffectPlayGuide onClickCallback"));
              })
      .Doc("Opens the tutorial mask's hole (shape, centre, size) at path, animated or at once; calls callback when it is open and onClickCallback when the hole is tapped.", {"path", "isAnimation", "guideShape", "positionX", "positionY", "frequency", "radius", "width", "height", "callback: fun()", "onClickCallback: fun()"})
      .Method("ScratchImageInit", Fwd<&H::ScratchImageInit>)
      .Doc("Prepares the scratch card at path: a fresh covering mask.", {"path"})
      .Method("ScratchImageClearUserData", Fwd<&H::ScratchImageClearUserData>)
      .Doc("Forgets the scratch card's progress and callbacks at path.", {"path"})
      .Method("ScratchImageResetMask", Fwd<&H::ScratchImageResetMask>)
      .Doc("Covers the scratch card at path again.", {"path"})
      .Method("ScratchImageSetOpenInput", Fwd<&H::ScratchImageSetOpenInput>)
      .Doc("Lets the player scratch the card at path, or stops it.", {"path", "isOpen"})
      .Method("SettingChildUIFixedObjectOffset", Fwd<&H::SettingChildUIFixedObjectOffset>)
      .Doc("Sets the screen offset of the world-anchored element at path.", {"path", "x", "y"})
      .Method("SettingChildUIFixedObject", Fwd<&H::SettingChildUIFixedObject>)
      .Doc("Anchors the element at path to a world transform (placed at once); with isOnce it is placed only this time.", {"path", "setTransform", "isOnce"})
      .Method("SettingChildUIFixedObjectPoint", Fwd<&H::SettingChildUIFixedObjectPoint>)
      .Doc("Places the world-anchored element at path over a world point.", {"path", "x", "y"})
      .Method("SetChildObjectJoystickInputEvent", Fwd<&H::SetChildObjectJoystickInputEvent>)
      .Doc("Connects the follower joystick at path to touch input.", {"path"})
      .Method("ClearChildObjectJoystickValue", Fwd<&H::ClearChildObjectJoystickValue>)
      .Doc("Centres the follower joystick at path and clears its value.", {"path"})
      .Method("SetChildObjectRepositionableJoystickInputEvent",
              Fwd<&H::SetChildObjectRepositionableJoystickInputEvent>)
      .Doc("Connects the repositionable joystick at path to touch input.", {"path"})
      .Method("ClearChildObjectRepositionableJoystickValue", Fwd<&H::ClearChildObjectRepositionableJoystickValue>)
      .Doc("Centres the repositionable joystick at path and clears its value.", {"path"});
}

}  // namespace Brackenly::UI
