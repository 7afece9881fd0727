// The received packets waiting for the scripts: filled by the channels' I/O
// thread, emptied one packet per frame on the main thread, both under one
// lock. It is bounded by a packet count and a byte total, so scripts that
// fall behind cannot make the host grow without limit: a packet that would
// overflow it is refused and the channel that received it is closed with an
// error, nothing is lost silently.
#pragma once

#include <cstdint>
#include <vector>
#include <mutex>
#include <string>

namespace Brackenly::Network {

class SCPacketBase;

class DispatchPacketQueue {
 public:
  struct Limits {
    int MaxPackets = 4096;
    std::int64_t MaxBytes = 32LL * 1024 * 1024;
  };

  enum class AddResult { Added, Closed, Full };

  DispatchPacketQueue() = default;
  ~DispatchPacketQueue();  // releases waiting packets to the pool
  DispatchPacketQueue(const DispatchPacketQueue&) = delete;
  DispatchPacketQueue& operator=(const DispatchPacketQueue&) = delete;

  // Main thread: empties the queue and starts accepting packets with these limits.
  void Open(Limits limits);
  // Main thread: empties the queue and refuses every later packet.
  void Close();
  bool IsOpen() const;

  // Any thread. Takes `packet` when open and within the limits (an empty
  // queue always takes one packet, however large); otherwise the caller
  // keeps it. A full queue describes itself in `why`.
  AddResult Add(SCPacketBase* packet, std::string* why = nullptr);
  // Main thread: the oldest packet (the caller releases it), or null.
  SCPacketBase* TakeOldest();

  int Count() const;
  std::int64_t Bytes() const;
  Limits GetLimits() const;

 private:
  void ReleaseAllLocked();

  mutable std::mutex m_Mutex;
  // A ring that only grows (doubling, up to the packet bound), so a steady
  // flow of packets allocates nothing.
  std::vector<SCPacketBase*> m_Ring;
  std::size_t m_Head = 0;
  std::size_t m_Count = 0;
  std::int64_t m_Bytes = 0;
  Limits m_Limits;
  bool m_Open = false;
};

}  // namespace Brackenly::Network
