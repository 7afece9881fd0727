// Engine.Screenshot.Capture(path [, width, height]): after the current frame
// the runner renders it headless (or through the window) and writes the PNG.
#include "game/luahost/wrap_engine_gfx.h"

#include <optional>
#include <string>

#include "engine/gfx/screenshot_requests.h"
#include "lua/binding/binding.h"

namespace Brackenly {
namespace {
// A class with no instances: the table that carries the function.
struct Screenshot {};
}  // namespace

void RegisterEngineGfxLua(lua_State* L) {
  lua::ClassBuilder<Screenshot>(L, "Engine.Screenshot")
      .Function("Capture", [](std::string path, std::optional<int> width, std::optional<int> height) {
        engine::RequestScreenshot({std::move(path), width.value_or(0), height.value_or(0)});
      });
}

}  // namespace Brackenly
