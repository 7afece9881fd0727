// The desktop window: an SDL2 window with an OpenGL ES 3 context, resizable
// and high-DPI aware, and the mapping from window points to the game's
// logical screen (scaled to fit, centred).
#pragma once

#include <string>

#include <glm/glm.hpp>

struct SDL_Window;

namespace engine {

class GameWindow {
 public:
  // Opens a window sized to show `logicalSize` as large as fits the
  // display's usable area. Throws EngineException naming what SDL refused.
  GameWindow(const std::string& title, glm::vec2 logicalSize);
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // The framebuffer size in pixels (larger than the window on high-DPI screens).
  glm::ivec2 DrawableSize() const;
  // The window size in window units (what mouse events use).
  glm::ivec2 WindowSize() const;
  // A point in window units (origin top-left, y down) to the logical
  // screen (origin bottom-left, y up).
  glm::vec2 ToLogical(glm::vec2 windowPoint, glm::vec2 logicalSize) const;
  // Binds the window's framebuffer and makes its context current.
  void MakeCurrent() const;
  // Shows the drawn frame; waits for the display when vertical sync is on.
  void Present() const;
  bool VerticalSync() const { return m_VerticalSync; }
  SDL_Window* Handle() const { return m_Window; }

 private:
  SDL_Window* m_Window = nullptr;
  void* m_Context = nullptr;  // SDL_GLContext
  bool m_VerticalSync = false;
};

}  // namespace engine
