// The events that end an asynchronous dictionary read: one success or one
// failure per LocalizationManager::ReadData, delivered through the event pool.
#pragma once

#include <any>
#include <string>

#include "framework/event/event_id.h"
#include "framework/event/game_event_args.h"

namespace framework {

// The whole dictionary asset was added to the manager.
class LoadDictionarySuccessEventArgs final : public GameEventArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::LoadDictionarySuccessEventArgs");
  int Id() const override { return EventId; }

  const std::string& DictionaryAssetName() const { return m_DictionaryAssetName; }
  // Seconds from the read request to the end of parsing.
  float Duration() const { return m_Duration; }
  // The value given to ReadData, untouched.
  const std::any& UserData() const { return m_UserData; }

  // A record from the reference pool, filled; the event pool releases it.
  static LoadDictionarySuccessEventArgs* Create(std::string dictionaryAssetName, float duration, std::any userData);
  void Clear() override;

 private:
  std::string m_DictionaryAssetName;
  float m_Duration = 0;
  std::any m_UserData;
};

// The asset could not be loaded or did not parse; entries added before the
// failing one stay in the manager.
class LoadDictionaryFailureEventArgs final : public GameEventArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::LoadDictionaryFailureEventArgs");
  int Id() const override { return EventId; }

  const std::string& DictionaryAssetName() const { return m_DictionaryAssetName; }
  // Names the asset (the reader's warning in the log names the entry).
  const std::string& ErrorMessage() const { return m_ErrorMessage; }
  const std::any& UserData() const { return m_UserData; }

  static LoadDictionaryFailureEventArgs* Create(std::string dictionaryAssetName, std::string errorMessage,
                                                std::any userData);
  void Clear() override;

 private:
  std::string m_DictionaryAssetName;
  std::string m_ErrorMessage;
  std::any m_UserData;
};

static_assert(LoadDictionarySuccessEventArgs::EventId != LoadDictionaryFailureEventArgs::EventId);

}  // namespace framework
