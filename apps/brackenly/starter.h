// The starter asset root compiled into the program: written out as a new
// project, or as a throw-away root that runs one script file.
#pragma once

#include <filesystem>
#include <string>

namespace runner {

// The asset name of the launch module.
inline constexpr const char* kLaunchModuleAsset = "Assets/GameMain/Lua/Base/LuaLaunch.lua.bytes";

// Writes every starter file under `root` (created when missing). Throws
// std::runtime_error naming the file that could not be written.
void WriteStarterRoot(const std::filesystem::path& root);

// `brackenly new DIR`: the starter as a project in DIR, which must not exist
// or be empty. Returns an exit status; says what it wrote or why not.
int NewProject(const std::filesystem::path& dir);

// A starter root in a fresh temporary folder with `script`'s text as the
// launch module; removed again when this goes away.
class ScriptRoot {
 public:
  // Throws std::runtime_error naming the file when the script can not be read.
  explicit ScriptRoot(const std::filesystem::path& script);
  ~ScriptRoot();
  ScriptRoot(const ScriptRoot&) = delete;
  ScriptRoot& operator=(const ScriptRoot&) = delete;

  const std::filesystem::path& Path() const { return m_Root; }

 private:
  std::filesystem::path m_Root;
};

}  // namespace runner
