// Brackenly.UI.DialogParams: built by a script, passed to
// UIExtension.OpenNativeDialog. Button functions receive the user data text.
#include "game/ui/lua/wrap_dialog_params.h"

#include <any>
#include <cstdint>
#include <string>

#include "game/ui/lua/lua_dialog_params.h"
#include "lua/binding/binding.h"

namespace Brackenly::UI {

namespace {

DialogCallback ToCallback(const lua::LuaFunction& fn) {
  if (!fn.IsValid()) return {};
  return [fn](const std::any& userData) {
    const auto* text = std::any_cast<std::string>(&userData);
    fn.Call(text != nullptr ? *text : std::string());
  };
}

}  // namespace

DialogParams LuaDialogParams::ToDialogParams() const {
  DialogParams params = Params;
  params.OnClickConfirm = ToCallback(OnClickConfirm);
  params.OnClickCancel = ToCallback(OnClickCancel);
  params.OnClickOther = ToCallback(OnClickOther);
  return params;
}

void RegisterDialogParamsLua(lua_State* L) {
  using P = LuaDialogParams;
  lua::ClassBuilder<P>(L, "Brackenly.UI.DialogParams")
      .Constructor<>()
      .Property("Mode", [](const P& p) { return p.Params.Mode; }, [](P& p, std::int32_t v) { p.Params.Mode = v; })
      .Property("Title", [](const P& p) { return p.Params.Title; },
                [](P& p, const std::string& v) { p.Params.Title = v; })
      .Property("Message", [](const P& p) { return p.Params.Message; },
                [](P& p, const std::string& v) { p.Params.Message = v; })
      .Property("PauseGame", [](const P& p) { return p.Params.PauseGame; },
                [](P& p, bool v) { p.Params.PauseGame = v; })
      .Property("ConfirmText", [](const P& p) { return p.Params.ConfirmText; },
                [](P& p, const std::string& v) { p.Params.ConfirmText = v; })
      .Property("CancelText", [](const P& p) { return p.Params.CancelText; },
                [](P& p, const std::string& v) { p.Params.CancelText = v; })
      .Property("OtherText", [](const P& p) { return p.Params.OtherText; },
                [](P& p, const std::string& v) { p.Params.OtherText = v; })
      .Property("UserData", [](const P& p) { return p.Params.UserData; },
                [](P& p, const std::string& v) { p.Params.UserData = v; })
      .Property("OnClickConfirm", [](const P& p) { return p.OnClickConfirm; },
                [](P& p, lua::LuaFunction fn) { p.OnClickConfirm = std::move(fn); })
      .Property("OnClickCancel", [](const P& p) { return p.OnClickCancel; },
                [](P& p, lua::LuaFunction fn) { p.OnClickCancel = std::move(fn); })
      .Property("OnClickOther", [](const P& p) { return p.OnClickOther; },
                [](P& p, lua::LuaFunction fn) { p.OnClickOther = std::move(fn); });
}

}  // namespace Brackenly::UI
