/*
 * Keeps received packets in a ring buffer between the threads that add them and the main thread,
 * which takes them out in arrival order. Add writes m_Count places after m_Head and TakeOldest
 * pops at m_Head, and both adjust m_Bytes by the packet length. Pointers in the ring belong to the
 * queue until taken; Open, Close and the destructor hand the waiting ones back to the pool.
 */
#include "game/network/dispatch_packet_queue.h"

#include <algorithm>

#include <fmt/format.h>

#include "framework/pool/reference_pool.h"
#include "game/network/packets.h"

namespace Brackenly::Network {

DispatchPacketQueue::~DispatchPacketQueue() {
  std::lock_guard lock(m_Mutex);
  ReleaseAllLocked();
}

void DispatchPacketQueue::Open(Limits limits) {
  std::lock_guard lock(m_Mutex);
  ReleaseAllLocked();
  m_Limits = limits;
  m_Open = true;
}

void DispatchPacketQueue::Close() {
  std::lock_guard lock(m_Mutex);
  ReleaseAllLocked();
  m_Open = false;
}

bool DispatchPacketQueue::IsOpen() const {
  std::lock_guard lock(m_Mutex);
  return m_Open;
}

DispatchPacketQueue::AddResult DispatchPacketQueue::Add(SCPacketBase* packet, std::string* why) {
  const std::int64_t size = packet->PacketLength();
  std::lock_guard lock(m_Mutex);
  if (!m_Open) return AddResult::Closed;
  // With MaxBytes 100 and 90 bytes waiting, a 10-byte packet still fits and an 11-byte one is
  // refused.
  if (m_Count > 0 && (m_Count >= static_cast<std::size_t>(m_Limits.MaxPackets) || m_Bytes + size > m_Limits.MaxBytes)) {
    if (why) {
      *why = fmt::format(
          "the scripts fell behind: {} received packets ({} bytes) are waiting, at most {} packets and {} bytes "
          "may wait",
          m_Count, m_Bytes, m_Limits.MaxPackets, m_Limits.MaxBytes);
    }
    return AddResult::Full;
  }
  if (m_Count == m_Ring.size()) {
    const std::size_t doubled = std::max<std::size_t>(16, m_Ring.size() * 2);
    const std::size_t bound = static_cast<std::size_t>(std::max(m_Limits.MaxPackets, 1));
    // With 16 packets in 16 slots and MaxPackets 20, doubling gives 32 and the bound cuts it to
    // 20.
    std::vector<SCPacketBase*> grown(std::max(m_Count + 1, std::min(doubled, bound)));
    // Copies from the oldest entry on, wrapping by the old size, so arrival order survives m_Head
    // restarting at 0.
    for (std::size_t i = 0; i < m_Count; ++i) grown[i] = m_Ring[(m_Head + i) % m_Ring.size()];
    m_Ring.swap(grown);
    m_Head = 0;
  }
  m_Ring[(m_Head + m_Count) % m_Ring.size()] = packet;
  ++m_Count;
  m_Bytes += size;
  return AddResult::Added;
}

SCPacketBase* DispatchPacketQueue::TakeOldest() {
  std::lock_guard lock(m_Mutex);
  if (m_Count == 0) return nullptr;
  SCPacketBase* packet = m_Ring[m_Head];
  m_Ring[m_Head] = nullptr;
  m_Head = (m_Head + 1) % m_Ring.size();
  --m_Count;
  // Must subtract exactly what Add added, so a packet's length may not change while it waits.
  m_Bytes -= packet->PacketLength();
  return packet;
}

int DispatchPacketQueue::Count() const {
  std::lock_guard lock(m_Mutex);
  return static_cast<int>(m_Count);
}

std::int64_t DispatchPacketQueue::Bytes() const {
  std::lock_guard lock(m_Mutex);
  return m_Bytes;
}

DispatchPacketQueue::Limits DispatchPacketQueue::GetLimits() const {
  std::lock_guard lock(m_Mutex);
  return m_Limits;
}

// The caller must hold m_Mutex. The ring keeps its storage for reuse.
void DispatchPacketQueue::ReleaseAllLocked() {
  for (std::size_t i = 0; i < m_Count; ++i) {
    SCPacketBase*& slot = m_Ring[(m_Head + i) % m_Ring.size()];
    framework::ReferencePool::Release(slot);
    slot = nullptr;
  }
  m_Head = 0;
  m_Count = 0;
  m_Bytes = 0;
}

}  // namespace Brackenly::Network
