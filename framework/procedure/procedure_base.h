// Procedures: the states of the game's start-up state machine.
#pragma once

#include "framework/fsm/fsm.h"

namespace framework {

class ProcedureManager;

// The machine a procedure receives in its hooks; it changes procedure with
// ChangeState<TProcedure>(procedureOwner).
using ProcedureOwner = Fsm<ProcedureManager>;

// Base of every procedure; the hooks are those of FsmState.
class ProcedureBase : public FsmState<ProcedureManager> {};

}  // namespace framework
