#include "game/procedures/procedure_lua_framework.h"

#include "engine/core/log.h"
#include "game/entry/game_entry.h"
#include "game/luahost/lua_component.h"

namespace Brackenly {

void ProcedureLua::OnEnter(ProcedureOwner& procedureOwner) {
  framework::ProcedureBase::OnEnter(procedureOwner);
  LuaComponent* host = GameEntry::LuaMgr();
  if (!host) {
    // The preload leaves only with a host; one destroyed since then is gone for good.
    engine::LogError("ProcedureLua: there is no Lua host; the scripts can not start.");
    return;
  }
  engine::LogInfo("ProcedureLua: starting the Lua framework.");
  host->StartUpLuaFramework();
}

void ProcedureLua::OnDestroy(ProcedureOwner& procedureOwner) { framework::ProcedureBase::OnDestroy(procedureOwner); }

}  // namespace Brackenly
