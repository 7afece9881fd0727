// Event-pool events of the web-request manager. Fired (queued) from the
// manager's Update; handlers see them at the event pool's next Update.
#pragma once

#include <any>
#include <string>

#include "framework/event/game_event_args.h"
#include "framework/event/event_id.h"

namespace framework {

// The values of WebRequestStartEventArgs.
struct WebRequestStartArgs {
  int SerialId = 0;
  std::string WebRequestUri;
  std::any UserData;
};

class WebRequestStartEventArgs final : public GameEventArgs, public WebRequestStartArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::WebRequestStartEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static WebRequestStartEventArgs* Create(int serialId, const std::string& webRequestUri, const std::any& userData);
};

// The values of WebRequestSuccessEventArgs.
struct WebRequestSuccessArgs {
  int SerialId = 0;
  std::string WebRequestUri;
  long StatusCode = 0;
  std::string WebResponseBytes;  // the response body, unchanged
  std::any UserData;
};

class WebRequestSuccessEventArgs final : public GameEventArgs, public WebRequestSuccessArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::WebRequestSuccessEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static WebRequestSuccessEventArgs* Create(int serialId, const std::string& webRequestUri, long statusCode,
                                            std::string webResponseBytes, const std::any& userData);
};

// The values of WebRequestFailureEventArgs.
struct WebRequestFailureArgs {
  int SerialId = 0;
  std::string WebRequestUri;
  long StatusCode = 0;  // 0 when no response came (refused, timed out)
  std::string ErrorMessage;
  std::any UserData;
};

class WebRequestFailureEventArgs final : public GameEventArgs, public WebRequestFailureArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::WebRequestFailureEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static WebRequestFailureEventArgs* Create(int serialId, const std::string& webRequestUri, long statusCode,
                                            const std::string& errorMessage, const std::any& userData);
};

}  // namespace framework
