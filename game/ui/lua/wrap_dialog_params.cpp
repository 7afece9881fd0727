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

// Wraps a script's button function as the native dialog's callback. The dialog carries its user
// data as a std::any, and the wrapper unpacks it to the text that the script function takes as its
// one argument.
DialogCallback ToCallback(const lua::LuaFunction& fn) {
  // An invalid function becomes an empty callback rather than a wrapper around nothing, so the
  // receiver can still tell that no function was set.
  if (!fn.IsValid()) return {};
  // The function is captured by value because fn refers to a member of the script's
  // LuaDialogParams, which may be gone when a button is pressed.
  return [fn](const std::any& userData) {
    // The pointer form of any_cast gives null on a type mismatch instead of throwing. An empty
    // any, or one holding something other than std::string such as a const char*, therefore
    // reaches the script as an empty string.
    const auto* text = std::any_cast<std::string>(&userData);
    fn.Call(text != nullptr ? *text : std::string());
  };
}

}  // namespace

// Builds the native parameters from a copy, so the script's object stays unchanged and can be
// filled further or used for another dialog. Assigning its properties afterwards does not alter
// parameters already returned.
DialogParams LuaDialogParams::ToDialogParams() const {
  DialogParams params = Params;
  // The three assignments come after the copy because they replace whatever callbacks Params
  // itself holds. The functions stored beside Params are the ones that count.
  params.OnClickConfirm = ToCallback(OnClickConfirm);
  params.OnClickCancel = ToCallback(OnClickCancel);
  params.OnClickOther = ToCallback(OnClickOther);
  return params;
}

// The plain values are read and written inside the nested Params, while the button functions sit
// next to it as LuaFunction. That lets a script read back the function it assigned; conversion to
// a native callback waits until ToDialogParams.
void RegisterDialogParamsLua(lua_State* L) {
  using P = LuaDialogParams;
  lua::ClassBuilder<P>(L, "Brackenly.UI.DialogParams")
      .Doc("What the native dialog shows and does; fill one and pass it to UIExtension.OpenNativeDialog.")
      .Constructor<>()
      .Doc("Makes empty dialog parameters (mode 1).")
      .Property(
          "Mode", [](const P& p) { return p.Params.Mode; }, [](P& p, std::int32_t v) { p.Params.Mode = v; })
      .Doc("1 shows confirm and cancel, 2 only confirm; other values leave the buttons as they are.")
      .Property(
          "Title", [](const P& p) { return p.Params.Title; }, [](P& p, const std::string& v) { p.Params.Title = v; })
      .Doc("The dialog's title text.")
      .Property(
          "Message", [](const P& p) { return p.Params.Message; },
          [](P& p, const std::string& v) { p.Params.Message = v; })
      .Doc("The dialog's message text.")
      .Property(
          "PauseGame", [](const P& p) { return p.Params.PauseGame; }, [](P& p, bool v) { p.Params.PauseGame = v; })
      .Doc("Whether the game pauses while the dialog shows.")
      .Property(
          "ConfirmText", [](const P& p) { return p.Params.ConfirmText; },
          [](P& p, const std::string& v) { p.Params.ConfirmText = v; })
      .Doc("The confirm button's text.")
      .Property(
          "CancelText", [](const P& p) { return p.Params.CancelText; },
          [](P& p, const std::string& v) { p.Params.CancelText = v; })
      .Doc("The cancel button's text.")
      .Property(
          "OtherText", [](const P& p) { return p.Params.OtherText; },
          [](P& p, const std::string& v) { p.Params.OtherText = v; })
      .Doc("The third button's text.")
      .Property(
          "UserData", [](const P& p) { return p.Params.UserData; },
          [](P& p, const std::string& v) { p.Params.UserData = v; })
      .Doc("A text handed to whichever button function runs.")
      .Property(
          "OnClickConfirm", [](const P& p) { return p.OnClickConfirm; },
          [](P& p, lua::LuaFunction fn) { p.OnClickConfirm = std::move(fn); })
      .Doc("The function called with UserData when confirm is pressed (nil: none).", {"fun(userData: string)"})
      .Property(
          "OnClickCancel", [](const P& p) { return p.OnClickCancel; },
          [](P& p, lua::LuaFunction fn) { p.OnClickCancel = std::move(fn); })
      .Doc("The function called with UserData when cancel is pressed (nil: none).", {"fun(userData: string)"})
      .Property(
          "OnClickOther", [](const P& p) { return p.OnClickOther; },
          [](P& p, lua::LuaFunction fn) { p.OnClickOther = std::move(fn); })
      .Doc("The function called with UserData when the third button is pressed (nil: none).",
           {"fun(userData: string)"});
}

}  // namespace Brackenly::UI
