// Runs Lua test files inside the frame loop of a started game: the built-in
// test module declares their tests, and each frame resumes the running test.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "lua/binding/lua_ref.h"

struct lua_State;

namespace Brackenly {

struct LuaTestResult {
  std::string File;     // the test file's asset name
  std::string Name;     // "describe > it"
  std::string Status;   // "passed", "failed", "error" or "timeout"
  std::string Message;  // why, for the three others
  std::string Where;    // "<asset name>:<line>" of the failure (or of the test)
  long long Frames = 0;  // frames the test ran
  bool Passed() const { return Status == "passed"; }
};

class LuaTestRunner {
 public:
  using ResultSink = std::function<void(const LuaTestResult&)>;

  // `testAssets`: asset names of the test files, run in this order;
  // `frameBudget`: frames a test may take unless it names its own.
  LuaTestRunner(std::vector<std::string> testAssets, int frameBudget, ResultSink onResult);
  ~LuaTestRunner();
  LuaTestRunner(const LuaTestRunner&) = delete;
  LuaTestRunner& operator=(const LuaTestRunner&) = delete;

  // One frame of the run, called at the start of each frame once the
  // scripts have started (the first call loads the files). True when every
  // test has finished.
  bool Step();
  // Ends the run early: the running test and those not started are errors.
  void Abort(const std::string& reason);

  bool Done() const { return m_Done; }
  const std::vector<LuaTestResult>& Results() const { return m_Results; }
  // Test files, and tests declared in them.
  std::size_t FileCount() const { return m_Assets.size(); }

 private:
  bool Load(lua_State* L);
  void Report(LuaTestResult result);
  // What a test may change and the runner puts back.
  void BeginTest();
  void EndTest();

  static int HostReport(lua_State* L);
  static int HostBeginTest(lua_State* L);
  static int HostEndTest(lua_State* L);

  std::vector<std::string> m_Assets;
  int m_FrameBudget;
  ResultSink m_OnResult;
  std::vector<LuaTestResult> m_Results;
  bool m_Loaded = false;
  bool m_Done = false;
  lua::LuaTable m_Module;
  lua::LuaFunction m_Step;
  std::set<int> m_FormsBefore;
  std::tuple<lua::LuaFunction, lua::LuaFunction, lua::LuaFunction> m_BeatsBefore;
};

}  // namespace Brackenly
