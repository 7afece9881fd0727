// The debugger: registered windows by path, one of them selected.
#pragma once

#include <any>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/debugger/debugger_window.h"

namespace framework {

// Main-thread only. Paths are names joined by '/' ("Profiler/Memory"); a
// path is either a window or a group of windows, never both, so
// "Profiler" can not be registered while "Profiler/Memory" is. Hooks may
// select, register and unregister windows (their own included); an
// unregistered window object lives until the hook that removed it returns.
class DebuggerManager {
 public:
  DebuggerManager() = default;
  ~DebuggerManager();
  DebuggerManager(const DebuggerManager&) = delete;
  DebuggerManager& operator=(const DebuggerManager&) = delete;

  // Whether the debugger window is shown; selected windows update only then.
  bool ActiveWindow() const { return m_ActiveWindow; }
  void SetActiveWindow(bool active) { m_ActiveWindow = active; }

  // Registers `window` at `path` and calls its Initialize(userData). Throws
  // FrameworkException for a null window, a malformed path, a path already
  // registered, or one that would be both a window and a group.
  void RegisterDebuggerWindow(std::string_view path, std::unique_ptr<IDebuggerWindow> window,
                              std::any userData = std::any());
  // Leaves it when selected, shuts it down and forgets it; false when there
  // is no window at `path`.
  bool UnregisterDebuggerWindow(std::string_view path);
  // The window at `path`, or null.
  IDebuggerWindow* GetDebuggerWindow(std::string_view path) const;
  // Makes `path` the selected window: OnLeave of the previous one, then
  // OnEnter of the new one (nothing when it is already selected). False
  // when there is no window at `path`.
  bool SelectDebuggerWindow(std::string_view path);
  // The selected window and its path (null / empty when none).
  IDebuggerWindow* SelectedWindow() const;
  const std::string& SelectedWindowPath() const { return m_SelectedPath; }

  int Count() const { return static_cast<int>(m_Windows.size()); }
  // Every registered path, sorted.
  std::vector<std::string> GetDebuggerWindowPaths() const;

  // Updates the selected window while the debugger window is active.
  void Update(float elapseSeconds, float realElapseSeconds);
  // Leaves the selected window and shuts every window down.
  void Shutdown();

 private:
  struct Entry {
    std::unique_ptr<IDebuggerWindow> window;
  };
  std::map<std::string, Entry, std::less<>> m_Windows;
  std::string m_SelectedPath;
  bool m_ActiveWindow = false;
  // Windows removed while a hook may still be running on them.
  std::vector<std::unique_ptr<IDebuggerWindow>> m_Retired;
  int m_HookDepth = 0;
};

}  // namespace framework
