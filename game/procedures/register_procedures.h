// Makes the game's procedures known to the procedure component by their
// class names, as the boot scene lists them.
#pragma once

namespace Brackenly {

// Registers ProcedureLaunch, ProcedureSplash, ProcedurePreload and ProcedureLua.
void RegisterProcedureTypes();

}  // namespace Brackenly
