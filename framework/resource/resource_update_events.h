// Event-pool events of the resource updater: one resource (pack) starting,
// moving on, done or failed. Fired (queued) on the main thread.
#pragma once

#include <cstdint>
#include <string>

#include "framework/event/event_id.h"
#include "framework/event/game_event_args.h"

namespace framework {

// Fields shared by the four events.
struct ResourceUpdateFields {
  std::string Name;          // the resource (pack) name of the version list
  std::string DownloadPath;  // where its download lands (staging)
  std::string DownloadUri;
  std::int64_t CurrentLength = 0;  // compressed bytes received so far
  std::int64_t ZipLength = 0;      // compressed length of the resource
};

// The fields of ResourceUpdateFailureEventArgs.
struct ResourceUpdateFailureFields : ResourceUpdateFields {
  int RetryCount = 0;       // failures of this resource so far, this one included
  int TotalRetryCount = 0;  // failures allowed before it fails for good
  std::string ErrorMessage;
};

class ResourceUpdateStartEventArgs final : public GameEventArgs, public ResourceUpdateFields {
 public:
  static constexpr int EventId = EventIdOf("framework::ResourceUpdateStartEventArgs");
  int Id() const override { return EventId; }
  void Clear() override { static_cast<ResourceUpdateFields&>(*this) = {}; }
  static ResourceUpdateStartEventArgs* Create(const ResourceUpdateFields& fields);
};

class ResourceUpdateChangedEventArgs final : public GameEventArgs, public ResourceUpdateFields {
 public:
  static constexpr int EventId = EventIdOf("framework::ResourceUpdateChangedEventArgs");
  int Id() const override { return EventId; }
  void Clear() override { static_cast<ResourceUpdateFields&>(*this) = {}; }
  static ResourceUpdateChangedEventArgs* Create(const ResourceUpdateFields& fields);
};

class ResourceUpdateSuccessEventArgs final : public GameEventArgs, public ResourceUpdateFields {
 public:
  static constexpr int EventId = EventIdOf("framework::ResourceUpdateSuccessEventArgs");
  int Id() const override { return EventId; }
  void Clear() override { static_cast<ResourceUpdateFields&>(*this) = {}; }
  static ResourceUpdateSuccessEventArgs* Create(const ResourceUpdateFields& fields);
};

class ResourceUpdateFailureEventArgs final : public GameEventArgs, public ResourceUpdateFailureFields {
 public:
  static constexpr int EventId = EventIdOf("framework::ResourceUpdateFailureEventArgs");
  int Id() const override { return EventId; }
  void Clear() override { static_cast<ResourceUpdateFailureFields&>(*this) = {}; }
  static ResourceUpdateFailureEventArgs* Create(const ResourceUpdateFields& fields, int retryCount,
                                                int totalRetryCount, const std::string& errorMessage);
};

}  // namespace framework
