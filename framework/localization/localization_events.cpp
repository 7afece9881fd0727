/*
 * Builds the records that report how a dictionary read ended. Create passes a filled value struct
 * to AcquireEventArgs, and Clear puts the same struct back to its defaults.
 */
#include "framework/localization/localization_events.h"

#include <utility>

#include "framework/event/event_args_record.h"

namespace framework {

// The cast limits the assignment to the plain value struct, so its strings and user data are
// released while the event base part is left alone.
void LoadDictionarySuccessEventArgs::Clear() { static_cast<LoadDictionarySuccessArgs&>(*this) = {}; }

LoadDictionarySuccessEventArgs* LoadDictionarySuccessEventArgs::Create(std::string dictionaryAssetName, float duration,
                                                                       std::any userData) {
  return AcquireEventArgs<LoadDictionarySuccessEventArgs>(
      LoadDictionarySuccessArgs{std::move(dictionaryAssetName), duration, std::move(userData)});
}

void LoadDictionaryFailureEventArgs::Clear() { static_cast<LoadDictionaryFailureArgs&>(*this) = {}; }

LoadDictionaryFailureEventArgs* LoadDictionaryFailureEventArgs::Create(std::string dictionaryAssetName,
                                                                       std::string errorMessage, std::any userData) {
  return AcquireEventArgs<LoadDictionaryFailureEventArgs>(
      LoadDictionaryFailureArgs{std::move(dictionaryAssetName), std::move(errorMessage), std::move(userData)});
}

}  // namespace framework
