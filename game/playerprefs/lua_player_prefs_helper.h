// The scripts' saved game: named binary records in one file-system container
// in the persistent data folder, the record schemas read from the assets,
// and the sound-group volumes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/component_types.h"
#include "framework/components/small_manager_components.h"
#include "framework/sound/sound_manager.h"

#include "game/entry/schema_asset_reader.h"

namespace Brackenly {

class LuaPlayerPrefsHelper final : public engine::Component {
 public:
  // The scratch buffer's capacity is always a multiple of this.
  static constexpr int m_BlockSize = 1024;
  static constexpr std::string_view kFileName = "PlayerPrefs_PB_2048.dat";

  LuaPlayerPrefsHelper();
  ~LuaPlayerPrefsHelper() override;
  const char* TypeName() const override { return "LuaPlayerPrefsHelper"; }
  static engine::ComponentTypeInfo TypeInfo() {
    return engine::DescribeComponent<LuaPlayerPrefsHelper>("LuaPlayerPrefsHelper", {});
  }

  // Opens the container "<persistent data path>/PlayerPrefs_PB_2048.dat"
  // read-write, or creates it with these capacities (an existing container
  // keeps its own). Without a file-system manager the store stays closed. A
  // damaged container is kept aside as "<path>.corrupt-<UTC time>" and an
  // empty store is created; a container that cannot be opened otherwise
  // (busy, read-only) is logged and leaves the store closed, so the game
  // still starts. Throws framework::FrameworkException for capacities that
  // are not positive when a container has to be created.
  void Initialize(std::int32_t maxFileCount, std::int32_t maxBlockCount);
  // Writes the whole byte string as the record `fileName`, replacing an old
  // one atomically. Throws when the store is closed or the container refuses
  // the write (capacity, empty name); the old record then stays.
  void SaveData(const std::string& fileName, const std::string& protobufData);
  // The whole record, or nothing when there is none. Throws when closed.
  std::optional<std::string> LoadData(const std::string& fileName);
  // Deletes the record if it exists. Throws when closed.
  void DestroySaveData(const std::string& fileName);
  // The schema asset AssetUtility::GetLuaPlayerPrefsPBAsset(fileName): in
  // editor resource mode the whole file, else read through the resource
  // manager into the scratch buffer; nothing when the asset is missing or
  // empty. Throws on a short read or without a resource manager.
  std::optional<std::string> LoadBinaryFromFileSystemToLua(const std::string& fileName);
  // The sound group's volume (0 for an empty or unknown group). Throws
  // without a sound component.
  float GetSystemSoundVolume(const std::string& soundGroupName);
  // Applies the sound group's volume and stores it under
  // "Setting.<group>Volume" (an unknown group: nothing). Throws without a
  // sound component.
  void SetSystemSoundVolume(const std::string& soundGroupName, float volume);
  // Forgets the manager, the container and the buffer; the manager closes
  // the container when it shuts down.
  void Shutdown();

  // Grows the scratch buffer to hold `ensureSize` bytes, in steps of
  // m_BlockSize; never shrinks it. A negative size throws.
  void EnsureCachedBytesSize(int ensureSize);

  // State, for the host's tools and tests.
  const std::string& FilePath() const { return m_FilePath; }
  const std::string& FileName() const { return m_FileName; }
  std::size_t CachedBytesSize() const { return m_CachedBytes.Size(); }
  // The open container, or null while the store is closed.
  framework::FileSystem* OpenFileSystem() const;

 protected:
  void OnDestroy() override { Shutdown(); }

 private:
  // The open container; throws naming the operation and the record otherwise.
  framework::FileSystem& RequireFileSystem(const char* operation, const std::string& fileName) const;
  static framework::SoundManager& RequireSound(const char* operation, const std::string& soundGroupName);
  void Open(framework::FileSystemComponent& manager, std::int32_t maxFileCount, std::int32_t maxBlockCount);
  void Recreate(framework::FileSystemComponent& manager, std::int32_t maxFileCount, std::int32_t maxBlockCount,
                const std::string& reason);

  std::weak_ptr<framework::FileSystemComponent> m_FileSystemComponent;
  // Owned by the manager; re-checked against it before every use, so a
  // manager that closed its containers is never reached through a stale pointer.
  framework::FileSystem* m_FileSystem = nullptr;
  std::string m_FilePath;
  std::string m_FileName;
  // Why the store is closed after Initialize, for the record operations' errors.
  std::string m_ClosedReason;
  BlockBuffer m_CachedBytes{m_BlockSize, "PlayerPrefs Ensure size is invalid."};
};

}  // namespace Brackenly
