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

void RegisterLuaUGuiFormLua(lua_State* L) {
  // The form base may come with its own binding later; register it here
  // only while nobody else has.
  if (!lua::Bindings::Of(L).Find(lua::TypeIdOf<UGuiForm>())) {
    lua::ClassBuilder<UGuiForm>(L, "Brackenly.UI.UGuiForm")
        .Base<engine::Component>()
        .Method("PlayUISound", &UGuiForm::PlayUISound)
        .Method("ChangeRichTextFont", &UGuiForm::ChangeRichTextFont)
        .Property("OriginalDepth", &UGuiForm::OriginalDepth)
        .Property("Depth", &UGuiForm::Depth);
  }

  using Form = LuaUGuiForm;
  auto listSetup = [](Form& form, std::int32_t formId, std::int32_t uiSerialId, std::string_view loopScrollViewPath,
                      bool openScrollRec, std::int32_t dataModel, lua::LuaFunction initFunction,
                      bool isNeedStickyHead, std::string_view stickyHeadPath, std::int32_t showStickyHeadNum,
                      std::optional<std::vector<std::int32_t>> userViewDatas) {
    form.SetLuaUGuiLoopScrollViewHelper(formId, uiSerialId, loopScrollViewPath, openScrollRec, dataModel,
                                        std::move(initFunction), isNeedStickyHead, stickyHeadPath, showStickyHeadNum,
                                        userViewDatas);
  };
  lua::ClassBuilder<Form>(L, "Brackenly.UI.LuaUGuiForm")
      .Base<UGuiForm>()
      .Method("LuaSetInit",
              [](Form& form, std::int32_t formID, lua::LuaFunction release, std::optional<bool> isCreateTween,
                 lua::LuaFunction tweenCallback) {
                form.LuaSetInit(formID, std::move(release), isCreateTween.value_or(false), std::move(tweenCallback));
              })
      // A fresh handle of the current opening's helper; nil before
      // LuaSetInit and after the close.
      .Property("GetLuaUGuiHelper",
                [](const Form& form) -> std::optional<LuaUGuiHelperRef> {
                  if (LuaUGuiHelper* helper = form.GetLuaUGuiHelper()) return LuaUGuiHelperRef(*helper);
                  return std::nullopt;
                })
      .Property("GetTweenHelper",
                [](const Form& form) -> std::optional<LuaUGuiTweenHelperRef> {
                  if (LuaUGuiTweenHelper* tweens = form.GetTweenHelper()) {
                    return LuaUGuiTweenHelperRef(tweens->Lease(), tweens->FormID(), tweens->UISerialId());
                  }
                  return std::nullopt;
                })
      .Property("GetUGuiLoopScrollViewHelper",
                [](const Form& form) -> std::optional<LuaUGuiLoopScrollViewHelperRef> {
                  if (LuaUGuiLoopScrollViewHelper* list = form.GetUGuiLoopScrollViewHelper()) {
                    return LuaUGuiLoopScrollViewHelperRef(list->Lease(), list->FormId(), list->UiSerialID());
                  }
                  return std::nullopt;
                })
      .Property("GetSceneObject", [](const Form& form) { return form.GetSceneObject(); })
      .Method("SetLuaUGuiLoopScrollViewDatas", &Form::SetLuaUGuiLoopScrollViewDatas)
      .Method("SetLuaUGuiLoopScrollViewHelper", listSetup)
      .Method("SetLuaUGuiLoopScrollViewHelperByArray", listSetup);
}

}  // namespace Brackenly::UI
