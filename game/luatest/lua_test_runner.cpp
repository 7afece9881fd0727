/*
 * Runs Lua test files over many frames by passing control between C++ and an embedded Lua module.
 * The first Step loads that module, hands it three host callbacks and gives it the source of each
 * test file; then that Step and the later ones call the module's step function until it returns
 * true. The module announces results and test boundaries through the callbacks, which lead to
 * Report, BeginTest and EndTest on the same runner. Those callbacks hold the runner's plain
 * address, so the runner must outlive any use of them.
 */
#include "game/luatest/lua_test_runner.h"

#include <lua.hpp>

#include <exception>
#include <optional>
#include <stdexcept>
#include <span>
#include <utility>

#include "engine/core/embedded_file.h"
#include "engine/core/log.h"
#include "framework/components/resource_component.h"
#include "framework/components/ui_component.h"
#include "framework/ui/ui_form.h"
#include "game/entry/game_entry.h"
#include "game/luahost/lua_component.h"
#include "lua/binding/callback_errors.h"
#include "lua/binding/lua_env.h"

std::span<const engine::EmbeddedFile> LuaTestModuleFiles();

namespace Brackenly {
namespace {

constexpr const char* kModuleChunk = "=[brackenly test module]";

// Works only inside a closure made by Load, which stores the runner as upvalue 1.
LuaTestRunner* Self(lua_State* L) { return static_cast<LuaTestRunner*>(lua_touserdata(L, lua_upvalueindex(1))); }

// A field that is missing or is neither string nor number gives an empty string. The text is
// copied before the pop, since Lua may free the string once it is off the stack.
std::string Field(lua_State* L, int table, const char* name) {
  lua_getfield(L, table, name);
  const char* text = lua_tostring(L, -1);
  std::string value = text ? text : "";
  lua_pop(L, 1);
  return value;
}

// "<asset>:<line>" at the start of a Lua message, or empty.
std::string LocationOf(const std::string& message) {
  const std::size_t colon = message.find(':');
  if (colon == std::string::npos) return {};
  // For "a/b.lua:12: boom" the colon is at 7 and the digits end at 10, where another colon stands,
  // so "a/b.lua:12" is returned. "a/b.lua: boom" has no digits and gives an empty string.
  std::size_t end = colon + 1;
  while (end < message.size() && message[end] >= '0' && message[end] <= '9') ++end;
  if (end == colon + 1 || end >= message.size() || message[end] != ':') return {};
  return message.substr(0, end);
}

}  // namespace

LuaTestRunner::LuaTestRunner(std::vector<std::string> testAssets, int frameBudget, ResultSink onResult)
    : m_Assets(std::move(testAssets)), m_FrameBudget(frameBudget), m_OnResult(std::move(onResult)) {}

LuaTestRunner::~LuaTestRunner() = default;

int LuaTestRunner::HostReport(lua_State* L) {
  // Checked before the result is built, so that a wrong argument raises while there are no C++
  // strings to destroy.
  luaL_checktype(L, 1, LUA_TTABLE);
  LuaTestResult result;
  result.File = Field(L, 1, "file");
  result.Name = Field(L, 1, "name");
  result.Status = Field(L, 1, "status");
  result.Message = Field(L, 1, "message");
  result.Where = Field(L, 1, "where");
  lua_getfield(L, 1, "frames");
  result.Frames = lua_tointeger(L, -1);
  lua_pop(L, 1);
  Self(L)->Report(std::move(result));
  return 0;
}

int LuaTestRunner::HostBeginTest(lua_State* L) {
  Self(L)->BeginTest();
  return 0;
}

int LuaTestRunner::HostEndTest(lua_State* L) {
  Self(L)->EndTest();
  return 0;
}

void LuaTestRunner::Report(LuaTestResult result) {
  m_Results.push_back(std::move(result));
  // The sink gets a reference into m_Results that the next push_back may invalidate, so it must
  // copy what it keeps.
  if (m_OnResult) m_OnResult(m_Results.back());
}

void LuaTestRunner::BeginTest() {
  m_FormsBefore.clear();
  if (auto* ui = GameEntry::UI()) {
    for (framework::UIForm* form : ui->GetAllLoadedUIForms()) m_FormsBefore.insert(form->SerialId());
    // Loading forms share the set with loaded ones, so a form that finishes loading during the
    // test still counts as older than it.
    for (int serial : ui->GetAllLoadingUIFormSerialIds()) m_FormsBefore.insert(serial);
  }
  m_BeatsBefore = {};
  if (LuaComponent* host = GameEntry::LuaMgr()) {
    try {
      m_BeatsBefore = host->GetLuaLooperHelper()->GetBeats();
    } catch (const std::exception&) {
      // a host template without a looper: nothing to put back
    }
  }
}

// Forms the test opened are closed and the looper's beats put back; tables,
// dictionaries and loaded modules stay as the test left them.
void LuaTestRunner::EndTest() {
  if (auto* ui = GameEntry::UI()) {
    try {
      for (framework::UIForm* form : ui->GetAllLoadedUIForms()) {
        if (!m_FormsBefore.count(form->SerialId())) ui->CloseUIForm(*form);
      }
      // Forms still loading are closed too; otherwise one could open during the next test.
      for (int serial : ui->GetAllLoadingUIFormSerialIds()) {
        if (!m_FormsBefore.count(serial)) ui->CloseUIForm(serial);
      }
    } catch (const std::exception& e) {
      engine::LogError("Failed to close the forms a test opened: {}", e.what());
    }
  }
  if (LuaComponent* host = GameEntry::LuaMgr()) {
    try {
      LuaLooperHelper* looper = host->GetLuaLooperHelper();
      if (looper->GetBeats() != m_BeatsBefore) {
        auto& [update, late, fixed] = m_BeatsBefore;
        looper->LuaSetInit(update, late, fixed);
      }
    } catch (const std::exception&) {
    }
  }
  // Lets go of the saved functions instead of holding them until the next test.
  m_BeatsBefore = {};
}

bool LuaTestRunner::Load(lua_State* L) {
  lua::StackRestore restore(L);
  const auto files = LuaTestModuleFiles();
  lua_pushcfunction(L, &lua::MessageHandler);
  // An absolute index stays valid for the later protected calls, whatever has been pushed above
  // it.
  const int handler = lua_gettop(L);
  if (files.empty() || lua::LoadText(L, files.front().bytes, kModuleChunk) != LUA_OK) {
    engine::LogError("Failed to load the test module: {}", files.empty() ? "it is missing" : lua_tostring(L, -1));
    return false;
  }
  lua_newtable(L);
  const std::pair<const char*, lua_CFunction> hooks[] = {
      {"report", &HostReport}, {"begin_test", &HostBeginTest}, {"end_test", &HostEndTest}};
  for (const auto& [name, fn] : hooks) {
    // The closure takes this pointer as its upvalue and leaves the table at -2 for lua_setfield.
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, fn, 1);
    lua_setfield(L, -2, name);
  }
  if (lua_pcall(L, 1, 1, handler) != LUA_OK || !lua_istable(L, -1)) {
    engine::LogError("Failed to start the test module: {}", lua_tostring(L, -1) ? lua_tostring(L, -1) : "no table");
    return false;
  }
  // These references keep the module and its step function reachable for Step and Abort after the
  // stack is restored.
  m_Module = lua::LuaTable(L, -1);
  const int module = lua_gettop(L);
  lua_getfield(L, module, "set_budget");
  lua_pushinteger(L, m_FrameBudget);
  lua_call(L, 1, 0);
  lua_getfield(L, module, "step");
  m_Step = lua::LuaFunction(L, -1);
  lua_pop(L, 1);

