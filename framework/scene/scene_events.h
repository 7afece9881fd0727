// Event-pool events of the scene manager: load success, failure, update and
// dependency, unload success and failure.
#pragma once

#include <any>
#include <string>

#include "framework/event/event_id.h"
#include "framework/event/game_event_args.h"

namespace framework {

// Every record comes from ReferencePool through its Create(); the event pool
// gives it back after delivery.
// The values of LoadSceneSuccessEventArgs.
struct LoadSceneSuccessArgs {
  // The name as given to LoadScene, which is also the key SceneManager tracks the scene by.
  std::string SceneAssetName;
  float Duration = 0.0F;  // seconds from the load request to the instantiated scene
  // The value passed with the LoadScene request, so a handler can match the result to its request.
  std::any UserData;
};

// Joins the event identity from GameEventArgs with the plain values. Keeping the values in their
// own base lets Clear reset them in one assignment, and a field added there is covered without
// touching Clear.
class LoadSceneSuccessEventArgs final : public GameEventArgs, public LoadSceneSuccessArgs {
 public:
  // Derived from the literal, not from the class name, so renaming the class alone leaves the id
  // unchanged. A new event's id also belongs in the static_assert list in scene_events.cpp.
  static constexpr int EventId = EventIdOf("framework::LoadSceneSuccessEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static LoadSceneSuccessEventArgs* Create(const std::string& sceneAssetName, float duration, const std::any& userData);
};

// The values of LoadSceneFailureEventArgs.
struct LoadSceneFailureArgs {
  std::string SceneAssetName;
  // A full sentence naming the scene and the reason, such as "Failed to load scene 'X': it is
  // already loaded."
  std::string ErrorMessage;
  std::any UserData;
};

// Also reports refused requests, for which no asset load was started.
class LoadSceneFailureEventArgs final : public GameEventArgs, public LoadSceneFailureArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::LoadSceneFailureEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static LoadSceneFailureEventArgs* Create(const std::string& sceneAssetName, const std::string& errorMessage,
                                           const std::any& userData);
};

// The values of LoadSceneUpdateEventArgs.
struct LoadSceneUpdateArgs {
  std::string SceneAssetName;
  // SceneManager reports only the value 1, queued just before the success event.
  float Progress = 0.0F;  // 0 to 1
  std::any UserData;
};

// Not sent for a load that fails, because it is queued only once the scene has been instantiated.
class LoadSceneUpdateEventArgs final : public GameEventArgs, public LoadSceneUpdateArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::LoadSceneUpdateEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static LoadSceneUpdateEventArgs* Create(const std::string& sceneAssetName, float progress, const std::any& userData);
};

// The values of LoadSceneDependencyAssetEventArgs.
struct LoadSceneDependencyAssetArgs {
  std::string SceneAssetName;
  std::string DependencyAssetName;
  // Both counts are passed on as the instantiator reported them, without a range check.
  int LoadedCount = 0;
  int TotalCount = 0;
  std::any UserData;
};

// Can precede a failure as well as a success: dependencies reported before the instantiator fails
// are still delivered.
class LoadSceneDependencyAssetEventArgs final : public GameEventArgs, public LoadSceneDependencyAssetArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::LoadSceneDependencyAssetEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static LoadSceneDependencyAssetEventArgs* Create(const std::string& sceneAssetName,
                                                   const std::string& dependencyAssetName, int loadedCount,
                                                   int totalCount, const std::any& userData);
};

// The values of UnloadSceneSuccessEventArgs.
struct UnloadSceneSuccessArgs {
  std::string SceneAssetName;
  std::any UserData;
};

// Fired after the scene has been torn down and its asset given back.
class UnloadSceneSuccessEventArgs final : public GameEventArgs, public UnloadSceneSuccessArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::UnloadSceneSuccessEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static UnloadSceneSuccessEventArgs* Create(const std::string& sceneAssetName, const std::any& userData);
};

// The values of UnloadSceneFailureEventArgs.
struct UnloadSceneFailureArgs {
  std::string SceneAssetName;
  std::string ErrorMessage;
  // The value from the UnloadScene request, not the one given when the scene was loaded.
  std::any UserData;
};

// After a failed teardown the scene is still loaded; after a refused request its state is
// unchanged.
class UnloadSceneFailureEventArgs final : public GameEventArgs, public UnloadSceneFailureArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::UnloadSceneFailureEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static UnloadSceneFailureEventArgs* Create(const std::string& sceneAssetName, const std::string& errorMessage,
                                             const std::any& userData);
};

}  // namespace framework
