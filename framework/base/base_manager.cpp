/*
 * Checks and changes the frame rate and game speed; a pause has no flag of its own but is a speed
 * of 0, with the earlier speed kept aside.
 */
#include "framework/base/base_manager.h"

#include <cmath>
#include <string>

#include "framework/core/exception.h"

namespace framework {

void BaseManager::SetFrameRate(int frameRate) {
  if (frameRate < 1) {
    throw FrameworkException("Frame rate " + std::to_string(frameRate) + " is invalid; expected 1 or more.");
  }
  m_FrameRate = frameRate;
}

void BaseManager::SetGameSpeed(float gameSpeed) {
  // NaN fails every comparison, so the clamp below would turn it into 0 and silently pause the
  // game.
  if (std::isnan(gameSpeed)) throw FrameworkException("Game speed nan is invalid; expected a number.");
  m_GameSpeed = gameSpeed >= 0.0F ? gameSpeed : 0.0F;
}

void BaseManager::PauseGame() {
  // Without this check a second pause would keep 0 as the speed to restore, and resuming would
  // leave the game paused.
  if (IsGamePaused()) return;
  m_GameSpeedBeforePause = m_GameSpeed;
  m_GameSpeed = 0.0F;
}

void BaseManager::ResumeGame() {
  if (!IsGamePaused()) return;
  m_GameSpeed = m_GameSpeedBeforePause;
}

void BaseManager::ResetNormalGameSpeed() { m_GameSpeed = 1.0F; }

}  // namespace framework
