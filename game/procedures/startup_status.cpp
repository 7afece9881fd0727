/*
 * Derives the start-up state on demand from the current procedure and, once that is ProcedureLua,
 * from the Lua host; nothing is stored between calls. Procedures derived from the game's
 * ProcedureBase answer for themselves, while ProcedureLua is recognised by its own cast and judged
 * by the host's start flag and error text.
 */
#include "game/procedures/startup_status.h"

#include "framework/components/procedure_component.h"
#include "game/entry/game_entry.h"
#include "game/luahost/lua_component.h"
#include "game/procedures/procedure_base.h"
#include "game/procedures/procedure_lua_framework.h"

namespace Brackenly {
namespace {

// Null when there is no procedure component or no current procedure. The casts below accept that,
// as dynamic_cast of a null pointer yields null.
framework::ProcedureBase* Current() {
  framework::ProcedureComponent* procedures = GameEntry::Procedure();
  return procedures ? procedures->CurrentProcedure() : nullptr;
}

}  // namespace

bool StartupFinished() {
  framework::ProcedureBase* current = Current();
  // The host's flag alone is not enough: the procedures before ProcedureLua must be over as well.
  if (!dynamic_cast<ProcedureLua*>(current)) return false;
  const LuaComponent* host = GameEntry::LuaMgr();
  return host && host->IsStartLuaFramework() && host->StartUpError().empty();
}

bool StartupBlocked() {
  framework::ProcedureBase* current = Current();
  if (auto* procedure = dynamic_cast<ProcedureBase*>(current)) return procedure->StartupBlocked();
  if (dynamic_cast<ProcedureLua*>(current)) {
    const LuaComponent* host = GameEntry::LuaMgr();
    // At this stage a missing host counts as blocked, just like a recorded start error.
    return !host || !host->StartUpError().empty();
  }
  return false;
}

StartupStatus GetStartupStatus() {
  StartupStatus status;
  framework::ProcedureBase* current = Current();
  if (!current) return status;
  if (auto* procedure = dynamic_cast<ProcedureBase*>(current)) {
    status.Procedure = procedure->ProcedureName();
    if (procedure->StartupBlocked()) {
      status.Current = StartupStatus::State::Blocked;
      status.Detail = procedure->StartupFailure();
    } else {
      status.Current = StartupStatus::State::Running;
      status.Detail = procedure->WaitingFor();
    }
    return status;
  }
  if (dynamic_cast<ProcedureLua*>(current)) {
    status.Procedure = "ProcedureLua";
    const LuaComponent* host = GameEntry::LuaMgr();
    if (!host) {
      status.Current = StartupStatus::State::Blocked;
      status.Detail = "there is no Lua host";
    } else if (!host->StartUpError().empty()) {
      status.Current = StartupStatus::State::Blocked;
      status.Detail = host->StartUpError();
    } else if (host->IsStartLuaFramework()) {
      status.Current = StartupStatus::State::Finished;
    } else {
      status.Current = StartupStatus::State::Running;
      status.Detail = "the Lua framework to start";
    }
    return status;
  }
  // A procedure of someone else's: nothing to say about it.
  status.Current = StartupStatus::State::Finished;
  return status;
}

}  // namespace Brackenly
