/*
 * Loads models by data-table id, keeps at most one current instance per id and lets scripts show,
 * move, relayer and release it. LuaSetInit opens the table lookup; LoadModel then marks the id as
 * loading and starts the asset load, whose result is recorded and reported to a script callback.
 * Releasing a loaded id forgets it at once but queues its object, and Update destroys the queued
 * objects one per call. Dictionary and queue hold weak references, so an object destroyed
 * elsewhere is skipped.
 */
#include "game/entity/model_component.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/template/template_asset.h"
#include "framework/core/exception.h"
#include "game/datatable/rows_presentation.h"
#include "game/entry/asset_utility.h"
#include "game/entry/game_entry.h"

namespace Brackenly {
namespace {

constexpr const char* kPoolName = "InvestModelPool";

engine::SceneObject* Live(const std::weak_ptr<engine::SceneObject>& ref) {
  auto locked = ref.lock();
  return locked && locked->IsAlive() ? locked.get() : nullptr;
}

// Every object of the subtree, the root first.
void SetLayerBelow(engine::Transform& transform, int layer) {
  transform.GetSceneObject()->SetLayer(layer);
  for (int i = 0; i < transform.ChildCount(); ++i) SetLayerBelow(*transform.GetChild(i), layer);
}

}  // namespace

engine::ComponentTypeInfo ModelComponent::TypeInfo() {
  return engine::DescribeComponent<ModelComponent>("ModelComponent", {});
}

// m_Life is a shared box holding this pointer. Load callbacks keep a weak reference to it, so a
// result arriving after the destructor can tell that the component is gone.
ModelComponent::ModelComponent() : m_Life(std::make_shared<ModelComponent*>(this)) {}

ModelComponent::~ModelComponent() { *m_Life = nullptr; }

void ModelComponent::Awake() {
  framework::FrameworkComponent::Awake();
  engine::Transform* pool = GetTransform()->Find(kPoolName);
  if (!pool) {
    engine::LogWarning("The model component on '{}' has no child '{}'; it makes one.", GetSceneObject()->GetName(),
                       kPoolName);
    pool = GetWorld().CreateObject(kPoolName, GetTransform())->GetTransform();
  }
  mInvestModelPoolTrans = engine::WeakFrom(pool->GetSceneObject());

  // Both callbacks are built once here and passed along by LoadModel, so Awake has to run before
  // the first load.
  std::weak_ptr<ModelComponent*> life = m_Life;
  m_LoadAssetCallbacks.LoadAssetSuccess = [life](const std::string& assetName,
                                                 const std::shared_ptr<engine::Asset>& asset, float,
                                                 const framework::UserData& userData) {
    auto self = life.lock();
    if (self && *self) {
      (*self)->OnLoadSuccess(assetName, asset, userData);
    } else if (framework::ResourceComponent* resources = GameEntry::Resource()) {
      // Nobody is left to use the asset, but its reference still has to go back to the resource
      // manager.
      resources->UnloadAsset(asset);
    }
  };
  m_LoadAssetCallbacks.LoadAssetFailure = [life](const std::string&, framework::LoadResourceStatus,
                                                 const std::string&, const framework::UserData& userData) {
    if (auto self = life.lock(); self && *self) (*self)->OnLoadFailure(userData);
  };
}

// Null once the pool object is destroyed; OnLoadSuccess then makes no instance.
engine::Transform* ModelComponent::InvestModelPool() const {
  engine::SceneObject* pool = Live(mInvestModelPoolTrans);
  return pool ? pool->GetTransform() : nullptr;
}

void ModelComponent::LuaSetInit(lua::LuaFunction loadSuccess, lua::LuaFunction loadFailure) {
  m_LuaLoadAssetSuccessCallback = std::move(loadSuccess);
  m_LuaLoadAssetFailureCallback = std::move(loadFailure);
  // Until this is set FindRow returns null, and LoadModel returns without a report.
  mDTModel = true;
}

const DRModel* ModelComponent::FindRow(std::int32_t id) const {
  if (!mDTModel) return nullptr;
  framework::DataTableComponent* tables = GameEntry::DataTable();
  const framework::DataTable* table = tables ? tables->GetDataTable<DRModel>() : nullptr;
  if (!table) return nullptr;
  // Rows are shared by the table, which outlives this call.
  return table->GetDataRow<DRModel>(id).get();
}

void ModelComponent::LoadModel(std::int32_t id) {
  const DRModel* row = FindRow(id);
  if (!row) return;
  const std::int32_t assetType = row->AssetType;
  // An id that has an entry reports success at once, without a new load. The entry may have no
  // live object behind it; GetModelSceneObject tells.
  if (mSceneObjectDic.contains(id)) {
    Report(m_LuaLoadAssetSuccessCallback, assetType, id);
    return;
  }
  // The load under way will report for this id. With ids {7, 7} and the first load still running,
  // the second 7 stops here.
  if (mModelBeingLoaded.contains(id)) return;
  framework::ResourceComponent* resources = GameEntry::Resource();
  if (!resources) {
    throw framework::FrameworkException("ModelComponent.LoadModel of model " + std::to_string(id) +
                                        " failed: no resource manager is registered.");
  }
  // Marked before the load starts, so a result delivered inside LoadAsset finds the mark to erase.
  // If LoadAsset throws, the mark is taken back, or later requests for the id would stop at the
  // check above.
  mModelBeingLoaded.insert(id);
  try {
    resources->LoadAsset(AssetUtility::GetModelTemplates(row->AssetDirectory, row->AssetName), m_LoadAssetCallbacks,
                         framework::UserData(Entity::LoadedModelData{assetType, id}));
  } catch (...) {
    mModelBeingLoaded.erase(id);
    throw;
  }
}

void ModelComponent::LoadModel(const std::vector<std::int32_t>& ids) {
  // A throw for one id ends the loop, so the ids after it are not requested.
  for (std::int32_t id : ids) LoadModel(id);
}

void ModelComponent::OnLoadSuccess(const std::string& assetName, const std::shared_ptr<engine::Asset>& asset,
                                   const framework::UserData& userData) {
  // The instance copies what it needs; the manager's reference goes back now.
  if (framework::ResourceComponent* resources = GameEntry::Resource()) resources->UnloadAsset(asset);
  const auto* data = std::any_cast<Entity::LoadedModelData>(&userData);
  if (!data) return;
  mModelBeingLoaded.erase(data->AssetId);
  // An id that already has an entry keeps it, so a second result makes no second instance.
  if (!mSceneObjectDic.contains(data->AssetId)) {
    engine::SceneObject* instance = nullptr;
    // Only the Invest type gets an instance, placed under the pool. Another type gets an entry
    // without one.
    if (data->AssetType == static_cast<std::int32_t>(Entity::ModelAssetType::Invest)) {
      auto modelTemplate = std::dynamic_pointer_cast<engine::TemplateAsset>(asset);
      engine::Transform* pool = InvestModelPool();
      if (!modelTemplate) {
        engine::LogError("The model asset '{}' of model {} is not an object template.", assetName, data->AssetId);
      } else if (pool) {
        instance = engine::Instantiate(*modelTemplate, *pool);
      }
    }
    mSceneObjectDic[data->AssetId] = engine::WeakFrom(instance);
  }
  // Reported last, so the callback can already find the new instance by its id.
  Report(m_LuaLoadAssetSuccessCallback, data->AssetType, data->AssetId);
}

void ModelComponent::OnLoadFailure(const framework::UserData& userData) {
  const auto* data = std::any_cast<Entity::LoadedModelData>(&userData);
  if (!data) return;
  // Unmarked before the report, so the callback may request the same id again.
  mModelBeingLoaded.erase(data->AssetId);
  Report(m_LuaLoadAssetFailureCallback, data->AssetType, data->AssetId);
}

void ModelComponent::Report(const lua::LuaFunction& callback, std::int32_t assetType, std::int32_t id) const {
  if (!callback) return;
  lua::LuaFunction call = callback;  // the callback may replace the stored one while it runs
  call.Call(assetType, id);
}

void ModelComponent::ReadyModelRelease(std::int32_t id) {
  if (mModelBeingLoaded.erase(id) > 0) return;
  auto it = mSceneObjectDic.find(id);
  if (it == mSceneObjectDic.end()) return;
  // The object waits in the queue while its entry goes at once: lookups by id find nothing from
  // here on, and a new LoadModel starts a fresh load.
  if (Live(it->second)) m_RecycleQueue.push_back(it->second);
  mSceneObjectDic.erase(it);
}

void ModelComponent::ReadyModelRelease(const std::vector<std::int32_t>& ids) {
  for (std::int32_t id : ids) ReadyModelRelease(id);
}

void ModelComponent::Update() {
  // Dead entries are dropped until one live object has been destroyed. With one dead and two live
  // entries queued, this call removes the dead one and the first live one, and the next call
  // removes the last.
  while (!m_RecycleQueue.empty()) {
    engine::SceneObject* instance = Live(m_RecycleQueue.front());
    m_RecycleQueue.pop_front();
    if (instance) {
      GetWorld().Destroy(instance);
      return;
    }
  }
}

// Destroys current and queued objects right away instead of one per Update. The script callbacks
// and mDTModel stay, so LoadModel can be used again without another LuaSetInit.
void ModelComponent::ReleaseAll() {
  for (auto& [id, ref] : mSceneObjectDic) {
    if (engine::SceneObject* instance = Live(ref)) GetWorld().DestroyImmediate(instance);
  }
  mSceneObjectDic.clear();
  for (auto& ref : m_RecycleQueue) {
    if (engine::SceneObject* instance = Live(ref)) GetWorld().DestroyImmediate(instance);
  }
  m_RecycleQueue.clear();
  mModelBeingLoaded.clear();
}

// Null stands for an id without an entry, an entry without an instance, or an instance destroyed
// elsewhere. The setters below rely on it and do nothing in these cases.
engine::SceneObject* ModelComponent::GetModelSceneObject(std::int32_t id) const {
  auto it = mSceneObjectDic.find(id);
  return it == mSceneObjectDic.end() ? nullptr : Live(it->second);
}

void ModelComponent::SetLayerRecursively(std::int32_t id, std::int32_t layer) {
  if (engine::SceneObject* instance = GetModelSceneObject(id)) SetLayerBelow(*instance->GetTransform(), layer);
}

void ModelComponent::ShowOrHiddenModelForID(std::int32_t id, bool show) {
  // A hidden instance keeps its entry, so it can be shown again without a load.
  if (engine::SceneObject* instance = GetModelSceneObject(id)) instance->SetActive(show);
}

void ModelComponent::SetModelLocalPoint(std::int32_t id, float x, float y, float z) {
  if (engine::SceneObject* instance = GetModelSceneObject(id)) instance->GetTransform()->SetLocalPosition({x, y, z});
}

void ModelComponent::OnDestroy() {
  // The callbacks go first and the cleared flag closes the table lookup, so LoadModel does nothing
  // from here on.
  m_LuaLoadAssetSuccessCallback = {};
  m_LuaLoadAssetFailureCallback = {};
  mDTModel = false;
  // Marked, not torn down here: this may run inside the teardown of the
  // tree that holds the instances.
  for (auto& [id, ref] : mSceneObjectDic) {
    if (engine::SceneObject* instance = Live(ref)) GetWorld().Destroy(instance);
  }
  for (auto& ref : m_RecycleQueue) {
    if (engine::SceneObject* instance = Live(ref)) GetWorld().Destroy(instance);
  }
  mSceneObjectDic.clear();
  m_RecycleQueue.clear();
  mModelBeingLoaded.clear();
  framework::FrameworkComponent::OnDestroy();
}

}  // namespace Brackenly
