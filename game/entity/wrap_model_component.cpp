/*
 * Publishes the model component and its asset kinds to Lua. Scripts set the two report functions
 * first, which also takes the model table, then load, place and release models by row id.
 */
#include "game/entity/wrap_model_component.h"

#include <cstdint>
#include <vector>

#include "game/entity/model_component.h"
#include "lua/binding/binding.h"

namespace Brackenly {

void RegisterModelComponentLua(lua_State* L) {
  using Entity::ModelAssetType;
  // The report functions receive the asset type as a plain integer, and these names give its
  // values: Invest arrives as 1.
  lua::EnumBuilder<ModelAssetType>(L, "Brackenly.ModelAssetType")
      .Doc("The kinds of model the model component loads.")
      .Value("None", ModelAssetType::None)
      .Value("Invest", ModelAssetType::Invest);

  using M = ModelComponent;
  using Ids = std::vector<std::int32_t>;
  // LoadModel and ReadyModelRelease are overloaded in C++, so a bare member pointer would be
  // ambiguous; each lambda settles on one overload, for a single id or for a list. Releasing an id
  // that is still loading does not stop the load: IsLoadingModel turns false, yet the model still
  // arrives and is reported. The three placing calls do nothing for an id without an instance, so
  // scripts make them after the load report.
  lua::ClassBuilder<M>(L, "Brackenly.ModelComponent")
      .Doc("Loads, places and releases investment models by DRModel row id (GameEntry.ModelMgr).")
      .Base<engine::Component>()
      .Method("LuaSetInit", &M::LuaSetInit)
      .Doc("Sets the functions told about each model load and takes the DRModel table.",
           {"onLoaded: fun(assetType: integer, modelId: integer)",
            "onFailed: fun(assetType: integer, modelId: integer)"})
      .Method("LoadModel", [](M& m, std::int32_t id) { m.LoadModel(id); })
      .Doc("Loads the model of a DRModel row; an id without a row is ignored, a loaded one is reported at once.",
           {"modelId"})
      .Method("LoadModel", [](M& m, const Ids& ids) { m.LoadModel(ids); })
      .Doc("Loads the models of several DRModel rows.", {"modelIds"})
      .Method("ReadyModelRelease", [](M& m, std::int32_t id) { m.ReadyModelRelease(id); })
      .Doc("Queues a loaded model for destruction (one per frame) and forgets it.", {"modelId"})
      .Method("ReadyModelRelease", [](M& m, const Ids& ids) { m.ReadyModelRelease(ids); })
      .Doc("Queues several loaded models for destruction and forgets them.", {"modelIds"})
      .Method("ReleaseAll", &M::ReleaseAll)
      .Doc("Destroys every model at once and forgets every load.")
      .Method("IsLoadingModel", &M::IsLoadingModel)
      .Doc("True while the model of that id loads.", {"modelId"})
      .Method("GetModelSceneObject", &M::GetModelSceneObject)
      .Doc("The model's scene object, or nil.", {"modelId"})
      .Method("SetLayerRecursively", &M::SetLayerRecursively)
      .Doc("Puts the model and everything below it on a layer.", {"modelId", "layer"})
      .Method("ShowOrHiddenModelForID", &M::ShowOrHiddenModelForID)
      .Doc("Shows or hides the model.", {"modelId", "show"})
      .Method("SetModelLocalPoint", &M::SetModelLocalPoint)
      .Doc("Moves the model to a local position under the model pool.", {"modelId", "x", "y", "z"});
}

}  // namespace Brackenly
