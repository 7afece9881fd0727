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

// The values of NetworkConnectedEventArgs.
struct NetworkConnectedArgs {
  NetworkChannel* Channel = nullptr;
  std::any UserData;  // as given to Connect
};

class NetworkConnectedEventArgs final : public GameEventArgs, public NetworkConnectedArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::NetworkConnectedEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static NetworkConnectedEventArgs* Create(NetworkChannel* channel, const std::any& userData);
};

// The values of NetworkClosedEventArgs.
struct NetworkClosedArgs {
  NetworkChannel* Channel = nullptr;
};

class NetworkClosedEventArgs final : public GameEventArgs, public NetworkClosedArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::NetworkClosedEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static NetworkClosedEventArgs* Create(NetworkChannel* channel);
};

// The values of NetworkMissHeartBeatEventArgs.
struct NetworkMissHeartBeatArgs {
  NetworkChannel* Channel = nullptr;
  int MissCount = 0;  // heart beats missed in a row, 1 or more
};

class NetworkMissHeartBeatEventArgs final : public GameEventArgs, public NetworkMissHeartBeatArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::NetworkMissHeartBeatEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static NetworkMissHeartBeatEventArgs* Create(NetworkChannel* channel, int missCount);
};

// The values of NetworkErrorEventArgs.
struct NetworkErrorArgs {
  NetworkChannel* Channel = nullptr;
  NetworkErrorCode ErrorCode = NetworkErrorCode::Unknown;
  int SocketErrorCode = 0;  // the system's error number, 0 when none applies
  std::string ErrorMessage;
};

class NetworkErrorEventArgs final : public GameEventArgs, public NetworkErrorArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::NetworkErrorEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static NetworkErrorEventArgs* Create(NetworkChannel* channel, NetworkErrorCode errorCode, int socketErrorCode,
                                       const std::string& errorMessage);
};

// The values of NetworkCustomErrorEventArgs.
struct NetworkCustomErrorArgs {
  NetworkChannel* Channel = nullptr;
  std::any CustomErrorData;  // what the helper put into customErrorData
};

class NetworkCustomErrorEventArgs final : public GameEventArgs, public NetworkCustomErrorArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::NetworkCustomErrorEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static NetworkCustomErrorEventArgs* Create(NetworkChannel* channel, const std::any& customErrorData);
};

}  // namespace framework
