// The game's procedures: the states of the start-up machine. Every procedure
// before the Lua hand-over may show the built-in native dialog, since no UI
// asset is loaded yet while they run.
#pragma once

#include "framework/procedure/procedure_base.h"

namespace Brackenly {

using ProcedureOwner = framework::ProcedureOwner;

class ProcedureBase : public framework::ProcedureBase {
 public:
  // Whether the procedure's dialogs are the built-in native dialog.
  virtual bool UseNativeDialog() const = 0;
};

}  // namespace Brackenly
