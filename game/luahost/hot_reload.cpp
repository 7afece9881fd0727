/*
 * Brings changed asset files into the running game. Apply merges the new names with those
 * postponed earlier and gives each to ApplyOne, which tries a Lua module, a data table and a
 * dictionary in turn and otherwise only logs what the change means. A false result means "try
 * again later" and keeps the name for the next Apply, so Apply has to be called again even when
 * nothing new has changed.
 */
#include "game/luahost/hot_reload.h"

#include <algorithm>
#include <string_view>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "framework/components/data_table_component.h"
#include "framework/components/localization_component.h"
#include "framework/components/resource_component.h"
#include "framework/components/ui_component.h"
#include "framework/ui/ui_form.h"
#include "game/entry/game_entry.h"
#include "game/luahost/lua_component.h"

namespace Brackenly {
namespace {

constexpr std::string_view kLuaPrefix = "Assets/GameMain/Lua/";
constexpr std::string_view kLuaSuffix = ".lua.bytes";
constexpr std::string_view kBootScene = "Boot.scene";

bool EndsWith(std::string_view text, std::string_view suffix) {
  // The size test has to come first: for a shorter text the subtraction would wrap around and
  // compare would throw std::out_of_range.
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Anything else: in use it can not change; otherwise its next load reads it.
void ReportUnreloadable(const std::string& assetName) {
  if (assetName == kBootScene) {
    engine::LogWarning("Hot reload: the boot scene '{}' changed; it can not be reloaded in a running game (restart "
                       "the run to use it).", assetName);
    return;
  }
  // Asked before the reference count so that the warning can name the open forms; a template
  // without open forms falls through to the general case.
  if (auto* ui = GameEntry::UI(); ui && EndsWith(assetName, ".template")) {
    std::vector<int> serials;
    for (framework::UIForm* form : ui->GetUIForms(assetName)) serials.push_back(form->SerialId());
    if (!serials.empty()) {
      engine::LogWarning("Hot reload: the template '{}' of open forms (serial ids {}) changed; the template of an open "
                         "form can not be reloaded: close the form and open it again once its pooled instances are "
                         "released, or restart the run.", assetName, fmt::join(serials, ", "));
      return;
    }
  }
  auto* resources = GameEntry::Resource();
  if (resources && resources->GetAssetReferenceCount(assetName) > 0) {
    engine::LogWarning("Hot reload: '{}' changed while it is loaded and in use; assets of this kind can not be "
                       "reloaded in a running game: the change counts once it is loaded again.", assetName);
    return;
  }
  engine::LogInfo("Hot reload: '{}' changed; it is not in use, so its next load reads the new version.", assetName);
}

}  // namespace

std::string LuaModuleOfAsset(const std::string& assetName) {
  // The prefix has 20 characters and the suffix 10, so a module name needs more than 30.
  // "Assets/GameMain/Lua/Base/LuaLaunch.lua.bytes" has 44 and gives the 14 characters
  // "Base/LuaLaunch"; an empty result means "not a module".
  if (assetName.size() <= kLuaPrefix.size() + kLuaSuffix.size() || assetName.compare(0, kLuaPrefix.size(), kLuaPrefix) != 0 ||
      !EndsWith(assetName, kLuaSuffix)) {
    return {};
  }
  return assetName.substr(kLuaPrefix.size(), assetName.size() - kLuaPrefix.size() - kLuaSuffix.size());
}

void HotReload::Apply(const std::vector<std::string>& changedAssets) {
  std::vector<std::string> work;
  // The swap empties the waiting list, so names can be postponed again during the loop below. With
  // A waiting and B, A changed, the work is A, B, and A is applied once.
  work.swap(m_Waiting);
  for (const std::string& name : changedAssets) {
    if (std::find(work.begin(), work.end(), name) == work.end()) work.push_back(name);
  }
  for (const std::string& name : work) {
    if (!ApplyOne(name)) m_Waiting.push_back(name);
  }
}

bool HotReload::ApplyOne(const std::string& assetName) {
  if (const std::string module = LuaModuleOfAsset(assetName); !module.empty()) {
    LuaComponent* host = GameEntry::LuaMgr();
    if (!host || !host->GetLuaEnv()) {
      engine::LogDebug("Hot reload: '{}' changed before the scripts started; it is read when it is required.",
                       assetName);
      return true;
    }
    host->ReloadModule(module);
    return true;
  }
  if (auto* tables = GameEntry::DataTable(); tables && tables->HasReadAsset(assetName)) {
    // Any table read under way postpones the reload, not just a read of this asset.
    if (tables->ReadingDataCount() > 0) return false;  // after the reads in flight
    tables->ReloadData(assetName);
    return true;
  }
  if (auto* texts = GameEntry::Localization(); texts && texts->HasReadDictionary(assetName)) {
    if (texts->ReadingDataCount() > 0) return false;
    texts->ReloadData(assetName);
    return true;
  }
  // Catches Lua files outside the module folder, which would otherwise be reported as assets in
  // use or not.
  if (EndsWith(assetName, kLuaSuffix)) {
    engine::LogDebug("Hot reload: '{}' changed; it is not a module of the Lua folder.", assetName);
    return true;
  }
  ReportUnreloadable(assetName);
  return true;
}

}  // namespace Brackenly
