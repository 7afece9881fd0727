// A Lua environment with both native modules, for the module tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "lua/binding/lua_env.h"

namespace moduletest {

// Bytes of the FileDescriptorSet that protoc built for the tests.
const std::string& TestSchema();

class ModuleTest : public ::testing::Test {
 protected:
  ModuleTest();

  // Runs a chunk; a Lua error fails the test with its message.
  void Run(const std::string& code);
  // Runs a chunk that must raise; returns the message without traceback.
  std::string RunError(const std::string& code);
  // Global string value, for checks on the C++ side.
  std::string GlobalString(const char* name);

  lua::LuaEnv env;
};

}  // namespace moduletest
