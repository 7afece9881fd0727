// The events that end an asynchronous data-table read: one success or one
// failure per ReadData, delivered through the event pool.
#pragma once

#include <any>
#include <string>

#include "framework/event/event_id.h"
#include "framework/event/game_event_args.h"

namespace framework {

// Every record comes from ReferencePool through its Create(); the event pool
// gives it back after delivery.
// The values of LoadDataTableSuccessEventArgs: a table asset was read into
// its table.
struct LoadDataTableSuccessArgs {
  std::string DataTableAssetName;
  float Duration = 0.0F;  // seconds from the read request to the end of parsing
  std::any UserData;      // the value given to ReadData, untouched
};

class LoadDataTableSuccessEventArgs final : public GameEventArgs, public LoadDataTableSuccessArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::LoadDataTableSuccessEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static LoadDataTableSuccessEventArgs* Create(std::string dataTableAssetName, float duration, std::any userData);
};

// The values of LoadDataTableFailureEventArgs: a table asset could not be
// loaded or one of its rows did not parse; rows read before the fault stay
// in the table.
struct LoadDataTableFailureArgs {
  std::string DataTableAssetName;
  std::string ErrorMessage;  // names the asset and, for a parse fault, the row, cell and column
  std::any UserData;
};

class LoadDataTableFailureEventArgs final : public GameEventArgs, public LoadDataTableFailureArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::LoadDataTableFailureEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static LoadDataTableFailureEventArgs* Create(std::string dataTableAssetName, std::string errorMessage,
                                               std::any userData);
};

static_assert(LoadDataTableSuccessEventArgs::EventId != LoadDataTableFailureEventArgs::EventId);

}  // namespace framework
