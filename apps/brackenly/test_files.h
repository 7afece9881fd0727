// Finds the Lua test files of `brackenly test`: assets of the asset root.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace runner {

// The asset folder searched when no path is given.
inline constexpr const char* kDefaultTestFolder = "Assets/GameMain/Lua/Tests/";
// The name a test file ends with.
inline constexpr const char* kTestFileSuffix = "_test.lua.bytes";

// Asset names of the test files, sorted and each once. Each path is a file
// or folder on disk inside the asset root (or a folder it links), or an
// asset name of either; a file is taken as it is, a folder gives every
// "*_test.lua.bytes" below it. No paths: every test file below
// kDefaultTestFolder. Throws std::runtime_error naming a path that is
// outside the asset root or names nothing there.
std::vector<std::string> FindTestAssets(const std::filesystem::path& assetRoot, const std::vector<std::string>& paths);

}  // namespace runner
