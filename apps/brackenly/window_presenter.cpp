/*
 * Puts a window around each frame of a running game. BeforeFrame polls SDL, and Handle turns the
 * events into input events that m_Input delivers to the world; AfterFrame looks for new Lua
 * callback errors and then draws. A non-empty m_ErrorText switches both drawing and input from the
 * game to the error screen. RunInWindow keeps one presenter through repeated RunGame calls and
 * asks TakeRestart after each whether to go round again.
 */
#include "apps/brackenly/window_presenter.h"

#include <SDL.h>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/input/input_devices.h"
#include "engine/input/input_system.h"
#include "engine/platform/screen.h"
#include "engine/scene/rect_transform.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/text/font_asset.h"
#include "engine/ui/ui_types.h"
#include "framework/components/sound_component.h"
#include "framework/registry/component_registry.h"
#include "lua/binding/callback_errors.h"

namespace runner {
namespace {

constexpr const char* kErrorFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kErrorHint = "\n\nPress R to restart the game, Esc to return to it.";

// Letters and digits are mapped by offset, so Key must keep A to Z and Digit0 to Digit9
// consecutive and in order: SDLK_c is 2 past SDLK_a and gives Key::A + 2. Handle drops the keys
// that have no match here.
std::optional<engine::Key> ToKey(SDL_Keycode code) {
  using engine::Key;
  if (code >= SDLK_a && code <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
  if (code >= SDLK_0 && code <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Digit0) + (code - SDLK_0));
  switch (code) {
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN: return Key::Enter;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_TAB: return Key::Tab;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LCTRL: return Key::LeftCtrl;
    case SDLK_RCTRL: return Key::RightCtrl;
    case SDLK_LALT: return Key::LeftAlt;
    case SDLK_RALT: return Key::RightAlt;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    default: return std::nullopt;
  }
}

std::optional<engine::MouseButton> ToMouseButton(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return engine::MouseButton::Left;
    case SDL_BUTTON_RIGHT: return engine::MouseButton::Right;
    case SDL_BUTTON_MIDDLE: return engine::MouseButton::Middle;
    default: return std::nullopt;
  }
}

}  // namespace

WindowPresenter::WindowPresenter() {
  const glm::vec2 logical = Logical();
  m_Window = std::make_unique<engine::GameWindow>("Brackenly", logical);
  m_Renderer = std::make_unique<engine::FrameRenderer>();
  const glm::ivec2 drawable = m_Window->DrawableSize();
  engine::LogInfo("Opened the game window on SDL's '{}' video driver: {}x{} pixels, vertical sync {}.",
                  SDL_GetCurrentVideoDriver(), drawable.x, drawable.y, m_Window->VerticalSync() ? "on" : "off");
  // Errors counted before the window opened are taken as seen, so only later ones bring up the
  // error screen.
  m_ErrorsSeen = lua::CallbackErrorCount();

  // The error screen: a dark panel and a plain (markup-free) label.
  m_ErrorWorld = std::make_unique<engine::World>();
  engine::RegisterUiTypes(m_ErrorWorld->Types());
  engine::SceneObject* root = m_ErrorWorld->CreateObject("ErrorScreen", nullptr, engine::TransformKind::Rect);
  root->AddComponent<engine::Canvas>()->FitToScreen(logical);
  auto* panel = root->AddComponent<engine::RawImage>();
  panel->SetColor({0.12f, 0.05f, 0.05f, 1.0f});
  engine::SceneObject* text = m_ErrorWorld->CreateObject("Message", root->GetTransform(), engine::TransformKind::Rect);
  engine::RectTransform* rect = text->GetRectTransform();
  rect->SetAnchorMin({0, 0});
  rect->SetAnchorMax({1, 1});
  rect->SetSizeDelta({-logical.x * 0.1f, -logical.y * 0.1f});
  m_ErrorLabel = text->AddComponent<engine::RichTextLabel>();
  m_ErrorLabel->SetRichText(false);  // a message may hold '<' and must read as it is
  // Sizes follow the logical screen: at 1920 by 1080 the font size is 18 and the size delta above
  // is -192 by -108.
  m_ErrorLabel->SetFontSize(logical.y / 60.0f);
  m_ErrorLabel->SetColor({1.0f, 0.9f, 0.85f, 1.0f});
  std::error_code error;
  // A missing font costs only the text: the error screen still appears and still takes its keys.
  if (std::filesystem::exists(kErrorFont, error)) {
    m_ErrorLabel->SetFont(engine::FontAsset::FromFile("ErrorScreen", kErrorFont));
  } else {
    engine::LogWarning("The error screen font '{}' is missing (install fonts-dejavu-core); errors show no text.",
                       kErrorFont);
  }
}

