#include "framework/network/network_events.h"

#include "framework/event/event_id.h"
#include "framework/pool/reference_pool.h"

namespace framework {

// Handlers tell the events apart by id alone; a clash must not compile.
static_assert(EventIdsAreDistinct({NetworkConnectedEventArgs::EventId, NetworkClosedEventArgs::EventId,
                                   NetworkMissHeartBeatEventArgs::EventId, NetworkErrorEventArgs::EventId,
                                   NetworkCustomErrorEventArgs::EventId}));

const char* NetworkErrorCodeName(NetworkErrorCode code) {
  switch (code) {
    case NetworkErrorCode::Unknown: return "Unknown";
    case NetworkErrorCode::AddressFamilyError: return "AddressFamilyError";
    case NetworkErrorCode::SocketError: return "SocketError";
    case NetworkErrorCode::ConnectError: return "ConnectError";
    case NetworkErrorCode::SendError: return "SendError";
    case NetworkErrorCode::ReceiveError: return "ReceiveError";
    case NetworkErrorCode::SerializeError: return "SerializeError";
    case NetworkErrorCode::DeserializePacketHeaderError: return "DeserializePacketHeaderError";
    case NetworkErrorCode::DeserializePacketError: return "DeserializePacketError";
  }
  return "Unknown";
}

void NetworkConnectedEventArgs::Clear() {
  Channel = nullptr;
  UserData.reset();
}

NetworkConnectedEventArgs* NetworkConnectedEventArgs::Create(NetworkChannel* channel, const std::any& userData) {
  auto* e = ReferencePool::Acquire<NetworkConnectedEventArgs>();
  e->Channel = channel;
  e->UserData = userData;
  return e;
}

void NetworkClosedEventArgs::Clear() { Channel = nullptr; }

NetworkClosedEventArgs* NetworkClosedEventArgs::Create(NetworkChannel* channel) {
  auto* e = ReferencePool::Acquire<NetworkClosedEventArgs>();
  e->Channel = channel;
  return e;
}

void NetworkMissHeartBeatEventArgs::Clear() {
  Channel = nullptr;
  MissCount = 0;
}

NetworkMissHeartBeatEventArgs* NetworkMissHeartBeatEventArgs::Create(NetworkChannel* channel, int missCount) {
  auto* e = ReferencePool::Acquire<NetworkMissHeartBeatEventArgs>();
  e->Channel = channel;
  e->MissCount = missCount;
  return e;
}

void NetworkErrorEventArgs::Clear() {
  Channel = nullptr;
  ErrorCode = NetworkErrorCode::Unknown;
  SocketErrorCode = 0;
  ErrorMessage.clear();
}

NetworkErrorEventArgs* NetworkErrorEventArgs::Create(NetworkChannel* channel, NetworkErrorCode errorCode,
                                                     int socketErrorCode, const std::string& errorMessage) {
  auto* e = ReferencePool::Acquire<NetworkErrorEventArgs>();
  e->Channel = channel;
  e->ErrorCode = errorCode;
  e->SocketErrorCode = socketErrorCode;
  e->ErrorMessage = errorMessage;
  return e;
}

void NetworkCustomErrorEventArgs::Clear() {
  Channel = nullptr;
  CustomErrorData.reset();
}

NetworkCustomErrorEventArgs* NetworkCustomErrorEventArgs::Create(NetworkChannel* channel,
                                                                 const std::any& customErrorData) {
  auto* e = ReferencePool::Acquire<NetworkCustomErrorEventArgs>();
  e->Channel = channel;
  e->CustomErrorData = customErrorData;
  return e;
}

}  // namespace framework
