/*
 * Builds and resets the two events that report the end of a table read. Create packs its arguments
 * into the plain values struct and passes that to AcquireEventArgs, and Clear puts the same struct
 * back to its defaults.
 */
#include "framework/datatable/data_table_events.h"

#include <utility>

#include "framework/event/event_args_record.h"

namespace framework {

// Assigns only the values base, which releases the name and user data and leaves the GameEventArgs
// part alone.
void LoadDataTableSuccessEventArgs::Clear() { static_cast<LoadDataTableSuccessArgs&>(*this) = {}; }

LoadDataTableSuccessEventArgs* LoadDataTableSuccessEventArgs::Create(std::string dataTableAssetName, float duration,
                                                                     std::any userData) {
  return AcquireEventArgs<LoadDataTableSuccessEventArgs>(
      LoadDataTableSuccessArgs{std::move(dataTableAssetName), duration, std::move(userData)});
}

void LoadDataTableFailureEventArgs::Clear() { static_cast<LoadDataTableFailureArgs&>(*this) = {}; }

LoadDataTableFailureEventArgs* LoadDataTableFailureEventArgs::Create(std::string dataTableAssetName,
                                                                     std::string errorMessage, std::any userData) {
  return AcquireEventArgs<LoadDataTableFailureEventArgs>(
      LoadDataTableFailureArgs{std::move(dataTableAssetName), std::move(errorMessage), std::move(userData)});
}

}  // namespace framework
