// Fuzzes TemplateAsset::Parse against the UI component types, then builds
// what parsed into a world.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "engine/template/memory_asset_source.h"
#include "engine/template/template_asset.h"
#include "engine/ui/ui_types.h"

namespace {

struct Setup {
  Setup() {
    engine::RegisterUiTypes(*types);
    // Something for nested templates and asset fields to find.
    assets.AddText("Item.template", R"({"name": "Item", "rect": {}, "components": [{"type": "Image"}]})");
    assets.AddText("Loop.template", R"({"template": "Loop.template"})");
    assets.AddText("Notes.txt", "text");
  }
  std::shared_ptr<engine::ComponentTypeRegistry> types = std::make_shared<engine::ComponentTypeRegistry>();
  engine::MemoryAssetSource assets{types};
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::SetLogLevel(engine::LogLevel::Error);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Setup setup;
  std::string_view json(reinterpret_cast<const char*>(data), size);
  std::shared_ptr<engine::TemplateAsset> asset;
  try {
    asset = engine::TemplateAsset::Parse("Fuzz.template", json, setup.types, &setup.assets);
  } catch (const engine::EngineException&) {
    return 0;  // refused with a message: fine
  }
  engine::World world(setup.types);
  try {
    engine::Instantiate(*asset, world);
  } catch (const engine::EngineException&) {
  }
  return 0;
}
