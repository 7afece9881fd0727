// The native dialog's parameters as scripts fill them: the dialog's texts
// and flags, with script functions for the three buttons.
#pragma once

#include "game/ui/dialog_form.h"
#include "lua/binding/lua_ref.h"

namespace Brackenly::UI {

struct LuaDialogParams {
  DialogParams Params;
  lua::LuaFunction OnClickConfirm;
  lua::LuaFunction OnClickCancel;
  lua::LuaFunction OnClickOther;

  // The host's parameters, each button calling its script function (if any)
  // with the dialog's user data text.
  DialogParams ToDialogParams() const;
};

}  // namespace Brackenly::UI
