// The events that end an asynchronous data-table read: one success or one
// failure per ReadData, delivered through the event pool.
#pragma once

#include <any>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/event/event_id.h"
#include "framework/event/game_event_args.h"

namespace framework {

// A table asset was read into its table.
class LoadDataTableSuccessEventArgs final : public GameEventArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::LoadDataTableSuccessEventArgs");
  int Id() const override { return EventId; }

  const std::string& DataTableAssetName() const { return m_DataTableAssetName; }
  // Seconds from the read request to the end of parsing.
  float Duration() const { return m_Duration; }
  // The value given to ReadData, untouched.
  const std::any& UserData() const { return m_UserData; }

  // A record from the reference pool, filled; the event pool releases it.
  static LoadDataTableSuccessEventArgs* Create(std::string dataTableAssetName, float duration, std::any userData);
  void Clear() override;

 private:
  std::string m_DataTableAssetName;
  float m_Duration = 0;
  std::any m_UserData;
};

// A table asset could not be loaded or one of its rows did not parse; rows
// read before the fault stay in the table.
class LoadDataTableFailureEventArgs final : public GameEventArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::LoadDataTableFailureEventArgs");
  int Id() const override { return EventId; }

  const std::string& DataTableAssetName() const { return m_DataTableAssetName; }
  // Names the asset and, for a parse fault, the row, cell and column.
  const std::string& ErrorMessage() const { return m_ErrorMessage; }
  const std::any& UserData() const { return m_UserData; }

  static LoadDataTableFailureEventArgs* Create(std::string dataTableAssetName, std::string errorMessage,
                                               std::any userData);
  void Clear() override;

 private:
  std::string m_DataTableAssetName;
  std::string m_ErrorMessage;
  std::any m_UserData;
};

static_assert(LoadDataTableSuccessEventArgs::EventId != LoadDataTableFailureEventArgs::EventId);

}  // namespace framework
