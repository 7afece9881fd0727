// Packet headers of the game's channels: the pooled records the channel
// helper encodes before every sent body and decodes from every received frame.
#pragma once

#include <cstdint>
#include <span>

#include "framework/network/packet.h"
#include "framework/pool/reference.h"
#include "game/network/frame_format.h"

namespace Brackenly::Network {

enum class PacketType : std::uint8_t { Undefined = 0, ClientToServer = 1, ServerToClient = 2 };

class PacketHeaderBase : public framework::IPacketHeader, public framework::IReference {
 public:
  virtual Network::PacketType PacketType() const = 0;

  int PacketLength() const override { return m_Header.PacketLength; }
  void SetPacketLength(std::int32_t value) { m_Header.PacketLength = value; }
  std::int16_t CompressionType() const { return m_Header.CompressionType; }
  void SetCompressionType(std::int16_t value) { m_Header.CompressionType = value; }
  std::int16_t EncryptionType() const { return m_Header.EncryptionType; }
  void SetEncryptionType(std::int16_t value) { m_Header.EncryptionType = value; }
  std::int16_t Id() const { return m_Header.Id; }
  void SetId(std::int16_t value) { m_Header.Id = value; }
  const FrameHeader& Fields() const { return m_Header; }

  // A known packet type, an id above 0 and a length of 0 or more.
  bool IsValid() const { return PacketType() != Network::PacketType::Undefined && m_Header.IsValid(); }

  // Write or read the 10 header bytes at `startLength`; return startLength +
  // 10, or -1 for a missing buffer, a negative start or one that leaves
  // fewer than 10 bytes.
  int Encode(std::span<std::uint8_t> buffer, int startLength) const;
  int Decode(std::span<const std::uint8_t> buffer, int startLength);

  void Clear() override { m_Header = {}; }

 private:
  FrameHeader m_Header;
};

class CSPacketHeader final : public PacketHeaderBase {
 public:
  Network::PacketType PacketType() const override { return Network::PacketType::ClientToServer; }
};

class SCPacketHeader final : public PacketHeaderBase {
 public:
  Network::PacketType PacketType() const override { return Network::PacketType::ServerToClient; }
};

}  // namespace Brackenly::Network
