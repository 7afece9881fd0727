// Brackenly.UIExtension: forms by form id from the scripts, with the UI
// component first. The open function travels as the opening's user data and
// is what a Lua-scripted form calls when it opens.
#include <cstdint>
#include <optional>
#include <string>

#include "framework/components/ui_component.h"
#include "game/ui/lua/wrap_ui_extension.h"
#include "game/ui/ugui_form.h"
#include "game/ui/ui_extension.h"
#include "lua/binding/binding.h"

namespace Brackenly::UI {

void RegisterUIExtensionLua(lua_State* L) {
  using framework::UIComponent;
  using Group = std::optional<std::string>;
  lua::ClassBuilder<UIExtension>(L, "Brackenly.UIExtension")
      .Constant("ItemGroupName", std::string(UIExtension::ItemGroupName))
      .Function("OpenUIForm",
                [](UIComponent& ui, std::int32_t uiFormId, std::optional<lua::LuaFunction> open)
                    -> std::optional<std::int32_t> {
                  // No function: the opening carries no user data (the form stays hidden).
                  if (!open || !open->IsValid()) return UIExtension::OpenUIForm(ui, uiFormId);
                  return UIExtension::OpenUIForm(ui, uiFormId, std::any(std::move(*open)));
                })
      .Function("HasUIForm", [](const UIComponent& ui, std::int32_t uiFormId,
                                Group group) { return UIExtension::HasUIForm(ui, uiFormId, group.value_or("")); })
      .Function("GetUIForm", [](const UIComponent& ui, std::int32_t uiFormId,
                                Group group) { return UIExtension::GetUIForm(ui, uiFormId, group.value_or("")); })
      .Function("CloseUIForm", [](UIComponent& ui, UGuiForm& form) { UIExtension::CloseUIForm(ui, form); })
      .Function("GetUIGroupTransform",
                [](const UIComponent& ui, const std::string& group) { return UIExtension::GetUIGroupTransform(ui, group); })
      .Function("CloseNativeDialog", [](UIComponent& ui) { UIExtension::CloseNativeDialog(ui); });
}

}  // namespace Brackenly::UI
