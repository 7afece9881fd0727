// Packets, packet headers and packet handlers of the network channels.
#pragma once

#include "framework/pool/reference.h"

namespace framework {

// A message sent or received on a channel. Packets are pooled records.
class Packet : public IReference {
 public:
  // The message id handlers are chosen by.
  virtual int Id() const = 0;
};

// The decoded fixed-length header of a received frame.
class IPacketHeader {
 public:
  virtual ~IPacketHeader() = default;
  // Number of body bytes that follow the header.
  virtual int PacketLength() const = 0;
};

// Handles received packets of one id on the main thread.
class IPacketHandler {
 public:
  virtual ~IPacketHandler() = default;
  virtual int Id() const = 0;
  // `sender` is the channel the packet arrived on.
  virtual void Handle(const void* sender, Packet& packet) = 0;
};

}  // namespace framework
