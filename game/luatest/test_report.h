// How a test run is told: one line per test and a summary for people, JUnit
// XML for CI.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "game/luatest/lua_test_runner.h"

namespace Brackenly {

// "PASS  name (3 frames)", or "FAIL  name (file:line)" followed by the
// message, indented; no trailing newline.
std::string TestResultLine(const LuaTestResult& result);

// "Tests: 3 passed, 1 failed, 0 errors, 0 timed out (4 tests in 2 files)."
std::string TestSummaryLine(const std::vector<LuaTestResult>& results, std::size_t files);

// The results as a JUnit XML document: one test suite per file, failures as
// <failure>, errors and timeouts as <error>.
std::string JUnitXml(const std::vector<LuaTestResult>& results, double frameSeconds);

// Writes `text` to `path` through a temporary file and a rename. Throws
// std::runtime_error naming the path.
void WriteReportFile(const std::filesystem::path& path, const std::string& text);

}  // namespace Brackenly
