// The game's control map: three action maps (Keyboard, Mouse, Touch) built
// from the embedded action definitions (player_controls.cpp).
#pragma once

#include <memory>

#include "engine/input/input_action.h"

class PlayerControls {
 public:
  PlayerControls();
  PlayerControls(const PlayerControls&) = delete;
  PlayerControls& operator=(const PlayerControls&) = delete;

  engine::InputActionMap& Keyboard() const { return *m_Keyboard; }
  engine::InputActionMap& Mouse() const { return *m_Mouse; }
  engine::InputActionMap& Touch() const { return *m_Touch; }
  // The map of that name, or null.
  engine::InputActionMap* FindMap(std::string_view name) const { return m_Asset->FindMap(name); }

  void Enable() { m_Asset->Enable(); }
  void Disable() { m_Asset->Disable(); }

  // The embedded definitions (the action definition document format).
  static const char* Definitions();

 private:
  std::unique_ptr<engine::InputActionAsset> m_Asset;
  engine::InputActionMap* m_Keyboard;
  engine::InputActionMap* m_Mouse;
  engine::InputActionMap* m_Touch;
};
