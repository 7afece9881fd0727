// Hot reload in editor resource mode: applies changed assets of the asset
// root to the running game, and says in the log what it can not apply.
#pragma once

#include <string>
#include <vector>

namespace Brackenly {

class HotReload {
 public:
  // Applies the assets changed since the last call, at the start of a frame:
  // required Lua modules run again (LuaComponent::ReloadModule), data tables
  // and dictionaries read from a changed asset are read again through their
  // managers (with their usual success events); the boot scene, templates of
  // open forms and other assets in use are named in the log as not reloaded.
  // A table or dictionary whose manager is still reading waits for a later
  // call.
  void Apply(const std::vector<std::string>& changedAssets);

  // Changes waiting for a busy manager.
  std::size_t WaitingCount() const { return m_Waiting.size(); }

 private:
  // False when the change must wait for a later frame.
  bool ApplyOne(const std::string& assetName);

  std::vector<std::string> m_Waiting;
};

// The module name of a Lua script asset ("Base/Greeting" for
// "Assets/GameMain/Lua/Base/Greeting.lua.bytes"), or empty for other assets.
std::string LuaModuleOfAsset(const std::string& assetName);

}  // namespace Brackenly
