// The environment: loaders, built-in modules, text-only chunks, print,
// environment tables and the generated API list.
#include <gmock/gmock.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "lua/binding/callback_errors.h"
#include "tests/lua/binding/test_classes.h"

namespace bindingtest {
namespace {

using ::testing::HasSubstr;

using EnvTest = BindingTest;

// Follows the convention for module openers: leave one value on the stack and return 1. While 42
// is on top the table is at index -2, and lua_setfield pops the number, so the table is what
// require receives.
int OpenAnswer(lua_State* L) {
  lua_newtable(L);
  lua_pushinteger(L, 42);
  lua_setfield(L, -2, "value");
  return 1;
}

TEST_F(EnvTest, LoaderServesModulesAndMissingOnesFallThrough) {
  std::map<std::string, std::string> files = {
      {"Base/LuaLaunch", "loaded = (loaded or 0) + 1\nfunction InitLuaFramework() started = true end"},
      {"Empty", ""},
  };
  // The loader returns a view into this buffer, which the next load overwrites, so the environment
  // has to finish with the text before it asks for another module.
  std::string buffer;  // one shared buffer, as the host's loader uses
  env.AddLoader([&](const std::string& name) -> std::optional<std::string_view> {
    auto it = files.find(name);
    // An empty file is treated like an absent one, so requiring it fails with "not found" and does
    // not run an empty chunk.
    if (it == files.end() || it->second.empty()) return std::nullopt;
    buffer = it->second;
    return std::string_view(buffer);
  });
  env.AddBuiltin("answer", &OpenAnswer);
  // The second require is served from Lua's module cache, so the chunk runs once and loaded stays
  // 1. The built-in module resolves although the loader knows nothing of it, which shows that an
  // empty result passes the search on.
  Run(R"(
    require "Base/LuaLaunch"
    require "Base/LuaLaunch"
    assert(loaded == 1)
    assert(require("answer").value == 42)
    local ok, err = pcall(require, "Nope")
    assert(not ok and err:find("module 'Nope' not found", 1, true) and err:find("no host module 'Nope'", 1, true), err)
    ok, err = pcall(require, "Empty")
    assert(not ok and err:find("not found", 1, true), err)
  )");
}

// With an asset namer, chunks carry the asset's name (tracebacks show it)
// and a missing module says which asset was looked for.
TEST_F(EnvTest, AssetNamerNamesChunksAndMissingModules) {
  // Fail raises its error on the second line of this text, which is where the expected ":2:" comes
  // from.
  const std::string source = "local M = {}\nfunction M.Fail() error('broke') end\nreturn M\n";
  // The second function turns a module name into an asset name. It is also called for names the
  // loader could not serve, as the misspelt module below shows.
  env.AddLoader(
      [&](const std::string& name) -> std::optional<std::string_view> {
        if (name != "Base/Greeting") return std::nullopt;
        return std::string_view(source);
      },
      [](const std::string& name) { return "Assets/GameMain/Lua/" + name + ".lua.bytes"; });
  Run(R"lua(
    local ok, err = pcall(require("Base/Greeting").Fail)
    assert(not ok and err:find("Assets/GameMain/Lua/Base/Greeting.lua.bytes:2: broke", 1, true), err)
    ok, err = pcall(require, "Base/Greting")
    assert(not ok and err:find("no host module 'Base/Greting' (no asset 'Assets/GameMain/Lua/Base/Greting.lua.bytes')",
                               1, true), err)
  )lua");
}

// A callback that fails the same way every time: named by its role, logged
// in full once, then counted; a different failure is logged in full again.
TEST_F(EnvTest, RepeatedCallbackErrorsAreCounted) {
  std::vector<std::string> lines;
  // The lambda refers to the local vector, so it must be removed before the test returns.
  engine::SetLogCapture([&](engine::LogLevel level, const std::string& line) {
    if (level == engine::LogLevel::Error) lines.push_back(line);
  });
  Run("function beat(n) if n > 0 then error('beat broke') end error('other') end");
  lua::LuaFunction beat = env.Global().GetFunction("beat");
  {
    // The role applies to callbacks run while this object lives, which is why the calls sit in
    // their own block.
    lua::CallbackRole role("frame beat of the looper");
    // The first failure is logged in full and the tenth gives an interim count. The other fifteen
    // stay silent until the flush reports 25.
    for (int i = 0; i < 25; ++i) EXPECT_FALSE(beat.Call(1));
    // The role is the same but the message differs, so it is counted separately and logged in
    // full.
    EXPECT_FALSE(beat.Call(0));
  }
  EXPECT_FALSE(beat.Call(1));  // outside the scope: another role
  // Writes the totals still owed. The two failures that happened once have nothing to add, so a
  // single line follows.
  lua::FlushCallbackErrors();
  engine::SetLogCapture({});
  std::vector<std::string> firstLines;
  // Keeps the text before the first line break, since the traceback follows it. A line without a
  // break is kept whole, because substr accepts npos as a length.
  for (const std::string& line : lines) firstLines.push_back(line.substr(0, line.find('\n')));
  // ElementsAre checks the number and order of lines as well as their text, so an extra log line
  // fails the test.
  EXPECT_THAT(firstLines, ::testing::ElementsAre(
                              HasSubstr("Lua error in frame beat of the looper: test:1: beat broke"),
                              HasSubstr("Lua error in frame beat of the looper repeated 10 times so far: test:1: beat broke"),
                              HasSubstr("Lua error in frame beat of the looper: test:1: other"),
                              HasSubstr("Lua error in callback: test:1: beat broke"),
                              HasSubstr("Lua error in frame beat of the looper repeated 25 times in all: test:1: beat broke")));
  EXPECT_THAT(lines[0], HasSubstr("stack traceback"));
}

TEST_F(EnvTest, LoaderExceptionsReachTheScriptExactly) {
  env.AddLoader([](const std::string& name) -> std::optional<std::string_view> {
    // A C++ exception must not unwind through Lua's own frames, so it has to become a Lua error at
    // the boundary. The script compares with ==, so neither a position nor a prefix may be added,
    // and the double space must survive.
    throw framework::FrameworkException("Load binary  '" + name + "' from file system with internal error.");
  });
  Run(R"(
    local ok, err = pcall(require, "Short")
    assert(not ok and err == "Load binary  'Short' from file system with internal error.", err)
  )");
}

TEST_F(EnvTest, ChunksAreTextOnly) {
  Run("bytecode = string.dump(function() return 1 end)");
  // Bytecode can contain zero bytes; std::string and string_view carry the length, so it arrives
  // uncut.
  const std::string bytecode = *env.Global().Get<std::string>("bytecode");
  try {
    env.DoString(bytecode, "compiled");
    ADD_FAILURE() << "bytecode ran";
  } catch (const lua::LuaError& e) {
    EXPECT_THAT(e.what(), HasSubstr("precompiled bytecode is refused"));
  }
  // The same bytes are now tried through load and require, after DoString above. Calling load
  // returns nil and a message, while require raises, hence the pcall. Plain text must still load.
  env.AddLoader([&](const std::string&) -> std::optional<std::string_view> { return std::string_view(bytecode); });
  Run(R"(
    local f, err = load(bytecode)
    assert(f == nil and err:find("binary chunk", 1, true), err)
    f, err = load(bytecode, "x", "b")
    assert(f == nil, "mode b must not reopen bytecode")
    local ok, msg = pcall(require, "Compiled")
    assert(not ok and msg:find("precompiled bytecode is refused", 1, true), msg)
    assert(load("return 5")() == 5)
    assert(package.loadlib == nil)
  )");
}

TEST_F(EnvTest, SyntaxAndRuntimeErrorsCarryChunkNameAndTraceback) {
  try {
    // A plain chunk name is shown as [string "chunk"], while one that starts with "=" is shown as
    // it stands.
    env.DoString("local x = ", "chunk");
    ADD_FAILURE();
  } catch (const lua::LuaError& e) {
    EXPECT_THAT(e.what(), HasSubstr("[string \"chunk\"]:1:"));
  }
  try {
    // The error is raised inside a nested function, and the traceback must be taken before the
    // stack unwinds or that call would be lost.
    env.DoString("local function f() error('deep') end f()", "chunk");
    ADD_FAILURE();
  } catch (const lua::LuaError& e) {
    EXPECT_THAT(e.what(), HasSubstr("deep"));
    EXPECT_THAT(e.what(), HasSubstr("stack traceback:"));
  }
}

TEST_F(EnvTest, EnvironmentTableFallsBackToGlobals) {
  lua::LuaTable envTable = env.NewTable();
  lua::LuaTable meta = env.NewTable();
  // Reads of missing names go on to the globals. There is no __newindex, so assignments stay in
  // the environment table.
  meta.Set("__index", env.Global());
  envTable.SetMetatable(meta);
  // Finding print needs the fallback, so shared becomes true, while localValue and Hello are
  // stored in envTable and never reach the globals.
  env.DoString("localValue = 5; shared = print ~= nil; function Hello() return 'hi' end", "chunk", &envTable);
  EXPECT_EQ(envTable.Get<int>("localValue"), 5);
  EXPECT_EQ(envTable.Get<bool>("shared"), true);
  EXPECT_EQ(env.Global().Get<int>("localValue"), std::nullopt);
  EXPECT_EQ(envTable.GetFunction("Hello").CallFor<std::string>(), "hi");
  EXPECT_FALSE(envTable.GetFunction("Missing").IsValid());
}

TEST_F(EnvTest, PrintGoesToStandardOutput) {
  testing::internal::CaptureStdout();
  env.DoString("print('hello', 1, nil)", "=t");
  // Pushes out text still held in the C buffer before the captured output is read.
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "hello\t1\tnil\n");
}

TEST_F(EnvTest, MaintenanceCollectsGarbage) {
  // Nothing but the weak table refers to the key, so its entry disappears as soon as a collection
  // runs.
  Run("watch = setmetatable({}, {__mode = 'k'}); watch[{}] = true");
  env.Tick();
  Run("assert(next(watch) == nil)");
}

TEST_F(EnvTest, ApiListNamesEveryClassAndMember) {
  std::ostringstream out;
  lua::WriteApiMarkdown(env.GetBindings(), out);
  const std::string doc = out.str();
  // These classes have no descriptions, so parameters appear as arg1, arg2 and so on. TryGet shows
  // that one call can return several values, listed in order.
  for (const char* expected :
       {"## Brackenly.Widget", "| `obj:SetLabel(arg1, arg2)` | `arg1`: string, `arg2`: string |",
        "## Brackenly.UI.Button", "Base class: [Brackenly.Widget](#brackenlywidget)",
        "| `obj.Text` | string | read/write |", "| `obj:TryGet(arg1)` | `arg1`: integer | boolean, string, integer |",
        "| `Widget.Instances` | integer | read/write, static |",
        "| `Vector2.New(arg1, arg2)` | `arg1`: number, `arg2`: number | [Vector2](#enginevector2) |",
        "## Brackenly.Mode", "| `Auto` | 7 |"}) {
    EXPECT_THAT(doc, HasSubstr(expected));
  }
}

TEST_F(EnvTest, RegisteringAClassTwiceIsRefused) {
  // The fixture's environment already holds this class, so the constructor of the builder itself
  // throws.
  EXPECT_THROW(lua::ClassBuilder<Widget>(env.State(), "Brackenly.Widget"), std::logic_error);
}

}  // namespace
}  // namespace bindingtest
