// The state-machine manager: owns named machines and drives them every frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/core/exception.h"
#include "framework/fsm/fsm.h"

namespace framework {

class FsmManager {
 public:
  FsmManager() = default;
  ~FsmManager() { Shutdown(); }
  FsmManager(const FsmManager&) = delete;
  FsmManager& operator=(const FsmManager&) = delete;

  // Creates a machine; its name must be unused. The manager owns it.
  template <class TOwner>
  Fsm<TOwner>& CreateFsm(const std::string& name, TOwner& owner,
                         std::vector<std::unique_ptr<FsmState<TOwner>>> states) {
    if (GetFsm(name) != nullptr) throw FrameworkException("Fsm '" + name + "' already exists.");
    auto fsm = std::make_unique<Fsm<TOwner>>(name, owner, std::move(states));
    Fsm<TOwner>& result = *fsm;
    m_Fsms.push_back(std::move(fsm));
    return result;
  }

  // The live machine named `name`, or null.
  FsmBase* GetFsm(const std::string& name) const;
  bool HasFsm(const std::string& name) const { return GetFsm(name) != nullptr; }
  // Shuts the machine down and forgets it; false when there is none. Safe
  // from inside a state hook: the object is freed after the current Update.
  bool DestroyFsm(const std::string& name);
  int Count() const;

  // Updates every live machine, in creation order.
  void Update(float elapseSeconds, float realElapseSeconds);
  // Shuts every machine down and frees them.
  void Shutdown();

 private:
  void Collect();

  std::vector<std::unique_ptr<FsmBase>> m_Fsms;  // destroyed ones wait for Collect
  int m_UpdateDepth = 0;
};

}  // namespace framework
