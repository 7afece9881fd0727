/*
 * Picks the next procedure from the resource mode, tested anew on every update. Editor mode and
 * completed package set-up lead to ProcedurePreload, while the remaining case goes to
 * ProcedureCheckVersion. Only package mode can keep this procedure current for more than one
 * update.
 */
#include "game/procedures/procedure_splash.h"

#include "engine/core/log.h"
#include "framework/core/app_environment.h"
#include "framework/components/base_component.h"
#include "framework/components/resource_component.h"
#include "game/entry/game_entry.h"
#include "game/procedures/procedure_check_version.h"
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
  framework::ResourceComponent* resources = GameEntry::Resource();
  if (resources && resources->GetResourceMode() == framework::ResourceMode::Package) {
    // Tested before the request below, so even a callback that ran at once would change the state
    // only on a later update, never from inside the callback.
    if (m_InitResourcesComplete) {
      ChangeState<ProcedurePreload>(procedureOwner);
      return;
    }
    // Asked every frame until it completes; the resource manager ignores a
    // request while one is under way.
    resources->InitResources([this] { m_InitResourcesComplete = true; });
    return;
  }
  ChangeState<ProcedureCheckVersion>(procedureOwner);
}

}  // namespace Brackenly
