// The packets of the game's channels: outgoing client-to-server and incoming
// server-to-client bodies, both pooled records holding opaque bytes that
// only the scripts understand.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/network/memory_stream.h"
#include "framework/network/packet.h"
#include "game/network/packet_header.h"

namespace Brackenly::Network {

class PacketBase : public framework::Packet {
 public:
  virtual Network::PacketType PacketType() const = 0;
};

// A body kept by a pooled packet keeps its capacity for the next use, up to
// this size; a larger one is freed when the packet goes back to the pool.
inline constexpr std::size_t kRetainedBodyCapacity = 64 * 1024;

class CSPacketBase final : public PacketBase {
 public:
  Network::PacketType PacketType() const override { return Network::PacketType::ClientToServer; }
  int Id() const override { return mHandleMessageID; }
  const std::string& Data() const { return mBytes; }
  std::int32_t PacketLength() const { return mPacketLength; }

  // The 32-bit id given by the scripts (only its low 16 bits travel) and the body.
  void Initialize(std::int32_t handleMessageID, std::string_view data);
  void Clear() override;

 private:
  std::int32_t mHandleMessageID = 0;
  std::string mBytes;
  std::int32_t mPacketLength = 0;
};

class SCPacketBase final : public PacketBase {
 public:
  Network::PacketType PacketType() const override { return Network::PacketType::ServerToClient; }
  int Id() const override { return mHandleMessageID; }
  const std::string& Data() const { return mBytes; }
  std::int32_t PacketLength() const { return mPacketLength; }

  // Takes the whole of `source` as the body and rewinds it.
  void Initialize(std::int32_t handleMessageID, framework::MemoryStream& source);
  void Clear() override;

 private:
  std::int32_t mHandleMessageID = 0;
  std::string mBytes;
  std::int32_t mPacketLength = 0;
};

// No handler is registered by the host: every received packet goes to the scripts.
class PacketHandlerBase : public framework::IPacketHandler {};

}  // namespace Brackenly::Network
