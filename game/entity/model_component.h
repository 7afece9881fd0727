// The investment scene's decorative models by DRModel row id: one live
// instance per id under "InvestModelPool", loaded on request and destroyed
// again one per frame after release. The scripts drive it and hear back
// through two callbacks.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/component_types.h"
#include "engine/scene/scene_object.h"
#include "framework/components/framework_component.h"
#include "framework/resource/load_asset_callbacks.h"
#include "lua/binding/lua_ref.h"

namespace Brackenly {

class DRModel;

namespace Entity {

enum class ModelAssetType : std::uint8_t { None = 0, Invest = 1 };

// User data of a model load.
struct LoadedModelData {
  std::int32_t AssetType = 0;
  std::int32_t AssetId = 0;
};

}  // namespace Entity

// Main-thread only. A release during a load only drops the loading mark:
// the arriving model is still built, registered and reported. An arrival
// for an id that already has its instance (a second load started after
// such a release) builds nothing more and is reported as loaded.
class ModelComponent final : public framework::FrameworkComponent {
 public:
  const char* TypeName() const override { return "ModelComponent"; }
  static engine::ComponentTypeInfo TypeInfo();

  ModelComponent();
  ~ModelComponent() override;

  // Stores both callbacks (each called with the asset type and the model
  // id; nil is none) and takes the DRModel table.
  void LuaSetInit(lua::LuaFunction loadSuccess, lua::LuaFunction loadFailure);
  // Loads the model of DRModel row `id`: an id without a row is ignored; a
  // loaded one is reported at once; a loading one is left to its load.
  void LoadModel(std::int32_t id);
  void LoadModel(const std::vector<std::int32_t>& ids);
  // A loading id only loses its loading mark; a loaded one is queued for
  // destruction (one per frame) and forgotten.
  void ReadyModelRelease(std::int32_t id);
  void ReadyModelRelease(const std::vector<std::int32_t>& ids);
  // Destroys every instance, loaded and queued, at once and forgets every load.
  void ReleaseAll();

  bool IsLoadingModel(std::int32_t id) const { return mModelBeingLoaded.contains(id); }
  // The instance, or null (no entry, or a model of no instantiable type).
  engine::SceneObject* GetModelSceneObject(std::int32_t id) const;
  // These do nothing for an id without an instance.
  void SetLayerRecursively(std::int32_t id, std::int32_t layer);
  void ShowOrHiddenModelForID(std::int32_t id, bool show);
  void SetModelLocalPoint(std::int32_t id, float x, float y, float z);

  // Instances waiting in the release queue.
  int RecycleQueueCount() const { return static_cast<int>(m_RecycleQueue.size()); }
  // The parent of every instance.
  engine::Transform* InvestModelPool() const;

 protected:
  void Awake() override;
  // Destroys at most one released instance.
  void Update() override;
  void OnDestroy() override;

 private:
  const DRModel* FindRow(std::int32_t id) const;
  void OnLoadSuccess(const std::string& assetName, const std::shared_ptr<engine::Asset>& asset,
                     const framework::UserData& userData);
  void OnLoadFailure(const framework::UserData& userData);
  void Report(const lua::LuaFunction& callback, std::int32_t assetType, std::int32_t id) const;

  std::weak_ptr<engine::SceneObject> mInvestModelPoolTrans;
  std::unordered_map<std::int32_t, std::weak_ptr<engine::SceneObject>> mSceneObjectDic;
  std::set<std::int32_t> mModelBeingLoaded;
  std::deque<std::weak_ptr<engine::SceneObject>> m_RecycleQueue;
  // The DRModel table is taken in LuaSetInit; it is looked up at each use,
  // so a table destroyed meanwhile is never read.
  bool mDTModel = false;
  framework::LoadAssetCallbacks m_LoadAssetCallbacks;
  lua::LuaFunction m_LuaLoadAssetSuccessCallback;
  lua::LuaFunction m_LuaLoadAssetFailureCallback;
  // Load callbacks may arrive after this component is gone: they hold it weakly.
  std::shared_ptr<ModelComponent*> m_Life;
};

}  // namespace Brackenly
