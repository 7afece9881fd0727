// The framework's base settings: game speed and pause, frame rate, editor
// resource mode and language, and the shutdown request the runner acts on.
#pragma once

#include <optional>

#include "framework/core/language.h"

namespace framework {

// How the application should end.
enum class ShutdownType {
  None = 0,  // shut the framework down, keep the process (the runner ends the run)
  Restart,   // shut down and start the game again
  Quit,      // shut down and leave the application
};

class BaseManager {
 public:
  BaseManager() = default;

  // Target frames per second for the runner (default 30, at least 1).
  int FrameRate() const { return m_FrameRate; }
  void SetFrameRate(int frameRate);

  // Scale of game time: 1 is normal, 0 is paused. Negative values become 0.
  float GameSpeed() const { return m_GameSpeed; }
  void SetGameSpeed(float gameSpeed);
  bool IsGamePaused() const { return m_GameSpeed <= 0.0F; }
  bool IsNormalGameSpeed() const { return m_GameSpeed == 1.0F; }

  // Pause keeps the current speed and sets 0; Resume brings the kept speed
  // back. Pausing a paused game or resuming a running one does nothing.
  void PauseGame();
  void ResumeGame();
  // Sets the speed back to 1.
  void ResetNormalGameSpeed();

  // Editor resource mode: assets come from a loose folder (default on).
  bool EditorResourceMode() const { return m_EditorResourceMode; }
  void SetEditorResourceMode(bool on) { m_EditorResourceMode = on; }

  // Language forced in editor resource mode; Unspecified lets the normal
  // language choice run.
  Language EditorLanguage() const { return m_EditorLanguage; }
  void SetEditorLanguage(Language language) { m_EditorLanguage = language; }

  // Records how the application should end; the runner reads it after the
  // frame and acts. A later request replaces an earlier one.
  void Shutdown(ShutdownType type) { m_ShutdownRequest = type; }
  // The recorded request, if any.
  std::optional<ShutdownType> ShutdownRequest() const { return m_ShutdownRequest; }
  // Forgets the request (the runner after a restart).
  void ClearShutdownRequest() { m_ShutdownRequest.reset(); }

 private:
  int m_FrameRate = 30;
  float m_GameSpeed = 1.0F;
  float m_GameSpeedBeforePause = 1.0F;
  bool m_EditorResourceMode = true;
  Language m_EditorLanguage = Language::Unspecified;
  std::optional<ShutdownType> m_ShutdownRequest;
};

}  // namespace framework
