/*
 * Creates and resets the events a network channel fires. Each event class extends a plain struct
 * of arguments: Create fills that struct by position and passes it to AcquireEventArgs, and Clear
 * overwrites it with an empty one. The order of fields in the structs therefore has to match the
 * order used here.
 */
#include "framework/network/network_events.h"

#include "framework/event/event_id.h"
#include "framework/event/event_args_record.h"
#include "framework/pool/reference_pool.h"

namespace framework {

// Handlers tell the events apart by id alone; a clash must not compile.
static_assert(EventIdsAreDistinct({NetworkConnectedEventArgs::EventId, NetworkClosedEventArgs::EventId,
                                   NetworkMissHeartBeatEventArgs::EventId, NetworkErrorEventArgs::EventId,
                                   NetworkCustomErrorEventArgs::EventId}));

// The switch has no default label, so compilers that check enum switches can warn when a new code
// lacks a name.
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
  // Reached by a value that matches no enumerator, such as one cast from an integer.
  return "Unknown";
}

// Assigning the whole base part resets fields added later as well, and lets go of the user data
// held in the std::any.
void NetworkConnectedEventArgs::Clear() { static_cast<NetworkConnectedArgs&>(*this) = {}; }

NetworkConnectedEventArgs* NetworkConnectedEventArgs::Create(NetworkChannel* channel, const std::any& userData) {
  return AcquireEventArgs<NetworkConnectedEventArgs>(NetworkConnectedArgs{channel, userData});
}

void NetworkClosedEventArgs::Clear() { static_cast<NetworkClosedArgs&>(*this) = {}; }

// Used both after Close and when the session reports the end; the event does not tell the two
// apart.
NetworkClosedEventArgs* NetworkClosedEventArgs::Create(NetworkChannel* channel) {
  return AcquireEventArgs<NetworkClosedEventArgs>(NetworkClosedArgs{channel});
}

void NetworkMissHeartBeatEventArgs::Clear() { static_cast<NetworkMissHeartBeatArgs&>(*this) = {}; }

// The channel raises its count before creating the event, so the first miss arrives as 1.
NetworkMissHeartBeatEventArgs* NetworkMissHeartBeatEventArgs::Create(NetworkChannel* channel, int missCount) {
  return AcquireEventArgs<NetworkMissHeartBeatEventArgs>(NetworkMissHeartBeatArgs{channel, missCount});
}

void NetworkErrorEventArgs::Clear() { static_cast<NetworkErrorArgs&>(*this) = {}; }

// Errors the channel raises itself, for a failed Send or Serialize, carry socket error code 0.
NetworkErrorEventArgs* NetworkErrorEventArgs::Create(NetworkChannel* channel, NetworkErrorCode errorCode,
                                                     int socketErrorCode, const std::string& errorMessage) {
  return AcquireEventArgs<NetworkErrorEventArgs>(NetworkErrorArgs{channel, errorCode, socketErrorCode, errorMessage});
}

void NetworkCustomErrorEventArgs::Clear() { static_cast<NetworkCustomErrorArgs&>(*this) = {}; }

NetworkCustomErrorEventArgs* NetworkCustomErrorEventArgs::Create(NetworkChannel* channel,
                                                                 const std::any& customErrorData) {
  return AcquireEventArgs<NetworkCustomErrorEventArgs>(NetworkCustomErrorArgs{channel, customErrorData});
}

}  // namespace framework
