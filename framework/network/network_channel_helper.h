// The per-channel helper that knows the wire format: the channel calls it to
// write frames and to read headers and bodies.
#pragma once

#include <any>

#include "framework/network/memory_stream.h"
#include "framework/network/packet.h"

namespace framework {

class NetworkChannel;

// Threads: Initialize, Shutdown, PrepareForConnecting, SendHeartBeat and
// Serialize run on the main thread. DeserializePacketHeader and
// DeserializePacket run on the network I/O thread, one frame at a time per
// channel; they must touch only thread-safe state (the reference pool, a
// locked queue of the helper's own). The channel never calls the helper again
// once its Shutdown has started.
class INetworkChannelHelper {
 public:
  virtual ~INetworkChannelHelper() = default;

  // Length in bytes of every frame header; fixed for the helper's life.
  virtual int PacketHeaderLength() const = 0;

  // Called once, when the channel is created; the channel outlives the helper's use of it.
  virtual void Initialize(NetworkChannel& channel) = 0;

  // Called once, when the channel is destroyed.
  virtual void Shutdown() = 0;

  // Called by Connect before the socket opens (e.g. to set buffer sizes).
  virtual void PrepareForConnecting() = 0;

  // The heart-beat interval has passed; true when a heart beat was sent and
  // a reply is expected (a missing reply then counts as a missed heart beat).
  virtual bool SendHeartBeat() = 0;

  // Writes one whole frame for `packet` into the emptied `destination`; the
  // frame is the stream's content afterwards. The helper owns `packet` from
  // this call on, whatever it returns (it releases it to the pool or keeps it).
  virtual bool Serialize(Packet* packet, MemoryStream& destination) = 0;

  // Decodes the header from `source` (exactly PacketHeaderLength() bytes at
  // position 0). Returns the header, or null on failure; a value put into
  // `customErrorData` is reported as a custom error. The header goes back to
  // the helper through DeserializePacket.
  virtual IPacketHeader* DeserializePacketHeader(MemoryStream& source, std::any& customErrorData) = 0;

  // Decodes the body (`source` holds exactly header->PacketLength() bytes at
  // position 0). The helper takes `packetHeader` back. A returned packet is
  // handed to the channel's packet handlers on the main thread; null means
  // the helper dispatches it itself.
  virtual Packet* DeserializePacket(IPacketHeader* packetHeader, MemoryStream& source,
                                    std::any& customErrorData) = 0;
};

}  // namespace framework