WindowPresenter::~WindowPresenter() {
  if (m_SoundOpened) {
    if (auto sound = framework::ComponentRegistry::Get<framework::SoundComponent>()) sound->GetMixer().CloseDevice();
  }
  // The renderer and the error world are released while the window still exists and its context is
  // current. Leaving them to the member destructors would lose the MakeCurrent guarantee if
  // another context had been bound since.
  m_Window->MakeCurrent();
  m_Renderer.reset();
  m_ErrorWorld.reset();
}

// The size of the game's screen, which may differ from the window's pixels. Pointer positions are
// converted into it, and the renderer gets it next to the drawable size.
glm::vec2 WindowPresenter::Logical() const {
  const engine::ScreenSize screen = engine::GetScreenSize();
  return {static_cast<float>(screen.width), static_cast<float>(screen.height)};
}

bool WindowPresenter::TakeRestart() {
  const bool restart = m_Restart;
  m_Restart = false;
  // Cleared with or without a restart, so a following run starts with the game shown and can
  // report the same error again. m_Quit is left as it is, so a closed window keeps CloseRequested
  // true.
  m_ErrorText.clear();
  m_LastShown.clear();
  if (restart) m_SoundOpened = false;  // the next run's sound manager opens the device again
  return restart;
}

void WindowPresenter::ShowError(const std::string& text) {
  // Kept without the key hint, since ErrorText() hands it out and AfterFrame tests it to choose
  // the world to draw.
  m_ErrorText = text;
  m_ErrorLabel->SetText(text + kErrorHint);
  engine::LogInfo("The window shows the error screen; press R to restart the game.");
}

void WindowPresenter::BeforeFrame(engine::World& world) {
  // Sound goes to the real device once the game's sound manager exists.
  if (!m_SoundOpened) {
    // Until the component is registered this yields null, and the next frame looks again.
    if (auto sound = framework::ComponentRegistry::Get<framework::SoundComponent>()) {
      try {
        sound->GetMixer().OpenDevice();
        m_SoundOpened = true;
      } catch (const std::exception& e) {
        engine::LogWarning("No sound: {}", e.what());
        m_SoundOpened = true;  // do not retry every frame
      }
    }
  }
  SDL_Event event;
  while (SDL_PollEvent(&event)) Handle(event, world);
}

