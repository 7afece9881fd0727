#include "game/procedures/procedure_splash.h"

#include "engine/core/log.h"
#include "framework/core/app_environment.h"
#include "game/entry/game_entry.h"
#include "game/procedures/procedure_preload.h"

namespace Brackenly {

void ProcedureSplash::OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) {
  ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
  const framework::BaseComponent* base = GameEntry::Base();
  if (base && base->EditorResourceMode()) {
    engine::LogInfo("ProcedureSplash: editor resource mode (loose files of the asset root); entering ProcedurePreload.");
    ChangeState<ProcedurePreload>(procedureOwner);
    return;
  }
  // Reported once; the runner ends the run at the end of the frame.
  if (!framework::AppEnvironment::FatalError()) framework::AppEnvironment::ReportFatal(NoPackedResourcesMessage);
}

}  // namespace Brackenly
