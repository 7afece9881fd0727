/*
 * Pins constants and small helpers that other code relies on: layer numbers and their bit masks,
 * render layers looked up in the engine's table, the debug-draw switch, and the parser of the
 * build record. The tests are independent of one another and need no world or fixture.
 */
#include "game/entry/constant.h"
#include "game/entry/build_info.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/core/exception.h"

namespace Brackenly {
namespace {

TEST(LayerManager, MasksFollowLayers) {
  EXPECT_EQ(LayerManager::HoleLayer, 15);
  EXPECT_EQ(LayerManager::HoleLayerMask, 32768);
  // Each mask must be the single bit of its layer, for example 1 << 15 = 32768 for the hole layer,
  // so a layer cannot be renumbered without its mask.
  const std::pair<int, int> pairs[] = {
      {LayerManager::ObstaclesLayer, LayerManager::ObstaclesLayerMask},
      {LayerManager::GroundLayer, LayerManager::GroundLayerMask},
      {LayerManager::PlayerLayer, LayerManager::PlayerLayerMask},
      {LayerManager::EnemiesLayer, LayerManager::EnemiesLayerMask},
      {LayerManager::HoleLayer, LayerManager::HoleLayerMask},
      {LayerManager::MovingPlatformLayer, LayerManager::MovingPlatformLayerMask},
      {LayerManager::FallingPlatformLayer, LayerManager::FallingPlatformLayerMask},
      {LayerManager::ProjectileLayer, LayerManager::ProjectileLayerMask},
  };
  for (auto [layer, mask] : pairs) EXPECT_EQ(mask, 1 << layer);
  EXPECT_EQ(LayerManager::ProjectileLayerMask, 262144);
}

TEST(Constant, RenderLayersComeFromTheEngineTable) {
  EXPECT_EQ(Constant::Layer::DefaultLayerId(), 0);
  EXPECT_EQ(Constant::Layer::UILayerId(), 5);
  // the game's own layers must exist in the engine's table
  EXPECT_GE(Constant::Layer::CharacterLayerId(), 0);
  EXPECT_GE(Constant::Layer::FXLayerId(), 0);
  EXPECT_GE(Constant::Layer::RenderTextureId(), 0);
  EXPECT_NE(Constant::Layer::CharacterLayerId(), Constant::Layer::FXLayerId());
}

TEST(BRKDebug, PlayerBuildReadsFalse) {
  // Both setters are given true, yet the getter must still read false.
  BRKDebug::SetDebugDrawEnabled(true);
  BRKDebug::SetDebugDrawEnabledProperty(true);
  EXPECT_FALSE(BRKDebug::DebugDrawEnabled());
  EXPECT_STREQ(BRKDebug::_editorPrefsDebugDraws, "DebugDrawsEnabled");
}

TEST(BuildInfo, ParsesRecord) {
  auto info = BuildInfo::Parse(
      R"({"GameVersion":"1.2.0","InternalGameVersion":120,"CheckVersionUrl":"http://127.0.0.1/v?b={0}"})", "BuildInfo");
  EXPECT_EQ(info.GameVersion, "1.2.0");
  EXPECT_EQ(info.InternalGameVersion, 120);
  EXPECT_EQ(info.CheckVersionUrl, "http://127.0.0.1/v?b={0}");
}

TEST(BuildInfo, BadJsonNamesSourceAndKey) {
  // Builds 150000 nested arrays, far beyond the 256 levels the parser accepts, so it must stop
  // with an error instead of recursing to the end.
  const std::string deep = R"({"GameVersion":)" + std::string(150000, '[') + std::string(150000, ']') + "}";
  const std::pair<std::string, const char*> cases[] = {
      {deep, "nested more than 256 levels"},  // once overflowed the stack
      {"{", "offset"},
      {"[1]", "expected a JSON object"},
      {R"({"InternalGameVersion":"12"})", "InternalGameVersion"},
      {R"({"InternalGameVersion":3000000000})", "InternalGameVersion"},
      {R"({"GameVersion":1})", "GameVersion"},
  };
  // Every case must throw, with both the source name and the offending key or reason in the
  // message. The number 3000000000 is refused because it exceeds 2147483647, the largest signed
  // 32-bit value.
  for (const auto& [json, fragment] : cases) {
    try {
      BuildInfo::Parse(json, "Builtin/BuildInfo.json");
      // Reached only if Parse returned. The text is cut to 80 characters because the nested case
      // is over 300000 long.
      ADD_FAILURE() << json.substr(0, 80);
    } catch (const framework::FrameworkException& e) {
      std::string message = e.what();
      EXPECT_NE(message.find("Builtin/BuildInfo.json"), std::string::npos) << message;
      EXPECT_NE(message.find(fragment), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace Brackenly
