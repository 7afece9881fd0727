/*
 * Resolves five layer names to numbers in one shared object that the accessors read. The engine's
 * layer table must know the names before the first accessor call, because the results are kept for
 * the rest of the process.
 */
#include "game/entry/constant.h"

#include "engine/scene/layers.h"

namespace Brackenly {
namespace {

// Read from the engine's layer table once, the first time any is asked for.
struct LayerIds {
  std::int32_t defaultId = engine::Layers::NameToLayer(Constant::Layer::DefaultLayerName);
  std::int32_t uiId = engine::Layers::NameToLayer(Constant::Layer::UILayerName);
  std::int32_t characterId = engine::Layers::NameToLayer(Constant::Layer::CharacterLayerName);
  std::int32_t fxId = engine::Layers::NameToLayer(Constant::Layer::FXLayerName);
  std::int32_t renderTextureId = engine::Layers::NameToLayer(Constant::Layer::RenderTextureName);
};

const LayerIds& Ids() {
  // A function-local static delays the lookups past program start-up, and the language makes its
  // first initialization thread-safe.
  static const LayerIds ids;
  return ids;
}

}  // namespace

std::int32_t Constant::Layer::DefaultLayerId() { return Ids().defaultId; }
std::int32_t Constant::Layer::UILayerId() { return Ids().uiId; }
std::int32_t Constant::Layer::CharacterLayerId() { return Ids().characterId; }
std::int32_t Constant::Layer::FXLayerId() { return Ids().fxId; }
std::int32_t Constant::Layer::RenderTextureId() { return Ids().renderTextureId; }

}  // namespace Brackenly
