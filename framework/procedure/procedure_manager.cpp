/*
 * Wraps a state machine that exists only after Initialize: until then Update and Shutdown do
 * nothing, while starting a procedure throws.
 */
#include "framework/procedure/procedure_manager.h"

namespace framework {

void ProcedureManager::Initialize(std::vector<std::unique_ptr<ProcedureBase>> procedures) {
  if (m_Fsm) throw FrameworkException("Procedure manager is already initialized.");
  std::vector<std::unique_ptr<FsmState<ProcedureManager>>> states;
  states.reserve(procedures.size());
  // Moved one by one because a vector of derived pointers does not convert to a vector of base
  // pointers.
  for (auto& procedure : procedures) states.push_back(std::move(procedure));
  m_Fsm = std::make_unique<ProcedureOwner>("Procedure", *this, std::move(states));
}

ProcedureBase* ProcedureManager::CurrentProcedure() const {
  // The downcast holds because Initialize accepts only ProcedureBase objects.
  return m_Fsm ? static_cast<ProcedureBase*>(m_Fsm->CurrentState()) : nullptr;
}

void ProcedureManager::Update(float elapseSeconds, float realElapseSeconds) {
  if (m_Fsm) m_Fsm->Update(elapseSeconds, realElapseSeconds);
}

// The machine object is kept, so Initialize still throws afterwards.
void ProcedureManager::Shutdown() {
  if (m_Fsm) m_Fsm->Shutdown();
}

ProcedureOwner& ProcedureManager::RequireFsm() const {
  if (!m_Fsm) throw FrameworkException("You must initialize the procedure manager first.");
  return *m_Fsm;
}

}  // namespace framework
