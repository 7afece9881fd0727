// A boot scene with the sound, data-table, settings and resource managers
// over a temp asset root holding WAV sounds and sound tables as the demo
// lays them out, and helpers to step frames while capturing the mix.
#pragma once

#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "framework/event/event_pool.h"
#include "framework/event/game_event_args.h"
#include "framework/sound/sound_events.h"
#include "tests/framework/support/test_support.h"

namespace Brackenly::test {

// One play outcome seen on the event component.
struct PlayOutcome {
  bool Success = false;
  int SerialId = 0;
  std::string SoundAssetName;
  std::string SoundGroupName;
  framework::PlaySoundErrorCode ErrorCode{};
  std::string ErrorMessage;
  std::any UserData;
};

class SoundSceneTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 0.02;

  void SetUp() override;
  void TearDown() override;

  // Loads the boot scene, reads the sound tables and subscribes to the play events.
  void Boot();
  // Writes a file under the asset root.
  void WriteAsset(const std::string& assetName, const std::string& bytes);
  // Steps `frames` frames.
  void Frames(int frames);
  // Steps frames covering `seconds` and returns what the mixer heard
  // meanwhile; with a path, also writes it there as a WAV file.
  std::vector<float> Listen(double seconds, const std::filesystem::path& wavPath = {});

  const std::filesystem::path& PersistentPath() const { return m_PersistentPath; }

  framework::test::TempDir m_Root;
  std::filesystem::path m_AssetRoot;
  std::filesystem::path m_PersistentPath;
  std::unique_ptr<engine::World> m_World;
  std::vector<PlayOutcome> m_Outcomes;
  std::vector<framework::EventSubscription> m_Subscriptions;
};

}  // namespace Brackenly::test
