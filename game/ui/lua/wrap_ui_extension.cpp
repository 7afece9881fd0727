// Brackenly.UIExtension: forms by form id from the scripts, with the UI
// component first. The open function travels as the opening's user data and
// is what a Lua-scripted form calls when it opens.
#include <any>
#include <cstdint>
#include <optional>
#include <string>

#include "framework/components/ui_component.h"
#include "game/ui/lua/lua_dialog_params.h"
#include "game/ui/lua/wrap_ui_extension.h"
#include "game/ui/ugui_form.h"
#include "game/ui/ui_extension.h"
#include "lua/binding/binding.h"

namespace Brackenly::UI {

namespace {

// A script function as the user data of an opening or a close; nil or an
// invalid reference is no user data at all.
std::any CallbackAsUserData(std::optional<lua::LuaFunction> fn) {
  if (!fn || !fn->IsValid()) return {};
  return std::any(std::move(*fn));
}

}  // namespace

void RegisterUIExtensionLua(lua_State* L) {
  using framework::UIComponent;
  using Group = std::optional<std::string>;
  lua::ClassBuilder<UIExtension>(L, "Brackenly.UIExtension")
      .Doc("Opens, finds and closes forms by their UIForm table id; the UI manager (GameEntry.UI) comes first.")
      .Constant("ItemGroupName", std::string(UIExtension::ItemGroupName))
      .Doc("The UI group (\"Item\") whose forms load from the UI item path.")
      .Function("OpenUIForm",
                [](UIComponent& ui, std::int32_t uiFormId,
                   std::optional<lua::LuaFunction> open) -> std::optional<std::int32_t> {
                  // No function: the opening carries no user data (the form stays hidden).
                  return UIExtension::OpenUIForm(ui, uiFormId, CallbackAsUserData(std::move(open)));
                })
      .Doc(
          "Opens the form of that UIForm row and returns its serial id (nil when the row is missing or the form is "
          "loading or open); once loaded, a Lua form calls onOpen.",
          {"ui", "uiFormId", "onOpen: fun(serialId: integer, object: SceneObject, form: LuaUGuiForm)"})
      .Function("HasUIForm", [](const UIComponent& ui, std::int32_t uiFormId,
                                Group group) { return UIExtension::HasUIForm(ui, uiFormId, group.value_or("")); })
      .Doc("True when the form of that UIForm row is open, in the given UI group or (no group) in any.",
           {"ui", "uiFormId", "groupName"})
      .Function("GetUIForm", [](const UIComponent& ui, std::int32_t uiFormId,
                                Group group) { return UIExtension::GetUIForm(ui, uiFormId, group.value_or("")); })
      .Doc("The open form of that UIForm row, in the given UI group or (no group) in any, or nil.",
           {"ui", "uiFormId", "groupName"})
      .Function("CloseUIForm",
                [](UIComponent& ui, UGuiForm& form, std::optional<lua::LuaFunction> close) {
                  // The close function travels as the close's user data, as the
                  // open function does at opening; none: a close without user data.
                  UIExtension::CloseUIForm(ui, form, CallbackAsUserData(std::move(close)));
                })
      .Doc("Closes an open form; a Lua form calls onClose first and, given no function, stays shown.",
           {"ui", "form", "onClose: fun()"})
      .Function(
          "GetUIGroupTransform",
          [](const UIComponent& ui, const std::string& group) { return UIExtension::GetUIGroupTransform(ui, group); })
      .Doc("The transform of the named UI group, or nil when there is no such group.", {"ui", "groupName"})
      .Function(
          "OpenDialog",
          [](UIComponent& ui, const LuaDialogParams& params) { UIExtension::OpenDialog(ui, params.ToDialogParams()); })
      .Doc("Shows the native dialog with these parameters (the UI manager is not used).", {"ui", "params"})
      .Function("OpenNativeDialog",
                [](const LuaDialogParams& params) { UIExtension::OpenNativeDialog(params.ToDialogParams()); })
      .Doc("Shows the native dialog with these parameters.", {"params"})
      .Function("CloseNativeDialog", [](UIComponent& ui) { UIExtension::CloseNativeDialog(ui); })
      .Doc("Destroys the native dialog without running its buttons' functions (a pause it set stays).", {"ui"});
}

}  // namespace Brackenly::UI
