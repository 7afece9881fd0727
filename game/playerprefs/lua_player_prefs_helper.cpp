/*
 * Keeps the scripts' records in one container file, reached through the manager that owns it.
 * Initialize works out the path and hands over to Open, which reuses, creates or loads the
 * container and passes a damaged one to Recreate; the outcome is either a container pointer or a
 * stored reason for staying closed. Each record operation asks the manager again for that path
 * before touching the container, and throws when the store is closed. Schema reads and sound
 * volumes do not need the store.
 */
#include "game/playerprefs/lua_player_prefs_helper.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/core/log.h"
#include "framework/core/app_environment.h"
#include "framework/core/exception.h"
#include "framework/core/text_format.h"
#include "game/entry/asset_utility.h"
#include "game/entry/game_entry.h"
#include "game/entry/schema_asset_reader.h"
#include "game/sound/sound_extension.h"

namespace Brackenly {
namespace {

}  // namespace

LuaPlayerPrefsHelper::LuaPlayerPrefsHelper() = default;

LuaPlayerPrefsHelper::~LuaPlayerPrefsHelper() = default;

void LuaPlayerPrefsHelper::Initialize(std::int32_t maxFileCount, std::int32_t maxBlockCount) {
  m_FileName = std::string(kFileName);
  m_FilePath = (framework::AppEnvironment::Current().PersistentDataPath / m_FileName).string();
  // This string is also the key for later lookups in the manager, so it gets one spelling here:
  // "C:\data/x" becomes "C:/data/x".
  std::replace(m_FilePath.begin(), m_FilePath.end(), '\\', '/');
  // Results of an earlier run are dropped first, so an early return below cannot leave an old
  // pointer or reason behind.
  m_FileSystem = nullptr;
  m_ClosedReason.clear();

  framework::FileSystemComponent* manager = GameEntry::FileSystem();
  if (!manager) {
    m_FileSystemComponent.reset();
    m_ClosedReason = "no file-system component is registered";
    engine::LogWarning("LuaPlayerPrefsHelper: {}; the player-prefs store '{}' stays closed.", m_ClosedReason,
                       m_FilePath);
    return;
  }
  m_FileSystemComponent = engine::WeakFrom(manager);
  Open(*manager, maxFileCount, maxBlockCount);
}

void LuaPlayerPrefsHelper::Open(framework::FileSystemComponent& manager, std::int32_t maxFileCount,
                                std::int32_t maxBlockCount) {
  // A second Initialize in the same run finds the container already open.
  if (framework::FileSystem* open = manager.GetFileSystem(m_FilePath)) {
    m_FileSystem = open;
    return;
  }
  std::error_code ec;
  // symlink_status does not follow links, so a link whose target is gone still counts as existing
  // and goes to LoadFileSystem instead of being created over.
  const auto status = std::filesystem::symlink_status(m_FilePath, ec);
  const bool exists = !ec && std::filesystem::exists(status);
  // An empty file holds no record (a creation cut short): create over it.
  const bool empty = exists && std::filesystem::is_regular_file(status) &&
                     std::filesystem::file_size(m_FilePath, ec) == 0 && !ec;
  try {
    if (!exists || empty) {
      m_FileSystem = manager.CreateFileSystem(m_FilePath, framework::FileSystemAccess::ReadWrite, maxFileCount,
                                              maxBlockCount);
    } else {
      m_FileSystem = manager.LoadFileSystem(m_FilePath, framework::FileSystemAccess::ReadWrite);
    }
  } catch (const framework::FileSystemOpenException& error) {
    if (error.Error() == framework::FileSystemOpenError::Invalid) {
      Recreate(manager, maxFileCount, maxBlockCount, error.what());
      return;
    }
    // Busy, unwritable or unreadable: whatever records the file holds stay
    // in it untouched; the game goes on without the store.
    m_ClosedReason = error.what();
    engine::LogError("LuaPlayerPrefsHelper: the player-prefs store '{}' stays closed: {}", m_FilePath,
                     m_ClosedReason);
  } catch (const framework::FrameworkException& error) {
    // The reason is stored before rethrowing, so if the script catches the error, later record
    // calls can still report why the store is closed.
    m_ClosedReason = error.what();  // the caller's mistake (capacities): raised to the script
    throw;
  }
}

void LuaPlayerPrefsHelper::Recreate(framework::FileSystemComponent& manager, std::int32_t maxFileCount,
                                    std::int32_t maxBlockCount, const std::string& reason) {
  try {
    std::filesystem::path keptAside;
    m_FileSystem = manager.RecreateFileSystem(m_FilePath, framework::FileSystemAccess::ReadWrite, maxFileCount,
                                              maxBlockCount, &keptAside);
    engine::LogError("LuaPlayerPrefsHelper: the player-prefs store '{}' is damaged ({}); it is kept as '{}' and "
                     "the game continues with an empty store.",
                     m_FilePath, reason, keptAside.string());
  } catch (const framework::FrameworkException& error) {
    // A failure here is not rethrown: the store stays closed and the game goes on, with record
    // calls reporting the stored reason.
    m_FileSystem = nullptr;
    m_ClosedReason = error.what();
    engine::LogError("LuaPlayerPrefsHelper: the player-prefs store '{}' is damaged ({}) and could not be replaced: {}",
                     m_FilePath, reason, m_ClosedReason);
  }
}

// Null means that no container was opened, that the manager is gone or no longer alive, or that it
// now holds another container or none under the path. The pointers are only compared, so a
// container the manager has already closed is not dereferenced here.
framework::FileSystem* LuaPlayerPrefsHelper::OpenFileSystem() const {
  if (!m_FileSystem) return nullptr;
  auto manager = m_FileSystemComponent.lock();
  if (!manager || !manager->IsAlive()) return nullptr;
  return manager->GetFileSystem(m_FilePath) == m_FileSystem ? m_FileSystem : nullptr;
}

framework::FileSystem& LuaPlayerPrefsHelper::RequireFileSystem(const char* operation,
                                                               const std::string& fileName) const {
  if (framework::FileSystem* fs = OpenFileSystem()) return *fs;
  std::string why;
  // Shutdown keeps the path but clears the reason, so an empty path means Initialize has not run,
  // and a path without a reason points to a shutdown or a lost manager.
  if (m_FilePath.empty()) {
    why = "Initialize has not run";
  } else if (!m_ClosedReason.empty()) {
    why = "the store '" + m_FilePath + "' is closed: " + m_ClosedReason;
  } else {
    why = "the store '" + m_FilePath + "' is closed (shut down, or its file-system manager is gone)";
  }
  // A stored reason may end in a full stop and the message adds its own; "file is busy." would
  // otherwise end in two.
  if (!why.empty() && why.back() == '.') why.pop_back();
  throw framework::FrameworkException(std::string("LuaPlayerPrefsHelper.") + operation + " of record '" + fileName +
                                      "' failed: " + why + ".");
}

void LuaPlayerPrefsHelper::SaveData(const std::string& fileName, const std::string& protobufData) {
  RequireFileSystem("SaveData", fileName).WriteFile(fileName, protobufData);
}

std::optional<std::string> LuaPlayerPrefsHelper::LoadData(const std::string& fileName) {
  return RequireFileSystem("LoadData", fileName).ReadFile(fileName);
}

void LuaPlayerPrefsHelper::DestroySaveData(const std::string& fileName) {
  framework::FileSystem& fs = RequireFileSystem("DestroySaveData", fileName);
  // The check makes deleting an absent record a quiet no-op, whatever DeleteFile does in that
  // case.
  if (fs.HasFile(fileName)) fs.DeleteFile(fileName);
}

// Can be called while the store is closed, since it reads an asset and not the container. The
// member buffer is lent to the reader so that its capacity can serve later reads.
std::optional<std::string> LuaPlayerPrefsHelper::LoadBinaryFromFileSystemToLua(const std::string& fileName) {
  return ReadSchemaAsset(AssetUtility::GetLuaPlayerPrefsPBAsset(fileName), "player-prefs schema", &m_CachedBytes);
}

framework::SoundManager& LuaPlayerPrefsHelper::RequireSound(const char* operation,
                                                           const std::string& soundGroupName) {
  if (framework::SoundComponent* sound = GameEntry::Sound()) return *sound;
  throw framework::FrameworkException(std::string("LuaPlayerPrefsHelper.") + operation + " of sound group '" +
                                      soundGroupName + "' failed: no sound component is registered.");
}

float LuaPlayerPrefsHelper::GetSystemSoundVolume(const std::string& soundGroupName) {
  return SoundExtension::GetVolume(RequireSound("GetSystemSoundVolume", soundGroupName), soundGroupName);
}

void LuaPlayerPrefsHelper::SetSystemSoundVolume(const std::string& soundGroupName, float volume) {
  SoundExtension::SetVolume(RequireSound("SetSystemSoundVolume", soundGroupName), soundGroupName, volume);
}

// With blocks of 1024, asking for 1500 bytes gives 2048; a later request for 600 leaves that as it
// is.
void LuaPlayerPrefsHelper::EnsureCachedBytesSize(int ensureSize) { m_CachedBytes.Ensure(ensureSize); }

void LuaPlayerPrefsHelper::Shutdown() {
  m_FileSystemComponent.reset();
  m_FileSystem = nullptr;
  m_ClosedReason.clear();
  m_CachedBytes.Release();
}

}  // namespace Brackenly
