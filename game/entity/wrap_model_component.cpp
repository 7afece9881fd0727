#include "game/entity/wrap_model_component.h"

#include <cstdint>
#include <vector>

#include "game/entity/model_component.h"
#include "lua/binding/binding.h"

namespace Brackenly {

void RegisterModelComponentLua(lua_State* L) {
  using Entity::ModelAssetType;
  lua::EnumBuilder<ModelAssetType>(L, "Brackenly.ModelAssetType")
      .Value("None", ModelAssetType::None)
      .Value("Invest", ModelAssetType::Invest);

  using M = ModelComponent;
  using Ids = std::vector<std::int32_t>;
  lua::ClassBuilder<M>(L, "Brackenly.ModelComponent")
      .Base<engine::Component>()
      .Method("LuaSetInit", &M::LuaSetInit)
      .Method("LoadModel", [](M& m, std::int32_t id) { m.LoadModel(id); })
      .Method("LoadModel", [](M& m, const Ids& ids) { m.LoadModel(ids); })
      .Method("ReadyModelRelease", [](M& m, std::int32_t id) { m.ReadyModelRelease(id); })
      .Method("ReadyModelRelease", [](M& m, const Ids& ids) { m.ReadyModelRelease(ids); })
      .Method("ReleaseAll", &M::ReleaseAll)
      .Method("IsLoadingModel", &M::IsLoadingModel)
      .Method("GetModelSceneObject", &M::GetModelSceneObject)
      .Method("SetLayerRecursively", &M::SetLayerRecursively)
      .Method("ShowOrHiddenModelForID", &M::ShowOrHiddenModelForID)
      .Method("SetModelLocalPoint", &M::SetModelLocalPoint);
}

}  // namespace Brackenly
