// The scripts' sandbox from Lua: what is gone, which files scripts reach,
// the clean exit, the guarded debug library, and that ordinary uses work.
#include "game/luahost/lua_sandbox.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/luahost/host_lua_registry.h"
#include "lua/binding/binding.h"
#include "lua/modules/protobuf/pb_module.h"
#include "lua/modules/rapidjson/rapidjson_module.h"
#include "framework/core/app_environment.h"
#include "game/entry/game_entry.h"
#include "tests/framework/support/test_support.h"
#include "tests/game/luahost/luahost_fixture.h"

namespace Brackenly {
namespace {

namespace fs = std::filesystem;
using framework::test::ReadFile;
using framework::test::TempDir;
using framework::test::WriteFile;

// Runs the sandbox against three real temporary folders: the persistent folder, the asset root,
// and one outside both that scripts must not reach. Scripts get the paths as the globals
// PERSISTENT, ASSETS and OUTSIDE.
class LuaSandboxTest : public ::testing::Test {
 protected:
  LuaSandboxTest() {
    // The link made below needs its parent folder to exist already.
    fs::create_directories(m_Persistent.Path());
    // The three bytes before the JSON are a UTF-8 byte order mark, which the module test expects
    // json.load to skip.
    WriteFile(m_Assets.Path() / "Assets/Data/config.json", "\xEF\xBB\xBF{\"speed\": 2}");
    WriteFile(m_Outside.Path() / "secret.txt", "secret");
    // The link's own path lies inside the persistent folder but its target does not, so a check of
    // the path text alone would let it through.
    fs::create_symlink(m_Outside.Path() / "secret.txt", m_Persistent.Path() / "link.txt");
    RegisterHostLuaClasses(m_Env.State());
    m_Env.AddBuiltin("rapidjson", &luaopen_rapidjson);
    lua::pb::AddProtobufModules(m_Env);
    // The exit callback only records the status, so a script calling os.exit does not end the test
    // process.
    InstallLuaSandbox(m_Env.State(), {m_Persistent.Path(), m_Assets.Path()},
                      [this](int status) { m_Exits.push_back(status); });
    m_Env.Global().Set("PERSISTENT", m_Persistent.Path().string());
    m_Env.Global().Set("ASSETS", m_Assets.Path().string());
    m_Env.Global().Set("OUTSIDE", m_Outside.Path().string());
  }

  // A failed Lua assert ends the script and becomes a test failure carrying its message. Nothing
  // is thrown further, so the C++ checks after the call still run.
  void Run(const std::string& code) {
    try {
      m_Env.DoString(code, "=sandbox");
    } catch (const lua::LuaError& e) {
      ADD_FAILURE() << e.what();
    }
  }

