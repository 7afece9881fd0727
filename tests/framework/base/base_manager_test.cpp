/*
 * Checks the rules a BaseManager keeps for game speed, frame rate, editor settings and the
 * shutdown request. Each test builds its own manager, so no state passes between them. A pause is
 * a speed of 0 with the earlier speed remembered for resuming, which makes the order of calls
 * matter.
 */
#include "framework/base/base_manager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "framework/core/exception.h"

namespace framework {
namespace {

TEST(BaseManagerTest, PauseAndResumeKeepTheSpeed) {
  BaseManager base;
  EXPECT_EQ(base.GameSpeed(), 1.0F);
  EXPECT_TRUE(base.IsNormalGameSpeed());
  base.SetGameSpeed(2.0F);
  EXPECT_FALSE(base.IsNormalGameSpeed());
  base.PauseGame();
  EXPECT_TRUE(base.IsGamePaused());
  EXPECT_EQ(base.GameSpeed(), 0.0F);
  base.PauseGame();  // a second pause must not lose the kept speed
  base.ResumeGame();
  EXPECT_EQ(base.GameSpeed(), 2.0F);
  base.ResumeGame();  // resuming a running game changes nothing
  EXPECT_EQ(base.GameSpeed(), 2.0F);
  base.ResetNormalGameSpeed();
  EXPECT_TRUE(base.IsNormalGameSpeed());
}

TEST(BaseManagerTest, InvalidValuesAreRefusedOrClamped) {
  BaseManager base;
  // A negative speed is clamped to 0, and that alone counts as paused, without a call to
  // PauseGame.
  base.SetGameSpeed(-3.0F);
  EXPECT_EQ(base.GameSpeed(), 0.0F);
  EXPECT_TRUE(base.IsGamePaused());
  // A NaN cannot be clamped to anything meaningful, so it is refused.
  EXPECT_THROW(base.SetGameSpeed(std::nanf("")), FrameworkException);
  EXPECT_EQ(base.FrameRate(), 30);
  base.SetFrameRate(60);
  EXPECT_EQ(base.FrameRate(), 60);
  EXPECT_THROW(base.SetFrameRate(0), FrameworkException);
  // The refused value must leave the earlier 60 in place.
  EXPECT_EQ(base.FrameRate(), 60);
}

TEST(BaseManagerTest, EditorSettingsAndShutdownRequest) {
  BaseManager base;
  EXPECT_TRUE(base.EditorResourceMode());
  EXPECT_EQ(base.EditorLanguage(), Language::Unspecified);
  base.SetEditorResourceMode(false);
  base.SetEditorLanguage(Language::Japanese);
  EXPECT_FALSE(base.EditorResourceMode());
  // The number itself is pinned, so reordering the enum breaks this test.
  EXPECT_EQ(static_cast<int>(base.EditorLanguage()), 27);

  EXPECT_FALSE(base.ShutdownRequest().has_value());
  base.Shutdown(ShutdownType::None);
  EXPECT_EQ(base.ShutdownRequest(), ShutdownType::None);  // a request, not "nothing asked"
  // A later request replaces the one still waiting.
  base.Shutdown(ShutdownType::Quit);
  EXPECT_EQ(base.ShutdownRequest(), ShutdownType::Quit);
  base.ClearShutdownRequest();
  EXPECT_FALSE(base.ShutdownRequest().has_value());
}

}  // namespace
}  // namespace framework