  framework::ResourceComponent* resources = GameEntry::Resource();
  // A file that can't be read, raises or is refused becomes one error result and the loop goes on;
  // only trouble with the module itself makes Load return false.
  for (const std::string& asset : m_Assets) {
    std::string source;
    try {
      if (!resources) throw std::runtime_error("there is no resource manager");
      source = resources->ReadAllBytes(asset);
    } catch (const std::exception& e) {
      Report({asset, "(the test file)", "error", std::string("the file can not be read: ") + e.what(), asset, 0});
      continue;
    }
    lua_getfield(L, module, "load");
    lua_pushlstring(L, asset.data(), asset.size());
    lua_pushlstring(L, source.data(), source.size());
    if (lua_pcall(L, 2, 2, handler) != LUA_OK) {
      const std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(error object is not a string)";
      Report({asset, "(the test file)", "error", message, LocationOf(message), 0});
      lua_settop(L, module);
      continue;
    }
    // The module's load returns a success flag at -2 and a message at -1.
    if (!lua_toboolean(L, -2)) {
      const std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "the file did not load";
      std::string where = LocationOf(message);
      Report({asset, "(the test file)", "error", "the file did not load: " + message, where.empty() ? asset : where, 0});
    }
    // Drops both results but keeps the module and the handler for the next file.
    lua_settop(L, module);
  }
  return true;
}

bool LuaTestRunner::Step() {
  if (m_Done) return true;
  LuaComponent* host = GameEntry::LuaMgr();
  lua::LuaEnv* env = host ? host->GetLuaEnv() : nullptr;
  if (!env || env->IsDisposed()) {
    Abort("the Lua environment is gone");
    return true;
  }
  if (!m_Loaded) {
    // Set before the attempt, so a failed load is not tried again.
    m_Loaded = true;
    if (!Load(env->State())) {
      m_Done = true;
      Report({"", "(the test module)", "error", "the built-in test module did not start (see the log)", "", 0});
      return true;
    }
  }
  lua::CallbackRole role("test runner");
  // An empty optional means the call failed, while false means that tests remain for later frames.
  std::optional<bool> finished = m_Step.CallFor<bool>();
  if (!finished) {
    Abort("the test runner itself failed (see the log)");
    return true;
  }
  m_Done = *finished;
  return m_Done;
}

void LuaTestRunner::Abort(const std::string& reason) {
  if (m_Done) return;
  // Set before Lua is called, so an Abort made from the result sink returns at once.
  m_Done = true;
  if (!m_Module) return;
  try {
    lua::LuaFunction abort = m_Module.GetFunction("abort");
    lua::CallbackRole role("test runner");
    if (abort) abort.Call(reason);
  } catch (const lua::LuaError& e) {
    engine::LogError("Failed to end the tests: {}", e.what());
  }
}

}  // namespace Brackenly
