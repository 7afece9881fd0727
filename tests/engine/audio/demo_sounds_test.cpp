// The demo's generated sounds exist under the names the game builds and decode.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/audio/audio_clip.h"

namespace engine {
namespace {

// Walks a fixed list of asset paths under BRK_BINARY_DIR, reads each file whole and passes its
// bytes to AudioClip::Decode, where an exception for bad data fails the test.
TEST(DemoSoundsTest, EveryDemoSoundDecodes) {
  const char* binary = std::getenv("BRK_BINARY_DIR");
  ASSERT_NE(binary, nullptr);
  const std::filesystem::path root = std::filesystem::path(binary) / "demo" / "assets";
  for (const char* name : {"Assets/GameMain/Music/Theme.mp3", "Assets/GameMain/Music/Calm.mp3",
                           "Assets/GameMain/Sounds/Common/Coin.wav", "Assets/GameMain/Sounds/Common/Alert.wav",
                           "Assets/GameMain/Sounds/Common/Build.wav", "Assets/GameMain/Sounds/UISounds/Click.wav",
                           "Assets/GameMain/Sounds/UISounds/Open.wav", "Assets/GameMain/Sounds/UISounds/Close.wav"}) {
    SCOPED_TRACE(name);
    std::ifstream in(root / name, std::ios::binary);
    // A fatal check: the first missing file ends the test, and later names are not tried.
    ASSERT_TRUE(in) << "missing " << (root / name);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const auto clip = AudioClip::Decode(name, bytes.str());
    // The wide bounds catch a clip that is nearly empty or far too long, not one with the wrong
    // sound.
    EXPECT_GT(clip->LengthSeconds(), 0.05);
    EXPECT_LT(clip->LengthSeconds(), 10.0);
  }
}

}  // namespace
}  // namespace engine
