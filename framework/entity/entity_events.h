// Event-pool events of the entity manager: show success, failure, update
// and dependency asset, hide complete.
#pragma once

#include <any>
#include <memory>
#include <string>

#include "framework/event/game_event_args.h"
#include "framework/event/event_id.h"

namespace framework {

class Entity;

// Every record comes from ReferencePool through its Create(); the event pool
// gives it back after delivery. Events are delivered a frame or more after
// the fact, so they name the entity by id and hold it only weakly.
// The values of ShowEntitySuccessEventArgs.
struct ShowEntitySuccessArgs {
  int EntityId = 0;
  std::string EntityLogicTypeName;
  std::weak_ptr<Entity> EntityRef;
  float Duration = 0.0F;  // seconds from the show request to the shown entity
  std::any UserData;
};

class ShowEntitySuccessEventArgs final : public GameEventArgs, public ShowEntitySuccessArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::ShowEntitySuccessEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static ShowEntitySuccessEventArgs* Create(Entity& entity, const std::string& entityLogicTypeName, float duration,
                                            const std::any& userData);

  // The shown entity, or null once it has been torn down.
  Entity* GetEntity() const;
};

// The values of ShowEntityFailureEventArgs.
struct ShowEntityFailureArgs {
  int EntityId = 0;
  std::string EntityLogicTypeName;
  std::string EntityAssetName;
  std::string EntityGroupName;
  std::string ErrorMessage;
  std::any UserData;
};

class ShowEntityFailureEventArgs final : public GameEventArgs, public ShowEntityFailureArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::ShowEntityFailureEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static ShowEntityFailureEventArgs* Create(int entityId, const std::string& entityLogicTypeName,
                                            const std::string& entityAssetName, const std::string& entityGroupName,
                                            const std::string& errorMessage, const std::any& userData);
};

// The values of ShowEntityUpdateEventArgs.
struct ShowEntityUpdateArgs {
  int EntityId = 0;
  std::string EntityLogicTypeName;
  std::string EntityAssetName;
  std::string EntityGroupName;
  float Progress = 0.0F;  // 0 to 1
  std::any UserData;
};

class ShowEntityUpdateEventArgs final : public GameEventArgs, public ShowEntityUpdateArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::ShowEntityUpdateEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static ShowEntityUpdateEventArgs* Create(int entityId, const std::string& entityLogicTypeName,
                                           const std::string& entityAssetName, const std::string& entityGroupName,
                                           float progress, const std::any& userData);
};

// The values of ShowEntityDependencyAssetEventArgs.
struct ShowEntityDependencyAssetArgs {
  int EntityId = 0;
  std::string EntityLogicTypeName;
  std::string EntityAssetName;
  std::string EntityGroupName;
  std::string DependencyAssetName;
  int LoadedCount = 0;
  int TotalCount = 0;
  std::any UserData;
};

class ShowEntityDependencyAssetEventArgs final : public GameEventArgs, public ShowEntityDependencyAssetArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::ShowEntityDependencyAssetEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static ShowEntityDependencyAssetEventArgs* Create(int entityId, const std::string& entityLogicTypeName,
                                                    const std::string& entityAssetName,
                                                    const std::string& entityGroupName,
                                                    const std::string& dependencyAssetName, int loadedCount,
                                                    int totalCount, const std::any& userData);
};

// The values of HideEntityCompleteEventArgs.
struct HideEntityCompleteArgs {
  int EntityId = 0;
  std::string EntityAssetName;
  std::string EntityGroupName;
  std::any UserData;
};

class HideEntityCompleteEventArgs final : public GameEventArgs, public HideEntityCompleteArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::HideEntityCompleteEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static HideEntityCompleteEventArgs* Create(int entityId, const std::string& entityAssetName,
                                             const std::string& entityGroupName, const std::any& userData);
};

}  // namespace framework
