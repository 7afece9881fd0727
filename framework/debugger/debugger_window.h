// A debugger window: headless hooks for one page of the debugger.
#pragma once

#include <any>

namespace framework {

// Every hook is optional. The manager calls Initialize once at registration,
// OnEnter/OnLeave when the window is selected/deselected, OnUpdate every
// Update while it is selected and the debugger window is active, and
// Shutdown once when it is unregistered or the manager shuts down.
class IDebuggerWindow {
 public:
  virtual ~IDebuggerWindow() = default;
  virtual void Initialize(const std::any& userData) { (void)userData; }
  virtual void Shutdown() {}
  virtual void OnEnter() {}
  virtual void OnLeave() {}
  virtual void OnUpdate(float elapseSeconds, float realElapseSeconds) {
    (void)elapseSeconds;
    (void)realElapseSeconds;
  }
};

}  // namespace framework
