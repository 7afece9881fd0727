// A sound asset loader over a temp folder: reads the file at Load and hands
// it over on its next Update, like an asynchronous resource load.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <string>

#include "framework/sound/sound_asset_loader.h"
#include "tests/framework/support/test_support.h"

namespace framework::test {

class FileSoundLoader : public SoundAssetLoader {
 public:
  explicit FileSoundLoader(std::filesystem::path root) : m_Root(std::move(root)) {}

  void Load(const std::string& assetName, int loadPriority, SuccessCallback onSuccess, FailureCallback onFailure,
            DependencyCallback onDependency) override {
    LastLoadPriority = loadPriority;
    ++LoadCount;
    const std::filesystem::path path = m_Root / assetName;
    if (!std::filesystem::is_regular_file(path)) {
      m_Pending.push_back([onFailure, assetName] { onFailure("no such file '" + assetName + "'"); });
      return;
    }
    std::string bytes = ReadFile(path);
    if (ReportDependency) {
      m_Pending.push_back([onDependency] { onDependency("Assets/Shared/Dependency.bytes", 1, 1); });
    }
    if (DeliverWrongType) {
      m_Pending.push_back([onSuccess, assetName] { onSuccess(std::make_shared<engine::Asset>(assetName)); });
      return;
    }
    m_Pending.push_back([onSuccess, assetName, bytes = std::move(bytes)] {
      onSuccess(std::make_shared<engine::BytesAsset>(assetName, bytes));
    });
  }

  // Delivers what was loaded before this call.
  void Update() {
    std::deque<std::function<void()>> due;
    due.swap(m_Pending);
    for (auto& deliver : due) deliver();
  }

  std::size_t PendingCount() const { return m_Pending.size(); }

  int LastLoadPriority = -1;
  int LoadCount = 0;
  bool ReportDependency = false;
  bool DeliverWrongType = false;

 private:
  std::filesystem::path m_Root;
  std::deque<std::function<void()>> m_Pending;
};

}  // namespace framework::test
