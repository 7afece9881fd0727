// The procedure manager: runs the start-up state machine of procedures.
#pragma once

#include <memory>
#include <vector>

#include "framework/core/exception.h"
#include "framework/procedure/procedure_base.h"

namespace framework {

class ProcedureManager {
 public:
  ProcedureManager() = default;
  ~ProcedureManager() { Shutdown(); }
  ProcedureManager(const ProcedureManager&) = delete;
  ProcedureManager& operator=(const ProcedureManager&) = delete;

  // Takes the procedures and runs their OnInit, once. Throws
  // FrameworkException when called twice or with an invalid list.
  void Initialize(std::vector<std::unique_ptr<ProcedureBase>> procedures);

  // Convenience: Initialize(std::make_unique<A>(), std::make_unique<B>(), ...).
  template <class... TProcedures>
  void Initialize(std::unique_ptr<TProcedures>... procedures) {
    std::vector<std::unique_ptr<ProcedureBase>> list;
    (list.push_back(std::move(procedures)), ...);
    Initialize(std::move(list));
  }

  // Enters the entrance procedure.
  template <class TProcedure>
  void StartProcedure() {
    RequireFsm().template Start<TProcedure>();
  }
  // Enters the procedure of that dynamic type (configured entrance).
  void StartProcedure(const std::type_info& procedureType) { RequireFsm().Start(procedureType); }

  // The current procedure, or null before StartProcedure / after Shutdown.
  ProcedureBase* CurrentProcedure() const;
  // Seconds (scaled) spent in the current procedure.
  float CurrentProcedureTime() const { return m_Fsm ? m_Fsm->CurrentStateTime() : 0.0F; }

  template <class TProcedure>
  bool HasProcedure() const {
    return m_Fsm && m_Fsm->template HasState<TProcedure>();
  }
  // The procedure of that type, or null.
  template <class TProcedure>
  TProcedure* GetProcedure() const {
    return m_Fsm ? m_Fsm->template GetState<TProcedure>() : nullptr;
  }

  // The underlying machine (null before Initialize), for its data slots.
  ProcedureOwner* Fsm() const { return m_Fsm.get(); }

  // Drives the current procedure.
  void Update(float elapseSeconds, float realElapseSeconds);
  // Leaves the current procedure (isShutdown = true) and destroys them all.
  void Shutdown();

 private:
  ProcedureOwner& RequireFsm() const;

  std::unique_ptr<ProcedureOwner> m_Fsm;
};

}  // namespace framework
