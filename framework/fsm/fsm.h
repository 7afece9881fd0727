// A finite state machine over states of one owner type. States are created
// by the caller, handed over at creation and live until Shutdown.
#pragma once

#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "framework/core/exception.h"
#include "framework/core/type_name.h"
#include "framework/fsm/fsm_base.h"

namespace framework {

template <class TOwner>
class Fsm;

// One state. Every hook is optional; ChangeState<T>(fsm) inside a hook
// switches at once: this state's OnLeave, then the new state's OnEnter.
template <class TOwner>
class FsmState {
 public:
  FsmState() = default;
  virtual ~FsmState() = default;
  FsmState(const FsmState&) = delete;
  FsmState& operator=(const FsmState&) = delete;

 protected:
  friend class Fsm<TOwner>;
  // Once, when the machine is created.
  virtual void OnInit(Fsm<TOwner>& /*fsm*/) {}
  // Each time the state becomes current.
  virtual void OnEnter(Fsm<TOwner>& /*fsm*/) {}
  // Every Update while current.
  virtual void OnUpdate(Fsm<TOwner>& /*fsm*/, float /*elapseSeconds*/, float /*realElapseSeconds*/) {}
  // When the state stops being current; isShutdown tells a machine shutdown.
  virtual void OnLeave(Fsm<TOwner>& /*fsm*/, bool /*isShutdown*/) {}
  // Once, when the machine is shut down.
  virtual void OnDestroy(Fsm<TOwner>& /*fsm*/) {}

  template <class TState>
  void ChangeState(Fsm<TOwner>& fsm) {
    fsm.template ChangeState<TState>();
  }
};

template <class TOwner>
class Fsm final : public FsmBase {
 public:
  using State = FsmState<TOwner>;

  // Takes the states (at least one, no two of the same type) and runs every
  // OnInit in the given order. Throws FrameworkException naming the machine.
  Fsm(std::string name, TOwner& owner, std::vector<std::unique_ptr<State>> states)
      : FsmBase(std::move(name)), m_Owner(&owner), m_States(std::move(states)) {
    if (m_States.empty()) throw FrameworkException("Fsm '" + m_Name + "' has no states.");
    for (std::size_t i = 0; i < m_States.size(); ++i) {
      if (!m_States[i]) throw FrameworkException("Fsm '" + m_Name + "' has an invalid (null) state.");
      for (std::size_t j = 0; j < i; ++j) {
        if (typeid(*m_States[j]) == typeid(*m_States[i])) {
          throw FrameworkException("Fsm '" + m_Name + "' has state '" + TypeName(typeid(*m_States[i])) +
                                   "' more than once.");
        }
      }
    }
    for (auto& state : m_States) state->OnInit(*this);
  }
  ~Fsm() override { Shutdown(); }

  TOwner& Owner() const { return *m_Owner; }
  bool IsRunning() const override { return m_Current != nullptr; }
  State* CurrentState() const { return m_Current; }
  std::string CurrentStateName() const override { return m_Current ? TypeName(typeid(*m_Current)) : std::string(); }
  int StateCount() const override { return m_Destroyed ? 0 : static_cast<int>(m_States.size()); }

  template <class TState>
  bool HasState() const {
    return Find(typeid(TState)) != nullptr;
  }
  // The state of type TState, or null.
  template <class TState>
  TState* GetState() const {
    return static_cast<TState*>(Find(typeid(TState)));
  }

  // Enters TState. Throws when already running, destroyed or TState is unknown.
  template <class TState>
  void Start() {
    Start(typeid(TState));
  }
  // Same, with the state's type known only at run time (configured start-up).
  void Start(const std::type_info& stateType) {
    if (m_Destroyed) throw FrameworkException("Fsm '" + m_Name + "' is destroyed and can not start.");
    if (m_Current) throw FrameworkException("Fsm '" + m_Name + "' is running and can not start again.");
    State* state = Require(stateType);
    m_Current = state;
    m_CurrentStateTime = 0.0F;
    state->OnEnter(*this);
  }

  // Leaves the current state and enters TState at once (normally called by
  // the current state through FsmState::ChangeState).
  template <class TState>
  void ChangeState() {
    if (!m_Current || m_Destroyed) {
      throw FrameworkException("Fsm '" + m_Name + "' is not running and can not change state.");
    }
    State* next = Require(typeid(TState));
    m_Current->OnLeave(*this, false);
    m_Current = next;
    m_CurrentStateTime = 0.0F;
    next->OnEnter(*this);
  }

  void Update(float elapseSeconds, float realElapseSeconds) override {
    if (!m_Current) return;
    m_CurrentStateTime += elapseSeconds;
    m_Current->OnUpdate(*this, elapseSeconds, realElapseSeconds);
  }

  void Shutdown() override {
    if (m_Destroyed) return;
    m_Destroyed = true;  // first, so hooks that call back cannot re-enter
    if (State* current = m_Current) {
      current->OnLeave(*this, true);
      m_Current = nullptr;
    }
    for (auto& state : m_States) state->OnDestroy(*this);
    // The state objects are freed with the machine: a hook may be the caller.
    m_CurrentStateTime = 0.0F;
    ClearData();
  }

 private:
  State* Find(const std::type_info& type) const {
    if (m_Destroyed) return nullptr;
    for (const auto& state : m_States) {
      if (typeid(*state) == type) return state.get();
    }
    return nullptr;
  }
  State* Require(const std::type_info& type) const {
    State* state = Find(type);
    if (!state) throw FrameworkException("Fsm '" + m_Name + "' has no state '" + TypeName(type) + "'.");
    return state;
  }

  TOwner* m_Owner;
  std::vector<std::unique_ptr<State>> m_States;
  State* m_Current = nullptr;
};

}  // namespace framework
