// The host's whole Lua API: every registration described, and the editor
// annotations in the build output matching the registrations.
#include <gmock/gmock.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "game/luahost/host_lua_registry.h"
#include "lua/binding/binding.h"

namespace Brackenly::test {
namespace {

using ::testing::HasSubstr;

// Registers the host's classes in a bare Lua environment and holds what is generated from them
// against it: each registration must be described, the annotation texts must name it and parse as
// Lua, and the copies in the build folder must equal those texts. The annotation tests share a
// fixture that keeps the texts in a map by file name, and the part of a qualified name before its
// first dot picks the file. A file that cannot be opened reads as an empty string, so a missing
// copy shows up as a difference.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(HostLuaApiTest, EveryRegistrationIsDescribed) {
  lua::LuaEnv env;
  RegisterHostLuaClasses(env.State());
  const std::vector<std::string> problems = lua::FindUndescribed(env.GetBindings());
  std::string message;
  // Gathered into one message, so a single run names every registration that still needs work.
  for (const std::string& p : problems) message += "\n- " + p;
  EXPECT_TRUE(problems.empty())
      << problems.size()
      << " Lua registration(s) lack a description or fitting parameter names. Each bound class, member and "
         "enumeration says in one sentence what it does, at its registration:"
      << message
      << "\nThen regenerate docs/lua-api.md: BRK_UPDATE_LUA_API=1 ctest --test-dir <build folder> -R "
         "game_luahost_test";
}

class AnnotationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // HostLuaAnnotationFiles takes no environment, so env serves only as the list the texts are
    // checked against.
    RegisterHostLuaClasses(env.State());
    for (auto& [name, text] : HostLuaAnnotationFiles()) files[name] = std::move(text);
  }
  // "Engine.Vector3" leads to "Engine.lua"; a name without a dot is used whole. An unknown file
  // name adds an empty text to the map instead of throwing, and the search in that text then
  // fails.
  const std::string& FileOf(const std::string& qualified) {
    return files[qualified.substr(0, qualified.find('.')) + ".lua"];
  }

  lua::LuaEnv env;
  std::map<std::string, std::string> files;
};

TEST_F(AnnotationsTest, EveryRegisteredNameIsAnnotated) {
  // Checked before the first FileOf call, since a lookup of an unknown name would make the map
  // grow.
  ASSERT_EQ(files.size(), 2u);
  for (const auto& cls : env.GetBindings().Classes()) {
    const std::string& text = FileOf(cls->qualified);
    EXPECT_THAT(text, HasSubstr("---@class " + cls->qualified)) << cls->qualified;
    for (const lua::MemberDoc& m : cls->members) {
      std::string expected;
      // Methods are written with a colon and functions with a dot; every other kind becomes a
      // field. The closing "(" or space keeps a name from matching the start of a longer one, as
      // Size would match SizeDelta.
      if (m.kind == "method")
        expected = "function " + cls->qualified + ":" + m.name + "(";
      else if (m.kind == "function")
        expected = "function " + cls->qualified + "." + m.name + "(";
      else
        expected = "---@field " + m.name + " ";
      EXPECT_THAT(text, HasSubstr(expected)) << cls->qualified << " " << m.kind << " " << m.name;
    }
  }
  for (const lua::EnumInfo& e : env.GetBindings().Enums()) {
    const std::string& text = FileOf(e.qualified);
    EXPECT_THAT(text, HasSubstr("---@enum " + e.qualified + "\n" + e.qualified + " = {")) << e.qualified;
    for (const auto& [name, value] : e.values) {
      // The space in front and the comma behind make the match exact: a value of 1 does not pass
      // for 10, nor a name for the tail of a longer one.
      EXPECT_THAT(text, HasSubstr(" " + name + " = " + std::to_string(value) + ",")) << e.qualified << "." << name;
    }
  }
}

TEST_F(AnnotationsTest, EveryFileParsesAsLua) {
  // The process id keeps test runs that overlap out of each other's folder.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("brk_lua_annotations_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const auto& [name, text] : files) {
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before luac reads it.
    std::ofstream(dir / name, std::ios::binary) << text;
    const std::string command = "luac5.4 -p '" + (dir / name).string() + "'";
    // A missing luac5.4 also gives a non-zero result, so the test fails rather than being skipped.
    // The check is not fatal, so the loop goes on and the folder is removed below.
    EXPECT_EQ(std::system(command.c_str()), 0) << name << " does not parse (needs luac5.4, Debian package lua5.4)";
  }
  std::filesystem::remove_all(dir);
}

// The build writes them with brk-lua-api; a stale copy would mislead editors.
TEST_F(AnnotationsTest, BuildOutputMatchesTheRegistrations) {
  const char* binary = std::getenv("BRK_BINARY_DIR");
  ASSERT_NE(binary, nullptr) << "run through ctest (BRK_BINARY_DIR names the build folder)";
  const std::filesystem::path dir = std::filesystem::path(binary) / "lua-annotations";
  for (const auto& [name, text] : files) {
    EXPECT_EQ(ReadAll(dir / name), text) << (dir / name).string()
                                         << " is missing or out of date; building brk-lua-api writes it.";
  }
}

}  // namespace
}  // namespace Brackenly::test
