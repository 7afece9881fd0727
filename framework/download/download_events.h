// Event-pool events of the download manager, fired (queued) from its Update.
#pragma once

#include <any>
#include <cstdint>
#include <string>

#include "framework/event/game_event_args.h"
#include "framework/event/event_id.h"

namespace framework {

// Fields shared by the four download events.
struct DownloadEventFields {
  // The number AddDownload returned, which RemoveDownload also takes.
  int SerialId = 0;
  std::string DownloadPath;  // the final file
  std::string DownloadUri;
  // Starts at the size of the partial file and drops to 0 if the server sends the whole file
  // again.
  std::int64_t CurrentLength = 0;  // bytes in the file so far, resumed ones included
  std::any UserData;
};

// The fields of DownloadFailureEventArgs.
struct DownloadFailureFields : DownloadEventFields {
  std::string ErrorMessage;
};

// Fired on the first attempt only, with the resume offset as CurrentLength; a restart from an
// unusable partial file does not repeat it.
class DownloadStartEventArgs final : public GameEventArgs, public DownloadEventFields {
 public:
  static constexpr int EventId = EventIdOf("framework::DownloadStartEventArgs");
  int Id() const override { return EventId; }
  // Assigning through the base record resets just the download fields, which also lets go of the
  // user data.
  void Clear() override { static_cast<DownloadEventFields&>(*this) = {}; }
  static DownloadStartEventArgs* Create(const DownloadEventFields& fields);
};

// Fired when the length differs from the last one reported, so an idle transfer sends none.
class DownloadUpdateEventArgs final : public GameEventArgs, public DownloadEventFields {
 public:
  static constexpr int EventId = EventIdOf("framework::DownloadUpdateEventArgs");
  int Id() const override { return EventId; }
  void Clear() override { static_cast<DownloadEventFields&>(*this) = {}; }
  static DownloadUpdateEventArgs* Create(const DownloadEventFields& fields);
};

// Fired once the temporary file has been moved to DownloadPath.
class DownloadSuccessEventArgs final : public GameEventArgs, public DownloadEventFields {
 public:
  static constexpr int EventId = EventIdOf("framework::DownloadSuccessEventArgs");
  int Id() const override { return EventId; }
  void Clear() override { static_cast<DownloadEventFields&>(*this) = {}; }
  static DownloadSuccessEventArgs* Create(const DownloadEventFields& fields);
};

// Covers failures in setup, transfer and the final move alike.
class DownloadFailureEventArgs final : public GameEventArgs, public DownloadFailureFields {
 public:
  static constexpr int EventId = EventIdOf("framework::DownloadFailureEventArgs");
  int Id() const override { return EventId; }
  // Resets the wider record, so the error message is cleared too.
  void Clear() override { static_cast<DownloadFailureFields&>(*this) = {}; }
  static DownloadFailureEventArgs* Create(const DownloadEventFields& fields, const std::string& errorMessage);
};

}  // namespace framework
