/*
 * Keeps debugger windows in a sorted map by path and passes selection, update and shutdown on to
 * them. Window hooks may call back into the manager, so each hook call runs inside a HookScope and
 * the maps and selection are changed before the leave and shutdown hooks run. Removed windows move
 * to a retired list, which is emptied when the outermost scope ends.
 */
#include "framework/debugger/debugger_manager.h"

#include <fmt/format.h>

#include "framework/core/exception.h"

namespace framework {
namespace {

// Throws unless `path` is names joined by '/', each non-empty.
void RequireValidPath(std::string_view path) {
  bool valid = !path.empty() && path.front() != '/' && path.back() != '/' &&
               path.find("//") == std::string_view::npos;
  if (!valid) {
    throw FrameworkException(
        fmt::format("Invalid debugger window path '{}'; expected non-empty names separated by '/'.", path));
  }
}

// True when `group` is an ancestor group of `path` ("A" of "A/B").
bool IsGroupOf(std::string_view group, std::string_view path) {
  // The separator test keeps "Pro" from counting as a group of "Profiler", while "Profiler" is one
  // of "Profiler/Memory".
  return path.size() > group.size() && path.compare(0, group.size(), group) == 0 && path[group.size()] == '/';
}

// Counts hook calls in flight, so removed windows are freed only afterwards.
class HookScope {
 public:
  HookScope(int& depth, std::vector<std::unique_ptr<IDebuggerWindow>>& retired)
      : m_Depth(depth), m_Retired(retired) {
    ++m_Depth;
  }
  ~HookScope() {
    // Hooks can nest, for example an OnUpdate that unregisters its own window. The inner scope
    // only lowers the depth from 2 to 1, so the window outlives its OnUpdate.
    if (--m_Depth == 0) m_Retired.clear();
  }
  HookScope(const HookScope&) = delete;
  HookScope& operator=(const HookScope&) = delete;

 private:
  int& m_Depth;
  std::vector<std::unique_ptr<IDebuggerWindow>>& m_Retired;
};

}  // namespace

DebuggerManager::~DebuggerManager() { Shutdown(); }

void DebuggerManager::RegisterDebuggerWindow(std::string_view path, std::unique_ptr<IDebuggerWindow> window,
                                             std::any userData) {
  RequireValidPath(path);
  if (!window) throw FrameworkException(fmt::format("Failed to register debugger window '{}': it is null.", path));
  if (m_Windows.count(path) != 0) {
    throw FrameworkException(fmt::format("Failed to register debugger window '{}': it is already registered.", path));
  }
  for (const auto& [existing, entry] : m_Windows) {
    if (IsGroupOf(existing, path) || IsGroupOf(path, existing)) {
      throw FrameworkException(fmt::format(
          "Failed to register debugger window '{}': '{}' is already registered, and a path can not be both a window "
          "and a group.",
          path, existing));
    }
  }
  // The window joins the map only after Initialize returns, so looking up its path from inside
  // that hook does not find it.
  IDebuggerWindow* raw = window.get();
  {
    HookScope scope(m_HookDepth, m_Retired);
    raw->Initialize(userData);  // a throw leaves it unregistered
  }
  m_Windows.emplace(std::string(path), Entry{std::move(window)});
}

bool DebuggerManager::UnregisterDebuggerWindow(std::string_view path) {
  auto it = m_Windows.find(path);
  if (it == m_Windows.end()) return false;
  std::unique_ptr<IDebuggerWindow> window = std::move(it->second.window);
  const bool selected = m_SelectedPath == path;
  m_Windows.erase(it);
  // Cleared before OnLeave runs, so the hook already sees no selection and can select another
  // window.
  if (selected) m_SelectedPath.clear();
  HookScope scope(m_HookDepth, m_Retired);
  m_Retired.push_back(std::move(window));
  // The raw pointer stays good even if a nested unregister makes the retired vector reallocate,
  // since only the owning pointers move.
  IDebuggerWindow* raw = m_Retired.back().get();
  if (selected) raw->OnLeave();
  raw->Shutdown();
  return true;
}

IDebuggerWindow* DebuggerManager::GetDebuggerWindow(std::string_view path) const {
  auto it = m_Windows.find(path);
  return it == m_Windows.end() ? nullptr : it->second.window.get();
}

bool DebuggerManager::SelectDebuggerWindow(std::string_view path) {
  IDebuggerWindow* next = GetDebuggerWindow(path);
  if (next == nullptr) return false;
  if (m_SelectedPath == path) return true;
  HookScope scope(m_HookDepth, m_Retired);
  IDebuggerWindow* previous = SelectedWindow();
  // The new path is stored before OnLeave, so that hook sees the new selection and a selection it
  // makes itself is not overwritten.
  m_SelectedPath = std::string(path);
  if (previous != nullptr) previous->OnLeave();
  // A hook may have selected or removed windows meanwhile; enter only if
  // this one is still the selection.
  if (m_SelectedPath == path && GetDebuggerWindow(path) == next) next->OnEnter();
  return true;
}

IDebuggerWindow* DebuggerManager::SelectedWindow() const {
  return m_SelectedPath.empty() ? nullptr : GetDebuggerWindow(m_SelectedPath);
}

std::vector<std::string> DebuggerManager::GetDebuggerWindowPaths() const {
  std::vector<std::string> paths;
  paths.reserve(m_Windows.size());
  for (const auto& [path, entry] : m_Windows) paths.push_back(path);
  return paths;
}

void DebuggerManager::Update(float elapseSeconds, float realElapseSeconds) {
  if (!m_ActiveWindow) return;
  IDebuggerWindow* selected = SelectedWindow();
  if (selected == nullptr) return;
  HookScope scope(m_HookDepth, m_Retired);
  selected->OnUpdate(elapseSeconds, realElapseSeconds);
}

void DebuggerManager::Shutdown() {
  // The copied strings keep the path argument valid while the call clears the selection and erases
  // the map key. The loop below reads the map afresh each time, so it also removes windows that a
  // hook registers during shutdown.
  if (!m_SelectedPath.empty()) UnregisterDebuggerWindow(std::string(m_SelectedPath));
  while (!m_Windows.empty()) UnregisterDebuggerWindow(std::string(m_Windows.begin()->first));
}

}  // namespace framework
