// The channel events the scripts receive with a channel's name.
#pragma once

#include <cstdint>

namespace Brackenly::Network {

enum class MessagersTpye : std::int32_t {
  SendHeartBeat = 0,           // the channel asks for a heartbeat; the scripts build and send it
  OnNetworkConnected = 1,
  OnNetworkClosed = 2,
  OnNetworkMissHeartBeat = 3,  // 3 or more heartbeats in a row went unanswered
  OnNetworkError = 4,
  OnNetworkCustomError = 5,
};

}  // namespace Brackenly::Network
