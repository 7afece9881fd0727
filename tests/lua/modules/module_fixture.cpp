/*
 * Builds the Lua environment the module tests share: the native modules are added first, the
 * schema bytes become the global "schema", and a chunk then requires the modules into the globals
 * json and pb. Chunks of one test run in the same environment, so globals and pb options set by
 * one are still there for the next.
 */
#include "tests/lua/modules/module_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "lua/modules/protobuf/pb_module.h"
#include "lua/modules/rapidjson/rapidjson_module.h"

namespace moduletest {

const std::string& TestSchema() {
  // Read once, on the first call; an unset variable or unreadable file leaves the string empty,
  // which the constructor reports.
  static const std::string bytes = [] {
    const char* path = std::getenv("BRK_TEST_SCHEMA");
    std::ifstream in(path ? path : "", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }();
  return bytes;
}

ModuleTest::ModuleTest() {
  env.AddBuiltin("rapidjson", &luaopen_rapidjson);
  lua::pb::AddProtobufModules(env);
  EXPECT_FALSE(TestSchema().empty()) << "BRK_TEST_SCHEMA not readable";
  env.Global().Set("schema", TestSchema());
  Run("json = require 'rapidjson'; pb = require 'luaprotobuf'");
}

void ModuleTest::Run(const std::string& code) {
  try {
    env.DoString(code, "=test");
  } catch (const lua::LuaError& e) {
    ADD_FAILURE() << e.what();
  }
}

std::string ModuleTest::RunError(const std::string& code) {
  try {
    env.DoString(code, "=test");
  } catch (const lua::LuaError& e) {
    std::string msg = e.what();
    // Without a traceback, find returns npos and substr keeps the whole message.
    return msg.substr(0, msg.find("\nstack traceback:"));
  }
  ADD_FAILURE() << "no error from: " << code;
  return {};
}

std::string ModuleTest::GlobalString(const char* name) { return env.Global().Get<std::string>(name).value_or(""); }

}  // namespace moduletest