void WindowPresenter::Handle(const SDL_Event& event, engine::World& world) {
  using Kind = engine::InputScriptEvent::Kind;
  const glm::vec2 logical = Logical();
  engine::InputScriptEvent e;
  switch (event.type) {
    case SDL_QUIT:
      m_Quit = true;
      return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (!m_ErrorText.empty() && event.type == SDL_KEYDOWN) {
        // CloseRequested turns true with this, and once RunGame has returned, TakeRestart makes
        // RunInWindow start the next run.
        if (event.key.keysym.sym == SDLK_r) m_Restart = true;
        if (event.key.keysym.sym == SDLK_ESCAPE) m_ErrorText.clear();
        return;  // the error screen takes the keyboard
      }
      // A held key makes SDL send repeated key-down events, which the game would otherwise get as
      // new presses.
      if (event.key.repeat) return;
      auto key = ToKey(event.key.keysym.sym);
      if (!key) return;
      e.kind = event.type == SDL_KEYDOWN ? Kind::KeyDown : Kind::KeyUp;
      e.key = *key;
      break;
    }
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) return;  // touches arrive as finger events too
      e.kind = Kind::MouseMove;
      e.position = m_Window->ToLogical({float(event.motion.x), float(event.motion.y)}, logical);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.which == SDL_TOUCH_MOUSEID || !m_ErrorText.empty()) return;
      auto button = ToMouseButton(event.button.button);
      if (!button) return;
      // The pointer moves to where the press happened first.
      engine::InputScriptEvent move;
      move.kind = Kind::MouseMove;
      move.position = m_Window->ToLogical({float(event.button.x), float(event.button.y)}, logical);
      m_Input.Deliver(move, world);
      e.kind = event.type == SDL_MOUSEBUTTONDOWN ? Kind::MouseDown : Kind::MouseUp;
      e.mouseButton = *button;
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (!m_ErrorText.empty()) return;
      const glm::ivec2 window = m_Window->WindowSize();
      e.kind = event.type == SDL_FINGERDOWN ? Kind::TouchDown : event.type == SDL_FINGERUP ? Kind::TouchUp : Kind::TouchMove;
      // SDL's finger id has 64 bits. The mask keeps the low 31, so the int is never negative:
      // 0x80000005 gives 5.
      e.finger = static_cast<int>(event.tfinger.fingerId & 0x7fffffff);
      // SDL gives finger positions as fractions of the window, unlike the mouse's window
      // coordinates: 0.5 in a window 800 wide is 400 before ToLogical.
      e.position = m_Window->ToLogical({event.tfinger.x * float(window.x), event.tfinger.y * float(window.y)}, logical);
      e.hasPosition = true;
      break;
    }
    default:
      return;
  }
  // With the error screen up, only key releases and mouse moves get this far. The release passes
  // so that a key held when the error came does not stay down in the game; the move is dropped.
  if (!m_ErrorText.empty() && e.kind != Kind::KeyUp) return;
  m_Input.Deliver(e, world);
}

void WindowPresenter::AfterFrame(engine::World& world) {
  const std::int64_t errors = lua::CallbackErrorCount();
  if (errors > m_ErrorsSeen) {
    // Moves on even when nothing new is shown. If the count goes from 3 to 5 in one frame, both
    // errors count as seen and only the last message is considered.
    m_ErrorsSeen = errors;
    const std::string last = lua::LastCallbackError();
    // An error that repeats every frame has the same text and does not reopen the screen, while a
    // different message replaces the one shown.
    if (!last.empty() && last != m_LastShown) {
      m_LastShown = last;
      ShowError(last);
    }
  }
  m_Window->MakeCurrent();
  // Read for each frame, so a change in the window's size takes effect with the next picture.
  const glm::ivec2 size = m_Window->DrawableSize();
  engine::World& shown = m_ErrorText.empty() ? world : *m_ErrorWorld;
  m_Renderer->Render(shown, Logical(), size.x, size.y);
  m_Window->Present();
}

engine::PixelImage WindowPresenter::Capture(engine::World& world, int width, int height) {
  m_Window->MakeCurrent();
  engine::OffscreenTarget target(width, height);
  target.Bind();
  // Draws the world it is given even while the window shows the error screen.
  m_Renderer->Render(world, Logical(), width, height);
  engine::PixelImage picture = target.Read();
  m_Window->MakeCurrent();  // back to the window's framebuffer
  return picture;
}

int RunInWindow(RunOptions options) {
  std::unique_ptr<WindowPresenter> presenter;
  try {
    // Only the opening of the window is guarded; an exception from RunGame below would pass to the
    // caller. The presenter outlives the loop, so the window stays open across restarts.
    presenter = std::make_unique<WindowPresenter>();
  } catch (const std::exception& e) {
    engine::LogError("{}", e.what());
    return kExitStartFailed;
  }
  options.Presenter = presenter.get();
  for (;;) {
    const int status = RunGame(options);
    // The status of a run that ended in a restart is dropped.
    if (!presenter->TakeRestart()) return status;
    engine::LogInfo("Restarting the game from the error screen.");
  }
}

}  // namespace runner
