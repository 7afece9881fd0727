// The events that end an asynchronous dictionary read: one success or one
// failure per LocalizationManager::ReadData, delivered through the event pool.
#pragma once

#include <any>
#include <string>

#include "framework/event/event_id.h"
#include "framework/event/game_event_args.h"

namespace framework {

// Every record comes from ReferencePool through its Create(); the event pool
// gives it back after delivery.
// The values of LoadDictionarySuccessEventArgs: the whole dictionary asset
// was added to the manager.
struct LoadDictionarySuccessArgs {
  std::string DictionaryAssetName;
  float Duration = 0.0F;  // seconds from the read request to the end of parsing
  std::any UserData;      // the value given to ReadData, untouched
};

class LoadDictionarySuccessEventArgs final : public GameEventArgs, public LoadDictionarySuccessArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::LoadDictionarySuccessEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static LoadDictionarySuccessEventArgs* Create(std::string dictionaryAssetName, float duration, std::any userData);
};

// The values of LoadDictionaryFailureEventArgs: the asset could not be
// loaded or did not parse; entries added before the failing one stay in the
// manager.
struct LoadDictionaryFailureArgs {
  std::string DictionaryAssetName;
  std::string ErrorMessage;  // names the asset (the reader's warning in the log names the entry)
  std::any UserData;
};

class LoadDictionaryFailureEventArgs final : public GameEventArgs, public LoadDictionaryFailureArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::LoadDictionaryFailureEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static LoadDictionaryFailureEventArgs* Create(std::string dictionaryAssetName, std::string errorMessage,
                                                std::any userData);
};

static_assert(LoadDictionarySuccessEventArgs::EventId != LoadDictionaryFailureEventArgs::EventId);

}  // namespace framework
