// Event-pool events of the network channels. Each record names the channel
// it concerns; it is delivered during the network manager's Update, so the
// channel is alive while handlers run.
#pragma once

#include <any>
#include <string>

#include "framework/event/game_event_args.h"
#include "framework/network/network_types.h"
#include "framework/event/event_id.h"

namespace framework {

class NetworkChannel;

class NetworkConnectedEventArgs final : public GameEventArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::NetworkConnectedEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static NetworkConnectedEventArgs* Create(NetworkChannel* channel, const std::any& userData);

  NetworkChannel* Channel = nullptr;
  std::any UserData;  // as given to Connect
};

class NetworkClosedEventArgs final : public GameEventArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::NetworkClosedEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static NetworkClosedEventArgs* Create(NetworkChannel* channel);

  NetworkChannel* Channel = nullptr;
};

class NetworkMissHeartBeatEventArgs final : public GameEventArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::NetworkMissHeartBeatEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static NetworkMissHeartBeatEventArgs* Create(NetworkChannel* channel, int missCount);

  NetworkChannel* Channel = nullptr;
  int MissCount = 0;  // heart beats missed in a row, 1 or more
};

class NetworkErrorEventArgs final : public GameEventArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::NetworkErrorEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static NetworkErrorEventArgs* Create(NetworkChannel* channel, NetworkErrorCode errorCode, int socketErrorCode,
                                       const std::string& errorMessage);

  NetworkChannel* Channel = nullptr;
  NetworkErrorCode ErrorCode = NetworkErrorCode::Unknown;
  int SocketErrorCode = 0;  // the system's error number, 0 when none applies
  std::string ErrorMessage;
};

class NetworkCustomErrorEventArgs final : public GameEventArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::NetworkCustomErrorEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static NetworkCustomErrorEventArgs* Create(NetworkChannel* channel, const std::any& customErrorData);

  NetworkChannel* Channel = nullptr;
  std::any CustomErrorData;  // what the helper put into customErrorData
};

}  // namespace framework
