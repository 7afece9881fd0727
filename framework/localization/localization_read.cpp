// The asynchronous dictionary read: asset load, parse, one event.
#include <chrono>
#include <span>
#include <utility>

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "framework/core/exception.h"
#include "framework/event/event_pool.h"
#include "framework/localization/localization_events.h"
#include "framework/localization/localization_manager.h"
#include "framework/resource/resource_manager.h"

namespace framework {

// State of one read, shared by its success and failure callbacks and kept alive by them until the
// load ends.
struct LocalizationManager::ReadRequest {
  std::weak_ptr<LocalizationManager*> Life;
  std::string AssetName;
  std::any UserData;
  std::chrono::steady_clock::time_point Start;
  bool Reload = false;  // a hot reload: parsed aside, merged only when whole
};

void LocalizationManager::ReadData(const std::string& dictionaryAssetName, int priority, std::any userData) {
  if (dictionaryAssetName.empty()) throw FrameworkException("Dictionary asset name is invalid.");
  // These checks run before anything is queued, so a caller that gets an exception gets no event
  // for that read.
  if (!m_Reader) {
    throw FrameworkException("Failed to read dictionary '" + dictionaryAssetName +
                             "': you must set localization reader first.");
  }
  ResourceManager* resources = GetResourceManager();
  if (!resources) {
    throw FrameworkException("Failed to read dictionary '" + dictionaryAssetName +
                             "': there is no resource manager.");
  }

  StartRead(dictionaryAssetName, priority, std::move(userData), false);
}

bool LocalizationManager::HasReadDictionary(const std::string& dictionaryAssetName) const {
  for (const auto& [name, userData] : m_ReadDictionaries) {
    if (name == dictionaryAssetName) return true;
  }
  return false;
}

bool LocalizationManager::ReloadData(const std::string& dictionaryAssetName) {
  // Unlike ReadData, a missing reader or resource manager is an ordinary false here.
  if (!m_Reader || !GetResourceManager()) return false;
  for (const auto& [name, userData] : m_ReadDictionaries) {
    if (name != dictionaryAssetName) continue;
    // The user data is copied, so the stored entry keeps its own for later reloads.
    StartRead(name, 0, userData, true);
    return true;
  }
  return false;
}

void LocalizationManager::StartRead(const std::string& dictionaryAssetName, int priority, std::any userData,
                                    bool reload) {
  ResourceManager* resources = GetResourceManager();
  auto request = std::make_shared<ReadRequest>();
  request->Reload = reload;
  request->Life = m_Life;
  request->AssetName = dictionaryAssetName;
  request->UserData = std::move(userData);
  // Taken before the load is queued, so the reported duration includes the time spent waiting.
  request->Start = std::chrono::steady_clock::now();

  LoadAssetCallbacks callbacks;
  callbacks.LoadAssetSuccess = [request, resources](const std::string& assetName,
                                                    const std::shared_ptr<engine::Asset>& asset, float,
                                                    const UserData&) {
    // The entries are copied out; the asset is not needed afterwards.
    resources->UnloadAsset(asset);
    // The lock fails once the manager was shut down or destroyed. The asset has been released by
    // then, and nothing of the manager may be touched.
    auto life = request->Life.lock();
    if (!life) return;
    LocalizationManager& self = **life;
    const auto* bytes = dynamic_cast<const engine::BytesAsset*>(asset.get());
    if (!bytes) {
      engine::LogWarning("Dictionary asset '{}' is a {}, not raw bytes.", assetName, asset->TypeName());
      self.FinishRead(*request, false, LoadDataFailureMessage(assetName));
      return;
    }
    const std::string& contents = bytes->Bytes();
    // A view into the asset's own bytes, not a copy; the shared pointer parameter keeps them alive
    // through the parse.
    const std::span<const std::uint8_t> span(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size());
    if (request->Reload) {
      // Parsed into an empty manager because AddRawString refuses keys that already exist, and
      // because a failure halfway must leave the live texts as they were.
      LocalizationManager fresh;
      if (self.m_Reader && self.ParseAssetInto(fresh, assetName, span, request->UserData)) {
        // Merges by key: with old texts A and B and a new file holding A and C, A is replaced, C
        // is added and B stays. Only the values are moved out, so the size logged next is still
        // right.
        for (auto& [key, value] : fresh.m_Strings) self.m_Strings[key] = std::move(value);
        engine::LogInfo("Hot reload: dictionary '{}' read again ({} texts).", assetName, fresh.m_Strings.size());
        self.FinishRead(*request, true, {});
      } else {
        // FinishRead is bypassed because a failed reload fires no event, so the count has to be
        // lowered here.
        if (self.m_ReadingCount > 0) --self.m_ReadingCount;
        engine::LogError("Hot reload of dictionary '{}' failed; its old texts stay: {}", assetName,
                         LoadDataFailureMessage(assetName));
      }
      return;
    }
    // The reader may be replaced or removed while the load waits.
    const bool ok = self.m_Reader && self.ParseAsset(assetName, span, request->UserData);
    // Without a reader the parse was skipped and the read still ends as a failure; this line gives
    // the log the actual cause.
    if (!self.m_Reader) engine::LogWarning("Dictionary asset '{}' arrived after the reader was removed.", assetName);
    self.FinishRead(*request, ok, ok ? std::string() : LoadDataFailureMessage(assetName));
  };
  callbacks.LoadAssetFailure = [request](const std::string& assetName, LoadResourceStatus status,
                                         const std::string& errorMessage, const UserData&) {
    auto life = request->Life.lock();
    if (!life) return;
    if (request->Reload) {
      if ((*life)->m_ReadingCount > 0) --(*life)->m_ReadingCount;
      engine::LogError("Hot reload of dictionary '{}' failed; its old texts stay: {}", assetName, errorMessage);
      return;
    }
    (*life)->FinishRead(*request, false,
                        "Load dictionary failure, dictionary asset name '" + assetName + "', status '" +
                            LoadResourceStatusName(status) + "': " + errorMessage);
  };
  resources->LoadAsset(dictionaryAssetName, priority, std::move(callbacks));
  // Raised only after LoadAsset returns, so an exception from it leaves the count unchanged.
  ++m_ReadingCount;
}

// Common end of first reads, good or bad, and of successful reloads: lowers the count, records a
// new dictionary, then reports the result.
void LocalizationManager::FinishRead(ReadRequest& request, bool ok, std::string errorMessage) {
  if (m_ReadingCount > 0) --m_ReadingCount;
  const float duration = std::chrono::duration<float>(std::chrono::steady_clock::now() - request.Start).count();
  EventPool* events = GetEventPool();
  if (!events) {
    if (ok && !request.Reload && !HasReadDictionary(request.AssetName)) {
      m_ReadDictionaries.emplace_back(request.AssetName, request.UserData);
    }
    // Nobody can be told; a failure must still not pass unseen.
    if (ok)
      engine::LogDebug("Dictionary '{}' read.", request.AssetName);
    else
      engine::LogWarning("{}", errorMessage);
    return;
  }
  if (ok) {
    // A dictionary read twice keeps its first record and user data. Recording must come before the
    // event is created, because creating it moves the user data out of the request.
    if (!request.Reload && !HasReadDictionary(request.AssetName)) {
      m_ReadDictionaries.emplace_back(request.AssetName, request.UserData);
    }
    events->Fire(this, LoadDictionarySuccessEventArgs::Create(request.AssetName, duration, std::move(request.UserData)));
  } else {
    events->Fire(this, LoadDictionaryFailureEventArgs::Create(request.AssetName, std::move(errorMessage),
                                                              std::move(request.UserData)));
  }
}

void LocalizationManager::Shutdown() {
  m_ReadDictionaries.clear();
  // Replacing the token expires the weak references of earlier reads, while later reads take the
  // new one, so the manager can be used again.
  m_Life = std::make_shared<LocalizationManager*>(this);  // orphans every read in flight
  // Orphaned reads return before they reach the count, so it has to be reset here.
  m_ReadingCount = 0;
}

}  // namespace framework
