/*
 * Connects a network channel with the scripts in both directions. Serialize turns outgoing packets
 * into header plus body; incoming frames pass through DeserializePacketHeader and
 * DeserializePacket into the shared queue; channel events and heartbeat requests reach the script
 * callback through Tell. The receiving path uses the queue, its own header buffer and an atomic
 * counter rather than the LuaNetworkHelper, so it can run on the I/O thread. Tell has no effect
 * before Initialize or after Shutdown.
 */
#include "game/network/lua_network_channel_helper.h"

#include <exception>

#include "engine/core/log.h"
#include "framework/components/event_component.h"
#include "framework/core/exception.h"
#include "framework/network/network_channel.h"
#include "framework/network/network_events.h"
#include "framework/pool/reference_pool.h"
#include "game/entry/game_entry.h"
#include "game/network/dispatch_packet_queue.h"
#include "game/network/lua_network_helper.h"
#include "game/network/messagers_tpye.h"
#include "game/network/packets.h"

namespace Brackenly::Network {
namespace {

// Yields null when the object has expired or reports itself not alive. The result carries no
// ownership, so use it at once and do not store it.
template <class T>
T* Live(const std::weak_ptr<T>& ref) {
  auto locked = ref.lock();
  return locked && locked->IsAlive() ? locked.get() : nullptr;
}

// Packets handed to Serialize belong to the helper; a foreign one (not from
// the pool) can not be returned there and is only logged.
void ReleasePacket(framework::Packet* packet) {
  if (packet == nullptr) return;
  try {
    framework::ReferencePool::Release(packet);
  } catch (const std::exception& error) {
    engine::LogWarning("LuaNetworkChannelHelper: could not return a packet to the pool: {}", error.what());
  }
}

// The five channel events in subscription order.
constexpr std::array<int, 5> kEventIds = {
    framework::NetworkConnectedEventArgs::EventId, framework::NetworkClosedEventArgs::EventId,
    framework::NetworkMissHeartBeatEventArgs::EventId, framework::NetworkErrorEventArgs::EventId,
    framework::NetworkCustomErrorEventArgs::EventId};

}  // namespace

// Sharing ownership of the queue keeps it valid for the I/O thread even if the LuaNetworkHelper is
// destroyed first.
LuaNetworkChannelHelper::LuaNetworkChannelHelper(LuaNetworkHelper& luaNetworkHelper)
    : mLuaNetworkHelper(engine::WeakFrom(&luaNetworkHelper)), m_Queue(luaNetworkHelper.DispatchQueue()) {}

// The event handlers capture this, so they must be removed before the object goes away.
LuaNetworkChannelHelper::~LuaNetworkChannelHelper() { Unsubscribe(); }

void LuaNetworkChannelHelper::Initialize(framework::NetworkChannel& networkChannel) {
  m_NetworkChannel = &networkChannel;
  // Drops earlier subscriptions, so a repeated Initialize does not report an event twice.
  Unsubscribe();
  framework::EventComponent* events = GameEntry::Event();
  // Heartbeat requests still reach the scripts in this case, because SendHeartBeat calls Tell
  // directly.
  if (!events) {
    engine::LogWarning("LuaNetworkChannelHelper: there is no event component; channel '{}' reports no events "
                       "to the scripts.",
                       networkChannel.Name());
    return;
  }
  m_EventComponent = engine::WeakFrom(events);
  Subscribe(*events);
}

void LuaNetworkChannelHelper::Subscribe(framework::EventComponent& events) {
  using namespace framework;
  // An event may concern another channel, so the handlers compare its channel pointer with their
  // own.
  auto mine = [this](const NetworkChannel* channel) { return channel != nullptr && channel == m_NetworkChannel; };
  // A token's slot must match the index of its id in kEventIds, because Unsubscribe pairs them up,
  // and the cast must match that id's argument type.
  m_Tokens[0] = events.Subscribe(kEventIds[0], [this, mine](const void*, const GameEventArgs& e) {
    if (mine(static_cast<const NetworkConnectedEventArgs&>(e).Channel)) Tell(MessagersTpye::OnNetworkConnected);
  });
  m_Tokens[1] = events.Subscribe(kEventIds[1], [this, mine](const void*, const GameEventArgs& e) {
    if (mine(static_cast<const NetworkClosedEventArgs&>(e).Channel)) Tell(MessagersTpye::OnNetworkClosed);
  });
  m_Tokens[2] = events.Subscribe(kEventIds[2], [this, mine](const void*, const GameEventArgs& e) {
    const auto& miss = static_cast<const NetworkMissHeartBeatEventArgs&>(e);
    // Miss counts 1 and 2 stay silent; 3 and later counts are reported.
    if (mine(miss.Channel) && miss.MissCount >= mMaxMissCount) Tell(MessagersTpye::OnNetworkMissHeartBeat);
  });
  m_Tokens[3] = events.Subscribe(kEventIds[3], [this, mine](const void*, const GameEventArgs& e) {
    if (mine(static_cast<const NetworkErrorEventArgs&>(e).Channel)) Tell(MessagersTpye::OnNetworkError);
  });
  m_Tokens[4] = events.Subscribe(kEventIds[4], [this, mine](const void*, const GameEventArgs& e) {
    if (mine(static_cast<const NetworkCustomErrorEventArgs&>(e).Channel)) Tell(MessagersTpye::OnNetworkCustomError);
  });
}

void LuaNetworkChannelHelper::Unsubscribe() {
  if (framework::EventComponent* events = Live(m_EventComponent)) {
    // A token of 0 marks a slot with no subscription.
    for (std::size_t i = 0; i < kEventIds.size(); ++i)
      if (m_Tokens[i] != 0) events->Unsubscribe(kEventIds[i], m_Tokens[i]);
  }
  // Clearing the tokens makes a second call harmless, as when the destructor follows Shutdown.
  m_Tokens.fill(0);
  m_EventComponent.reset();
}

void LuaNetworkChannelHelper::Shutdown() {
  Unsubscribe();
  // From here on Tell and PrepareForConnecting do nothing. Packets already queued stay there for
  // the scripts.
  m_NetworkChannel = nullptr;
}

void LuaNetworkChannelHelper::Tell(MessagersTpye type) const {
  if (m_NetworkChannel == nullptr) return;
  if (LuaNetworkHelper* helper = Live(mLuaNetworkHelper)) {
    helper->SendNetworkChannelMessages(m_NetworkChannel->Name(), static_cast<std::int32_t>(type));
  }
}

void LuaNetworkChannelHelper::PrepareForConnecting() {
  if (m_NetworkChannel == nullptr) return;
  m_NetworkChannel->SetReceiveBufferSize(kSocketBufferSize);
  m_NetworkChannel->SetSendBufferSize(kSocketBufferSize);
}

bool LuaNetworkChannelHelper::SendHeartBeat() {
  Tell(MessagersTpye::SendHeartBeat);
  // True even when no script heard the request, so it does not prove that a heartbeat was sent.
  return true;
}

// Takes over the packet and returns it to the pool whether it is written or rejected, so the
// caller must not use it afterwards.
bool LuaNetworkChannelHelper::Serialize(framework::Packet* packet, framework::MemoryStream& destination) {
  auto* csPacket = dynamic_cast<CSPacketBase*>(packet);
  if (csPacket == nullptr || csPacket->PacketType() != PacketType::ClientToServer) {
    ReleasePacket(packet);
    return false;
  }
  auto* header = framework::ReferencePool::Acquire<CSPacketHeader>();
  // The wire has 16 bits for the id, so 70000 would travel as 4464.
  header->SetId(WireMessageId(csPacket->Id()));
  header->SetCompressionType(0);
  header->SetEncryptionType(0);
  header->SetPacketLength(csPacket->PacketLength());
  // The header bytes now sit in a member buffer, so the pooled header can go back before they are
  // written out.
  header->Encode(m_SendCachedPacketHeaderBytes, 0);
  framework::ReferencePool::Release(header);

  destination.SetPosition(0);
  destination.Write(m_SendCachedPacketHeaderBytes.data(), m_SendCachedPacketHeaderBytes.size());
  destination.Write(csPacket->Data().data(), static_cast<std::size_t>(csPacket->PacketLength()));
  ReleasePacket(csPacket);
  return true;
}

// Hands out a pooled header that DeserializePacket releases later; on null, nothing is left to
// release.
framework::IPacketHeader* LuaNetworkChannelHelper::DeserializePacketHeader(framework::MemoryStream& source,
                                                                          std::any& /*customErrorData*/) {
  if (source.Read(m_ReceiveCachedPacketHeaderBytes.data(), m_ReceiveCachedPacketHeaderBytes.size()) !=
      m_ReceiveCachedPacketHeaderBytes.size()) {
    return nullptr;  // a short header: the channel closes the connection with an error
  }
  source.SetPosition(0);
  auto* header = framework::ReferencePool::Acquire<SCPacketHeader>();
  if (header->Decode(m_ReceiveCachedPacketHeaderBytes, 0) < 0) {
    framework::ReferencePool::Release(header);
    return nullptr;
  }
  return header;
}

// Consumes the header and gives the packet to the queue instead of returning it, so null is also
// the normal result.
framework::Packet* LuaNetworkChannelHelper::DeserializePacket(framework::IPacketHeader* packetHeader,
                                                             framework::MemoryStream& source,
                                                             std::any& /*customErrorData*/) {
  auto* header = dynamic_cast<SCPacketHeader*>(packetHeader);
  std::string full;
  bool refused = false;
  if (header != nullptr && header->IsValid()) {
    auto* packet = framework::ReferencePool::Acquire<SCPacketBase>();
    packet->Initialize(header->Id(), source);
    const DispatchPacketQueue::AddResult added =
        m_Queue ? m_Queue->Add(packet, &full) : DispatchPacketQueue::AddResult::Closed;
    // Once added, the packet belongs to the queue and the main thread may already have released
    // it, so it is not touched again. If refused, it is still ours to release.
    if (added != DispatchPacketQueue::AddResult::Added) {
      framework::ReferencePool::Release(packet);
      if (added == DispatchPacketQueue::AddResult::Full) {
        // A full queue is reported by the exception below and not by the drop counter.
        refused = true;
      } else {
        ++m_DroppedPackets;
      }
    }
  } else {
    ++m_DroppedPackets;
  }
  if (header != nullptr) {
    framework::ReferencePool::Release(header);
  } else if (auto* reference = dynamic_cast<framework::IReference*>(packetHeader)) {
    // A header of another type still goes back to the pool, through its IReference base.
    framework::ReferencePool::Release(reference);
  }
  // Thrown last, so that the refused packet and its header are already back in the pool.
  if (refused) throw framework::FrameworkException("the packet was refused: " + full + ".");
  return nullptr;
}

}  // namespace Brackenly::Network
