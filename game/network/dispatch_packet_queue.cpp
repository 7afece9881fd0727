#include "game/network/dispatch_packet_queue.h"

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
  if (!m_Packets.empty() &&
      (static_cast<int>(m_Packets.size()) >= m_Limits.MaxPackets || m_Bytes + size > m_Limits.MaxBytes)) {
    if (why) {
      *why = fmt::format(
          "the scripts fell behind: {} received packets ({} bytes) are waiting, at most {} packets and {} bytes "
          "may wait",
          m_Packets.size(), m_Bytes, m_Limits.MaxPackets, m_Limits.MaxBytes);
    }
    return AddResult::Full;
  }
  m_Packets.push_back(packet);
  m_Bytes += size;
  return AddResult::Added;
}

SCPacketBase* DispatchPacketQueue::TakeOldest() {
  std::lock_guard lock(m_Mutex);
  if (m_Packets.empty()) return nullptr;
  SCPacketBase* packet = m_Packets.front();
  m_Packets.pop_front();
  m_Bytes -= packet->PacketLength();
  return packet;
}

int DispatchPacketQueue::Count() const {
  std::lock_guard lock(m_Mutex);
  return static_cast<int>(m_Packets.size());
}

std::int64_t DispatchPacketQueue::Bytes() const {
  std::lock_guard lock(m_Mutex);
  return m_Bytes;
}

DispatchPacketQueue::Limits DispatchPacketQueue::GetLimits() const {
  std::lock_guard lock(m_Mutex);
  return m_Limits;
}

void DispatchPacketQueue::ReleaseAllLocked() {
  for (SCPacketBase* packet : m_Packets) framework::ReferencePool::Release(packet);
  m_Packets.clear();
  m_Bytes = 0;
}

}  // namespace Brackenly::Network
