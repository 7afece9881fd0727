// Engine.Screenshot.Capture(path [, width, height]): after the current frame
// the runner renders it headless (or through the window) and writes the PNG.
// The path is confined like the scripts' own files: inside the persistent
// data folder (a relative name lands there).
#include "game/luahost/wrap_engine_gfx.h"

#include <optional>
#include <string>

#include "engine/core/exception.h"
#include "engine/gfx/screenshot_requests.h"
#include "framework/core/app_environment.h"
#include "game/luahost/lua_sandbox.h"
#include "lua/binding/binding.h"

namespace Brackenly {
namespace {
// A class with no instances: the table that carries the function.
struct Screenshot {};

void Capture(std::string path, std::optional<int> width, std::optional<int> height) {
  if (path.empty()) throw engine::EngineException("Invalid screenshot path ''; expected a PNG file name.");
  const auto& environment = framework::AppEnvironment::Current();
  std::string why;
  const auto resolved =
      ResolveSandboxPath({environment.PersistentDataPath, environment.AssetRoot}, path, true, why);
  if (!resolved) throw engine::EngineException("Failed to take the screenshot '" + path + "': " + why);
  engine::RequestScreenshot({resolved->string(), width.value_or(0), height.value_or(0)});
}
}  // namespace

void RegisterEngineGfxLua(lua_State* L) {
  lua::ClassBuilder<Screenshot>(L, "Engine.Screenshot")
      .Doc("Pictures of the game's frames, rendered without a display.")
      .Function("Capture", &Capture)
      .Doc("Writes the current frame as a PNG after the frame ends; the path lies in the persistent folder, width and "
           "height default to the screen size.",
           {"path", "width", "height"});
}

}  // namespace Brackenly
