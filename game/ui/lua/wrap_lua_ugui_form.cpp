// Brackenly.UGuiForm (the members Lua reaches on every form) and
// Brackenly.LuaUGuiForm.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/ui/lua/lua_ugui_form.h"
#include "game/ui/lua/lua_ugui_helper_ref.h"
#include "game/ui/lua/wrap_lua_ugui_form.h"
#include "lua/binding/binding.h"

namespace Brackenly::UI {

// Registers the form base before the Lua form, which names it in Base<UGuiForm>. The lookup asks
// the bindings of this one Lua state, so each state decides for itself whether the base is still
// needed.
void RegisterLuaUGuiFormLua(lua_State* L) {
  // The form base may come with its own binding later; register it here
  // only while nobody else has.
  if (!lua::Bindings::Of(L).Find(lua::TypeIdOf<UGuiForm>())) {
    // When the base is already registered, this whole block is skipped and none of its members are
    // added. LuaUGuiForm then inherits whatever the existing registration offers.
    lua::ClassBuilder<UGuiForm>(L, "Brackenly.UI.UGuiForm")
        .Doc("What every form offers scripts: its UI sound, fonts and drawing depth.")
        .Base<engine::Component>()
        .Method("PlayUISound", &UGuiForm::PlayUISound)
        .Doc("Plays the UISound row of that id.", {"uiSoundId"})
        .Method("ChangeRichTextFont", &UGuiForm::ChangeRichTextFont)
        .Doc("Gives every label of the form, inactive ones included, the current language's main font.")
        .Property("OriginalDepth", &UGuiForm::OriginalDepth)
        .Doc("The sorting order authored on the form canvas; 0 for an item form.")
        .Property("Depth", &UGuiForm::Depth)
        .Doc("The form canvas's current sorting order; 0 for an item form.");
  }

  using Form = LuaUGuiForm;
  // One function serves both list-setup names below, so the two cannot drift apart and a change
  // here affects both. It captures nothing and works on the form it is given. An absent
  // userViewDatas stays an empty optional, which is distinct from an empty list of view models.
  auto listSetup = [](Form& form, std::int32_t formId, std::int32_t uiSerialId, std::string_view loopScrollViewPath,
                      bool openScrollRec, std::int32_t dataModel, lua::LuaFunction initFunction,
                      bool isNeedStickyHead, std::string_view stickyHeadPath, std::int32_t showStickyHeadNum,
                      std::optional<std::vector<std::int32_t>> userViewDatas) {
    // The list is built from segments already registered, so scripts call
    // SetLuaUGuiLoopScrollViewDatas once per segment before they get here.
    form.SetLuaUGuiLoopScrollViewHelper(formId, uiSerialId, loopScrollViewPath, openScrollRec, dataModel,
                                        std::move(initFunction), isNeedStickyHead, stickyHeadPath, showStickyHeadNum,
                                        userViewDatas);
  };
  // The members named Get... are properties, so a script reads form.GetLuaUGuiHelper without
  // parentheses. LuaSetInit has to run before the helper properties give anything, and the helpers
  // belong to one opening, so a script should fetch them again after the form reopens.
  lua::ClassBuilder<Form>(L, "Brackenly.UI.LuaUGuiForm")
      .Doc("A form whose behaviour is written in Lua: its helpers, tweens and virtualised list serve one opening.")
      .Base<UGuiForm>()
      .Method("LuaSetInit",
              [](Form& form, std::int32_t formID, lua::LuaFunction release, std::optional<bool> isCreateTween,
                 lua::LuaFunction tweenCallback) {
                // A createTween argument that is left out counts as false. No tween helper is then
                // asked for, and the tween callback has nothing to report to it.
                form.LuaSetInit(formID, std::move(release), isCreateTween.value_or(false), std::move(tweenCallback));
              })
      .Doc(
          "Gives this opening a fresh UI helper (and, with createTween, a tween helper reporting to onTween); "
          "onRelease runs when the form is destroyed.",
          {"formId", "onRelease: fun(formId: integer)", "createTween",
           "onTween: fun(formId: integer, serialId: integer)"})
      // A fresh handle of the current opening's helper; nil before
      // LuaSetInit and after the close.
      .Property("GetLuaUGuiHelper",
                [](const Form& form) -> std::optional<LuaUGuiHelperRef> {
                  // The handle is made without the owning flag that LuaUGuiHelper's Create passes.
                  // The form keeps the helper, and a script dropping this handle does not send it
                  // back to the pool while the form is open.
                  if (LuaUGuiHelper* helper = form.GetLuaUGuiHelper()) return LuaUGuiHelperRef(*helper);
                  return std::nullopt;
                })
      .Doc("The UI helper of the current opening; nil before LuaSetInit and after the close.")
      .Property("GetTweenHelper",
                [](const Form& form) -> std::optional<LuaUGuiTweenHelperRef> {
                  if (LuaUGuiTweenHelper* tweens = form.GetTweenHelper()) {
                    // Scripts get the helper's lease with the form and serial ids, not the raw
                    // pointer, so the handle is tied to the opening it was read from.
                    return LuaUGuiTweenHelperRef(tweens->Lease(), tweens->FormID(), tweens->UISerialId());
                  }
                  return std::nullopt;
                })
      .Doc("The tween helper of the current opening, or nil.")
      .Property("GetUGuiLoopScrollViewHelper",
                [](const Form& form) -> std::optional<LuaUGuiLoopScrollViewHelperRef> {
                  if (LuaUGuiLoopScrollViewHelper* list = form.GetUGuiLoopScrollViewHelper()) {
                    // Built like the tween handle, from the lease and the ids as they are at this
                    // moment. The null test comes first because a form without a list has no
                    // helper to lease from.
                    return LuaUGuiLoopScrollViewHelperRef(list->Lease(), list->FormId(), list->UiSerialID());
                  }
                  return std::nullopt;
                })
      .Doc("The virtualised list helper of the form, or nil before SetLuaUGuiLoopScrollViewHelper.")
      .Property("GetSceneObject", [](const Form& form) { return form.GetSceneObject(); })
      .Doc("The form's scene object.")
      .Method("SetLuaUGuiLoopScrollViewDatas", &Form::SetLuaUGuiLoopScrollViewDatas)
      .Doc(
          "Registers one segment of the list: its view model, row count and row template (with an optional Lua script "
          "per row); a known view model only gets its count replaced.",
          {"viewModel", "totalDataCount", "itemName", "isItemNeedScript", "itemScriptPath"})
      .Method("SetLuaUGuiLoopScrollViewHelper", listSetup)
      .Doc(
          "Creates or refreshes the form's virtualised list from the registered segments; raises \"loopListView is "
          "invalid.\" when the path names no list.",
          {"formId", "serialId", "loopScrollViewPath", "openScrollRec", "dataModel",
           "onItemInit: fun(formId: integer, serialId: integer, scriptPath: string, object: SceneObject, item: "
           "LuaUGuiListItem)",
           "isNeedStickyHead", "stickyHeadPath", "showStickyHeadNum", "userViewDatas"})
      .Method("SetLuaUGuiLoopScrollViewHelperByArray", listSetup)
      .Doc("The same as SetLuaUGuiLoopScrollViewHelper, with the view models to show given as an array.",
           {"formId", "serialId", "loopScrollViewPath", "openScrollRec", "dataModel",
            "onItemInit: fun(formId: integer, serialId: integer, scriptPath: string, object: SceneObject, item: "
            "LuaUGuiListItem)",
            "isNeedStickyHead", "stickyHeadPath", "showStickyHeadNum", "userViewDatas"});
}

}  // namespace Brackenly::UI
