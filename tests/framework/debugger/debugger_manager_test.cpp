/*
 * Checks how debugger windows are registered by path, selected, updated and removed. The windows
 * write each hook call to a log shared with the fixture, so the tests can compare the exact order
 * of calls. A window is updated only while it is selected and the debugger is active, and removing
 * the selected window makes it leave before it shuts down. The fixture gives each test a fresh
 * manager and an empty log.
 */
#include "framework/debugger/debugger_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/core/exception.h"

namespace framework {
namespace {

// Records its hooks as "<name>:<hook>" in a shared log.
class RecordingWindow : public IDebuggerWindow {
 public:
  // The log is held by reference, so it must outlive the window.
  RecordingWindow(std::string name, std::vector<std::string>& log) : m_Name(std::move(name)), m_Log(log) {}
  void Initialize(const std::any& userData) override {
    // User data must hold a std::string when present; any other type makes any_cast throw.
    m_Log.push_back(m_Name + ":init" + (userData.has_value() ? "+" + std::any_cast<std::string>(userData) : ""));
  }
  void Shutdown() override { m_Log.push_back(m_Name + ":shutdown"); }
  void OnEnter() override { m_Log.push_back(m_Name + ":enter"); }
  void OnLeave() override { m_Log.push_back(m_Name + ":leave"); }
  void OnUpdate(float elapse, float) override {
    m_Log.push_back(m_Name + ":update");
    // Runs last because the callback may unregister this window. Nothing here touches a member
    // once it returns.
    if (onUpdate) onUpdate(elapse);
  }
  std::function<void(float)> onUpdate;

 private:
  std::string m_Name;
  std::vector<std::string>& m_Log;
};

class DebuggerManagerTest : public ::testing::Test {
 protected:
  // Hands ownership to the manager and returns a raw pointer, which is usable only while the
  // window stays registered.
  RecordingWindow* Add(const std::string& path, std::any userData = std::any()) {
    auto window = std::make_unique<RecordingWindow>(path, log);
    RecordingWindow* raw = window.get();
    debugger.RegisterDebuggerWindow(path, std::move(window), std::move(userData));
    return raw;
  }
  // Declared before the manager so that it is destroyed after it; the windows the manager owns
  // write here.
  std::vector<std::string> log;
  DebuggerManager debugger;
};

TEST_F(DebuggerManagerTest, SelectionDrivesEnterLeaveAndUpdate) {
  Add("Profiler/Memory", std::string("cfg"));
  Add("Console");
  EXPECT_EQ(debugger.Count(), 2);
  // Paths come back sorted, not in the order they were registered.
  EXPECT_EQ(debugger.GetDebuggerWindowPaths(), (std::vector<std::string>{"Console", "Profiler/Memory"}));

  debugger.Update(0.1F, 0.1F);  // nothing selected
  EXPECT_TRUE(debugger.SelectDebuggerWindow("Console"));
  debugger.Update(0.1F, 0.1F);  // inactive: no update
  debugger.SetActiveWindow(true);
  debugger.Update(0.1F, 0.1F);
  EXPECT_TRUE(debugger.SelectDebuggerWindow("Console"));  // already selected: no hooks
  EXPECT_TRUE(debugger.SelectDebuggerWindow("Profiler/Memory"));
  debugger.Update(0.1F, 0.1F);
  // A refused selection leaves the previous one in place, as the next two checks show.
  EXPECT_FALSE(debugger.SelectDebuggerWindow("Profiler"));  // a group, not a window
  EXPECT_EQ(debugger.SelectedWindowPath(), "Profiler/Memory");
  EXPECT_EQ(debugger.SelectedWindow(), debugger.GetDebuggerWindow("Profiler/Memory"));

  EXPECT_TRUE(debugger.UnregisterDebuggerWindow("Profiler/Memory"));
  EXPECT_FALSE(debugger.UnregisterDebuggerWindow("Profiler/Memory"));
  EXPECT_EQ(debugger.SelectedWindow(), nullptr);
  debugger.Shutdown();
  EXPECT_EQ(debugger.Count(), 0);
  // Each window has a single update line although Update ran four times: the first call had no
  // selection and the second came while the debugger was inactive. Memory logs leave and shutdown
  // when it is unregistered, and Console logs shutdown only when the manager shuts down.
  EXPECT_EQ(log, (std::vector<std::string>{"Profiler/Memory:init+cfg", "Console:init", "Console:enter",
                                           "Console:update", "Console:leave", "Profiler/Memory:enter",
                                           "Profiler/Memory:update", "Profiler/Memory:leave",
                                           "Profiler/Memory:shutdown", "Console:shutdown"}));
}

TEST_F(DebuggerManagerTest, BadRegistrationsAreRefused) {
  Add("Profiler/Memory");
  struct Case {
    const char* path;
    const char* fragment;
  };
  const Case cases[] = {
      {"Profiler/Memory", "already registered"},
      {"Profiler", "both a window and a group"},
      {"Profiler/Memory/Detail", "both a window and a group"},
      {"", "Invalid debugger window path"},
      {"/Console", "Invalid debugger window path"},
      {"A//B", "Invalid debugger window path"},
  };
  // Memory is already registered, so "Profiler" is a group and cannot become a window, and
  // "Profiler/Memory" is a window and cannot become a group.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      Add(c.path);
      ADD_FAILURE() << "accepted";
    } catch (const FrameworkException& e) {
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(debugger.RegisterDebuggerWindow("Null", nullptr), FrameworkException);
  // None of the refused registrations left anything behind, so only the first window counts.
  EXPECT_EQ(debugger.Count(), 1);
  Add("Profiler/Cpu");  // a sibling in the same group is fine
  EXPECT_EQ(debugger.Count(), 2);
}

TEST_F(DebuggerManagerTest, AWindowMayUnregisterItselfFromItsUpdate) {
  RecordingWindow* console = Add("Console");
  // The manager is still inside this window's OnUpdate when the call removes it, so the window
  // object has to survive until that hook returns.
  console->onUpdate = [this](float) { debugger.UnregisterDebuggerWindow("Console"); };
  debugger.SelectDebuggerWindow("Console");
  debugger.SetActiveWindow(true);
  debugger.Update(0.1F, 0.1F);  // ASan would report a use after free here
  EXPECT_EQ(debugger.Count(), 0);
  EXPECT_EQ(log.back(), "Console:shutdown");
}

}  // namespace
}  // namespace framework
