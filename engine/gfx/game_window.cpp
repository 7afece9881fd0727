/*
 * Opens an SDL window with an OpenGL ES context and translates between window points, framebuffer
 * pixels and logical coordinates. The constructor acquires the video subsystem, the window and the
 * context in that order, and the destructor gives them back in reverse. For a frame, MakeCurrent
 * comes before the drawing and Present after it.
 */
#include "engine/gfx/game_window.h"

#include <SDL.h>
#include <GLES3/gl3.h>

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/exception.h"
#include "engine/gfx/gl_renderer.h"

namespace engine {
namespace {

[[noreturn]] void Fail(const char* what) {
  throw EngineException(fmt::format("Failed to open the game window: {}: {}.", what, SDL_GetError()));
}

}  // namespace

GameWindow::GameWindow(const std::string& title, glm::vec2 logicalSize) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) Fail("SDL could not start its video");
  // SDL reads these attributes when it creates the window and the context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  // As large as fits 90% of the usable display, keeping the game's aspect.
  int width = 540, height = 960;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && logicalSize.x > 0 && logicalSize.y > 0) {
    // The tighter direction decides: a 1080x1920 game on a usable area of 1920x1080 gets min(1.6,
    // 0.506), a window of about 546x972.
    const float scale = std::min(usable.w * 0.9f / logicalSize.x, usable.h * 0.9f / logicalSize.y);
    width = std::max(64, static_cast<int>(logicalSize.x * scale));
    height = std::max(64, static_cast<int>(logicalSize.y * scale));
  }
  m_Window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  // A constructor that throws gets no destructor call, so each failure path releases what was
  // acquired before it.
  if (!m_Window) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    Fail("SDL_CreateWindow");
  }
  m_Context = SDL_GL_CreateContext(m_Window);
  if (!m_Context) {
    SDL_DestroyWindow(m_Window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    Fail("no OpenGL ES 3.0 context");
  }
  SDL_GL_MakeCurrent(m_Window, m_Context);
  // Adaptive sync first, then plain vertical sync; without either the
  // runner's clock paces the frames.
  m_VerticalSync = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
}

GameWindow::~GameWindow() {
  // The context is detached from the thread before it is deleted, and deleted before its window.
  SDL_GL_MakeCurrent(m_Window, nullptr);
  SDL_GL_DeleteContext(m_Context);
  SDL_DestroyWindow(m_Window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

glm::ivec2 GameWindow::DrawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(m_Window, &w, &h);
  return {w, h};
}

glm::ivec2 GameWindow::WindowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(m_Window, &w, &h);
  return {w, h};
}

glm::vec2 GameWindow::ToLogical(glm::vec2 windowPoint, glm::vec2 logicalSize) const {
  const glm::ivec2 drawable = DrawableSize();
  const glm::ivec2 window = WindowSize();
  // A window without area would make the ratio below divide by zero.
  if (window.x <= 0 || window.y <= 0) return {0.0f, 0.0f};
  const glm::vec2 ratio = glm::vec2(drawable) / glm::vec2(window);
  // Scales to framebuffer pixels and flips y. With a 500x1000 window, a 1000x2000 framebuffer and
  // a 500x1000 game, point (100, 200) becomes pixel (200, 1600) and then logical (100, 800).
  // Points on the bars beside the picture come out outside the logical screen.
  const glm::vec2 pixel{windowPoint.x * ratio.x, static_cast<float>(drawable.y) - windowPoint.y * ratio.y};
  const glm::vec4 fit = FitRect(logicalSize, drawable.x, drawable.y);
  const float scale = fit.z / logicalSize.x;
  return {(pixel.x - fit.x) / scale, (pixel.y - fit.y) / scale};
}

void GameWindow::MakeCurrent() const {
  SDL_GL_MakeCurrent(m_Window, m_Context);
  // The binding belongs to the current context, so this has to follow the switch.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GameWindow::Present() const { SDL_GL_SwapWindow(m_Window); }

}  // namespace engine
