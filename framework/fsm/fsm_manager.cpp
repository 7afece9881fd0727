/*
 * Owns the list of machines, steps them and removes the dead ones. A machine that has been shut
 * down stays in the list, skipped by lookup, count and update, until Collect erases it.
 */
#include "framework/fsm/fsm_manager.h"

#include <algorithm>

namespace framework {

FsmBase* FsmManager::GetFsm(const std::string& name) const {
  for (const auto& fsm : m_Fsms) {
    if (!fsm->IsDestroyed() && fsm->Name() == name) return fsm.get();
  }
  return nullptr;
}

bool FsmManager::DestroyFsm(const std::string& name) {
  FsmBase* fsm = GetFsm(name);
  if (!fsm) return false;
  fsm->Shutdown();
  Collect();
  return true;
}

int FsmManager::Count() const {
  return static_cast<int>(std::count_if(m_Fsms.begin(), m_Fsms.end(), [](const auto& f) { return !f->IsDestroyed(); }));
}

void FsmManager::Update(float elapseSeconds, float realElapseSeconds) {
  ++m_UpdateDepth;
  // By index: a state may create machines while we walk the list.
  for (std::size_t i = 0; i < m_Fsms.size(); ++i) {
    if (!m_Fsms[i]->IsDestroyed()) m_Fsms[i]->Update(elapseSeconds, realElapseSeconds);
  }
  --m_UpdateDepth;
  Collect();
}

void FsmManager::Shutdown() {
  for (std::size_t i = 0; i < m_Fsms.size(); ++i) m_Fsms[i]->Shutdown();
  Collect();
}

void FsmManager::Collect() {
  // A state hook may destroy its own machine during Update; erasing here would free an object
  // whose method is still running, so the outermost Update collects afterwards.
  if (m_UpdateDepth > 0) return;
  m_Fsms.erase(std::remove_if(m_Fsms.begin(), m_Fsms.end(), [](const auto& f) { return f->IsDestroyed(); }),
               m_Fsms.end());
}

}  // namespace framework
