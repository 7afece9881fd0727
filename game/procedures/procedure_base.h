// The game's procedures: the states of the start-up machine. Every procedure
// before the Lua hand-over may show the built-in native dialog, since no UI
// asset is loaded yet while they run.
#pragma once

#include <string>

#include "framework/procedure/procedure_base.h"

namespace Brackenly {

using ProcedureOwner = framework::ProcedureOwner;

class ProcedureBase : public framework::ProcedureBase {
 public:
  // Whether the procedure's dialogs are the built-in native dialog.
  virtual bool UseNativeDialog() const = 0;

  // For the runner's verdict on a start-up that does not finish (these
  // change nothing in the procedure). The procedure's type name:
  virtual const char* ProcedureName() const = 0;
  // What the start-up waits for while this procedure is current.
  virtual std::string WaitingFor() const { return "its next update"; }
  // True once the start-up can never leave this procedure (every load it
  // waits for has failed); cheap enough to ask every frame.
  virtual bool StartupBlocked() const { return false; }
  // Why it is blocked, naming what failed.
  virtual std::string StartupFailure() const { return {}; }
};

}  // namespace Brackenly
