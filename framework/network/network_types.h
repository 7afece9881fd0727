// Small enumerations shared by the network manager, its channels and events.
#pragma once

#include <any>

namespace framework {

enum class ServiceType { Tcp };

enum class AddressFamily { Unknown, IPv4, IPv6 };

// What went wrong, as carried by NetworkErrorEventArgs.
enum class NetworkErrorCode {
  Unknown,
  AddressFamilyError,
  SocketError,
  ConnectError,
  SendError,
  ReceiveError,
  SerializeError,
  DeserializePacketHeaderError,
  DeserializePacketError,
};

// Name of a code, for messages.
const char* NetworkErrorCodeName(NetworkErrorCode code);

using NetworkUserData = std::any;

}  // namespace framework