  TempDir m_Persistent;
  TempDir m_Assets;
  TempDir m_Outside;
  std::vector<int> m_Exits;
  // Declared last and so destroyed first: the state closes while the exit list and folders its
  // callback and scripts use still exist.
  lua::LuaEnv m_Env;
};

TEST_F(LuaSandboxTest, NoWayToRunProgramsOrNativeCode) {
  // Missing functions read as nil in Lua. At least one package searcher has to remain for require
  // to keep working.
  Run(R"lua(
    assert(os.execute == nil and io.popen == nil and package.loadlib == nil)
    assert(#package.searchers >= 1)
  )lua");
}

// Each row: a path, whether it is opened for writing, and the refusal
// expected (nil: it opens).
TEST_F(LuaSandboxTest, FilesOpenOnlyInsideThePersistentFolderAndForReadingTheAssetRoot) {
  // The rows run in order, and the first creates the save.txt that later ones read, so it has to
  // stay first. Relative names resolve in the persistent folder. Refusals come back as nil and a
  // message, while a bad mode raises an error, hence the pcall at the end. The file holds "hello"
  // and 42 on two lines, read back as a line and then a number.
  Run(R"lua(
    local cases = {
      { "save.txt", "w", nil },
      { "Saves/slot1.txt", "w", "No such file" },                -- folders are not made
      { PERSISTENT .. "/save.txt", "r", nil },
      { ASSETS .. "/Assets/Data/config.json", "r", nil },
      { ASSETS .. "/Assets/Data/config.json", "a", "outside the persistent data folder" },
      { "../escape.txt", "w", "'..' segment" },
      { "./save.txt", "r", "'.' segment" },
      { "a\\b.txt", "w", "backslash" },
      { OUTSIDE .. "/secret.txt", "r", "outside the persistent data folder and the asset root" },
      { PERSISTENT .. "/../x.txt", "w", "outside the persistent data folder" },
      { "link.txt", "r", "outside" },                              -- a link leading out
      { "/etc/passwd", "r", "outside" },
    }
    for _, c in ipairs(cases) do
      local f, err = io.open(c[1], c[2])
      if c[3] == nil then
        assert(f, c[1] .. ": " .. tostring(err))
        if c[2] == "w" then f:write("hello\n", 42, "\n") end
        f:close()
      else
        assert(f == nil, c[1] .. " opened")
        assert(err:find(c[3], 1, true), c[1] .. ": " .. err)
      end
    end
    local f = assert(io.open("save.txt"))
    assert(f:read("l") == "hello" and f:read("n") == 42)
    f:close()
    assert(not pcall(io.open, "save.txt", "rw"))  -- invalid mode: an argument error
  )lua");
  EXPECT_EQ(ReadFile(m_Outside.Path() / "secret.txt"), "secret");
}

TEST_F(LuaSandboxTest, LinesInputOutputRemoveAndRenameAreConfinedToo) {
  // The default output is closed and pointed back at stdout before the log is read, so the text is
  // on disk and later writes have a valid target. io.lines and io.output raise their refusals and
  // need pcall; os.rename and os.remove return nil and a message.
  Run(R"lua(
    io.output("log.txt"); io.write("a\nb\n"); io.close(); io.output(io.stdout)
    local seen = {}
    for line in io.lines("log.txt") do seen[#seen + 1] = line end
    assert(table.concat(seen, ",") == "a,b")
    io.input("log.txt"); assert(io.read("l") == "a"); io.input():close()
    local ok, err = pcall(io.lines, OUTSIDE .. "/secret.txt")
    assert(not ok and err:find("io.lines: access to", 1, true), err)
    ok, err = pcall(io.output, "../out.txt")
    assert(not ok and err:find("'..' segment", 1, true), err)
    assert(os.rename("log.txt", "kept.txt"))
    local r, why = os.rename("kept.txt", OUTSIDE .. "/stolen.txt")
    assert(r == nil and why:find("outside the persistent data folder", 1, true), why)
    r, why = os.remove(OUTSIDE .. "/secret.txt")
    assert(r == nil and why:find("os.remove: access to", 1, true), why)
    assert(os.remove("kept.txt"))
  )lua");
  // Looks at the disk itself, so a refusal that was reported but still carried out would be
  // caught.
  EXPECT_TRUE(fs::exists(m_Outside.Path() / "secret.txt"));
  EXPECT_FALSE(fs::exists(m_Outside.Path() / "stolen.txt"));
}

TEST_F(LuaSandboxTest, ChunksLoadFromConfinedFilesAsTextOnly) {
  // Called without arguments, "..." is nil and the chunk returns 7.
  WriteFile(m_Persistent.Path() / "mod.lua", "return ... or 7");
  // Starts with the signature of a precompiled Lua chunk, which is enough for it to be recognised
  // as binary whatever follows.
  WriteFile(m_Persistent.Path() / "compiled.lua", std::string("\x1bLua\x54", 5) + "garbage");
  WriteFile(m_Outside.Path() / "evil.lua", "return 'evil'");
  // The mode "bt" and a custom environment are still accepted for a text file, while the binary
  // one is refused even with no mode given. loadfile returns nil and a message; dofile raises.
  Run(R"lua(
    assert(loadfile("mod.lua")() == 7)
    assert(dofile(PERSISTENT .. "/mod.lua") == 7)
    local env = {}
    assert(loadfile("mod.lua", "bt", env))
    local f, err = loadfile("compiled.lua")
    assert(f == nil and err:find("binary", 1, true), err)
    f, err = loadfile(OUTSIDE .. "/evil.lua")
    assert(f == nil and err:find("loadfile: access to", 1, true), err)
    assert(not pcall(dofile, OUTSIDE .. "/evil.lua"))
  )lua");
}

TEST_F(LuaSandboxTest, TheModulesFileFunctionsAreConfined) {
  // Each function keeps its own way of failing: json.load raises, json.dump returns false and a
  // message, and the pb functions return nil and a message. The asset root can be read but not
  // written. A missing file inside the persistent folder gets past the access check and fails with
  // its own name in the message. pb.unsafe cannot be required at all.
  Run(R"lua(
    local json = require("rapidjson")
    assert(json.load(ASSETS .. "/Assets/Data/config.json").speed == 2)  -- byte order mark skipped
    assert(json.dump({ level = 3 }, "state.json"))
    assert(json.load("state.json").level == 3)
    local ok, err = json.dump({}, ASSETS .. "/Assets/Data/config.json")
    assert(ok == false and err:find("rapidjson.dump: access to", 1, true), err)
    ok, err = pcall(json.load, OUTSIDE .. "/secret.txt")
    assert(not ok and err:find("rapidjson.load: access to", 1, true), err)
    local pb = require("luaprotobuf")
    local r, why = pb.loadfile(OUTSIDE .. "/secret.txt")
    assert(r == nil and why:find("pb.loadfile: access to", 1, true), why)
    r, why = pb.loadfile("missing.pb")
    assert(r == nil and why:find("missing.pb", 1, true), why)
    local pio = require("pb.io")
    assert(pio.dump("blob.bin", "ab", "cd"))
    assert(pio.read("blob.bin") == "abcd")
    r, why = pio.read(OUTSIDE .. "/secret.txt")
    assert(r == nil and why:find("pb.io.read: access to", 1, true), why)
    r, why = pio.dump(ASSETS .. "/x.bin", "x")
    assert(r == nil and why:find("pb.io.dump: access to", 1, true), why)
    ok, err = pcall(require, "pb.unsafe")
    assert(not ok and err:find("pb.unsafe", 1, true), err)
  )lua");
  // The refused dump must not have truncated or rewritten the asset, so the bytes are compared
  // with the byte order mark included.
  EXPECT_EQ(ReadFile(m_Assets.Path() / "Assets/Data/config.json"), "\xEF\xBB\xBF{\"speed\": 2}");
}

TEST_F(LuaSandboxTest, ExitAsksTheHostAndTheScriptGoesOn) {
  Run(R"lua(
    os.exit(3)
    os.exit(false)
    os.exit()
    after = true
  )lua");
  // A number is passed on as it is, false becomes 1 and no argument becomes 0, in the order of the
  // calls.
  EXPECT_EQ(m_Exits, (std::vector<int>{3, 1, 0}));
  // os.exit returns to the script here, unlike in plain Lua, so the statement after the three
  // calls was reached.
  EXPECT_EQ(m_Env.Global().Get<bool>("after"), true);
}

TEST_F(LuaSandboxTest, TheDebugLibraryCannotTakeHostObjectsOrFunctionsApart) {
  // Host objects and functions are refused, while Lua values and functions keep the full library.
  // In the sort callback, level 1 is the callback and level 2 is table.sort, a host function, so
  // getlocal gives nothing. Calling setlocal directly through pcall puts pcall at level 1 and
  // moves table.sort to level 3.
  Run(R"lua(
    local v = Engine.Vector3(1, 2, 3)
    local ok, err = pcall(debug.setmetatable, v, nil)
    assert(not ok and err:find("metatable of a host object", 1, true), err)
    assert(v.x == 1)                                   -- still whole
    assert(not pcall(debug.setuservalue, v, {}, 1))
    ok, err = pcall(debug.getupvalue, io.open, 1)
    assert(not ok and err:find("upvalues of a host function", 1, true), err)
    assert(not pcall(debug.setupvalue, require("rapidjson").load, 1, print))
    -- Lua values keep the whole library
    assert(debug.setmetatable(5, nil) == 5)
    local up = 1
    local function f() return up end
    assert(debug.getupvalue(f, 1) == "up")
    debug.setupvalue(f, 1, 2); assert(f() == 2)
    local x = 10
    local name, value = debug.getlocal(1, 1)
    assert(name and value ~= nil)
    assert(debug.getlocal(f, 1) == nil)
    -- a host function's frame shows nothing and cannot be changed
    local seen
    table.sort({ 2, 1 }, function(a, b)
      seen = { debug.getlocal(2, 1) }
      assert(not pcall(debug.setlocal, 3, 1, "x"))  -- pcall is level 1 there
      return a < b
    end)
    assert(seen[1] == nil)
  )lua");
}

TEST_F(LuaSandboxTest, OrdinaryUsesStillWork) {
  Run(R"lua(
    assert(math.type(os.time()) == "integer")
    assert(type(os.date("%Y-%m-%d")) == "string")
    assert(type(os.clock()) == "number")
    assert(type(os.getenv("PATH")) == "string" or os.getenv("PATH") == nil)
    local f = assert(io.open("notes.txt", "w")); f:write("kept"); f:close()
    f = assert(io.open("notes.txt", "a+")); f:write("!"); f:close()
    f = io.open("notes.txt"); local text = f:read("a"); f:close()
    assert(text == "kept!", text)
    assert(load("return 1 + 1")() == 2)
  )lua");
  // "kept" from the first write plus "!" from the append, read from disk to show that the relative
  // name landed in the persistent folder.
  EXPECT_EQ(ReadFile(m_Persistent.Path() / "notes.txt"), "kept!");
}

}  // namespace
}  // namespace Brackenly

namespace Brackenly::test {
namespace {

// The host's own sandbox: os.exit ends the run cleanly with the status.
TEST_F(LuaHostTest, OsExitRequestsAQuitWithTheScriptsStatus) {
  Boot();
  WriteScript("Base/LuaLaunch", "function InitLuaFramework() os.exit(4); started = true end");
  // The requested exit is shared by the whole process, so a value left by an earlier test could
  // satisfy the check below.
  framework::AppEnvironment::ClearRequestedExit();
  ASSERT_NE(StartHost(), nullptr);
  EXPECT_EQ(framework::AppEnvironment::RequestedExit(), 4);
  ASSERT_NE(GameEntry::Base(), nullptr);
  EXPECT_EQ(GameEntry::Base()->ShutdownRequest(), framework::ShutdownType::Quit);
  // The assignment after os.exit still ran: the call only files a request, and the script finishes
  // first.
  EXPECT_EQ(GameEntry::LuaMgr()->GetLuaEnv()->Global().Get<bool>("started"), true);
  // Both requests are withdrawn so that they do not carry over into tear-down or a later test.
  GameEntry::Base()->ClearShutdownRequest();
  framework::AppEnvironment::ClearRequestedExit();
}

}  // namespace
}  // namespace Brackenly::test
