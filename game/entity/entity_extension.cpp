/*
 * Turns an EntityData record into a show request: its type id selects a DREntity row, the row
 * gives the asset path, and the record travels along as user data. ShowEntity takes the record
 * over and gives it back itself when no request gets through. For a show that fails later,
 * ReleaseFailedShowData unpacks the same pointer from the user data.
 */
#include "game/entity/entity_extension.h"

#include <string>

#include "framework/core/exception.h"
#include "framework/pool/reference_pool.h"
#include "game/datatable/rows_presentation.h"
#include "game/entry/asset_utility.h"
#include "game/entry/game_entry.h"

namespace Brackenly::Entity {
namespace {

// A missing component, an unloaded table and an unknown id all give null, so ShowEntity treats
// them alike.
std::shared_ptr<const DREntity> FindEntityRow(std::int32_t typeId) {
  framework::DataTableComponent* dataTables = GameEntry::DataTable();
  if (!dataTables) return nullptr;
  const framework::DataTable* table = dataTables->GetDataTable<DREntity>();
  return table ? table->GetDataRow<DREntity>(typeId) : nullptr;
}

// A record that did not come from the pool is left untouched.
void Release(EntityData* data) {
  if (data && data->IsAcquiredFromPool()) framework::ReferencePool::Release(data);
}

}  // namespace

BRKEntity* EntityExtension::GetGameEntity(framework::EntityManager& entityComponent, std::int32_t entityId) {
  // An entity with a logic class outside BRKEntity also gives null, as the cast fails.
  return dynamic_cast<BRKEntity*>(entityComponent.GetEntity(entityId));
}

void EntityExtension::HideEntity(framework::EntityManager& entityComponent, const BRKEntity& entity) {
  entityComponent.HideEntity(entity);
}

void EntityExtension::AttachEntity(framework::EntityManager& entityComponent, const BRKEntity& entity,
                                   std::int32_t ownerId, const std::string& parentTransformPath, std::any userData) {
  // Only the id is passed on below, so the object itself has to be checked here.
  if (!entityComponent.IsValidEntity(&entity)) {
    throw framework::FrameworkException("Failed to attach entity " + std::to_string(entity.Id()) + " to entity " +
                                        std::to_string(ownerId) + ": it is not a shown entity.");
  }
  entityComponent.AttachEntity(entity.Id(), ownerId, parentTransformPath, std::move(userData));
}

void EntityExtension::ShowEntity(framework::EntityManager& entityComponent, const std::string& logicType,
                                 const std::string& entityGroup, int priority, EntityData* data) {
  if (!data) return;
  std::shared_ptr<const DREntity> row = FindEntityRow(data->TypeId());
  if (!row) {
    Release(data);  // no show, no event: nobody else would give it back
    return;
  }
  const std::string asset = AssetUtility::GetEntityAsset(row->AssetDirectory, row->AssetName);
  try {
    // The any must hold exactly an EntityData*, the type that BRKEntity::OnShow and
    // ReleaseFailedShowData ask for; any_cast does not match a pointer to a derived class.
    entityComponent.ShowEntity(data->Id(), logicType, asset, entityGroup, priority, std::any(data));
  } catch (...) {
    Release(data);
    throw;
  }
}

void EntityExtension::ReleaseFailedShowData(const std::any& userData) {
  if (EntityData* const* data = std::any_cast<EntityData*>(&userData)) Release(*data);
}

}  // namespace Brackenly::Entity
