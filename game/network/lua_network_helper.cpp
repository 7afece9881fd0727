/*
 * Gives the scripts named TCP channels and delivers received packets to them. LuaSetInit must run
 * first: it opens the queue and stores two script callbacks, one for packets and one for channel
 * messages. Channels created here get a LuaNetworkChannelHelper that fills the queue, and Update
 * empties it by one packet per call. Shutdown drops the callbacks and closes the queue, after
 * which channel operations throw until LuaSetInit runs again.
 */
#include "game/network/lua_network_helper.h"

#include <filesystem>
#include <fstream>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "framework/components/base_component.h"
#include "framework/components/network_component.h"
#include "framework/components/resource_component.h"
#include "framework/core/exception.h"
#include "framework/network/network_channel.h"
#include "framework/pool/reference_pool.h"
#include "framework/core/text_format.h"
#include "game/entry/asset_utility.h"
#include "game/entry/game_entry.h"
#include "game/entry/schema_asset_reader.h"
#include "game/network/dispatch_packet_queue.h"
#include "game/network/lua_network_channel_helper.h"
#include "game/network/packets.h"

namespace Brackenly::Network {
namespace {

template <class T>
T* Live(const std::weak_ptr<T>& ref) {
  auto locked = ref.lock();
  return locked && locked->IsAlive() ? locked.get() : nullptr;
}

// The bound is inclusive: a value equal to least passes.
void CheckSetting(const char* field, int value, int least) {
  if (value < least) {
    throw framework::FrameworkException(
        fmt::format("Invalid LuaNetworkHelper setting '{}' {}; expected {} or more.", field, value, least));
  }
}

}  // namespace

// The queue exists from the start but stays closed until LuaSetInit. Channel helpers share it and
// may keep it alive longer than this object.
LuaNetworkHelper::LuaNetworkHelper() : m_Queue(std::make_shared<DispatchPacketQueue>()) {}

LuaNetworkHelper::~LuaNetworkHelper() = default;

// These limits are read when LuaSetInit or CreateNetworkChannel runs, so a later change does not
// reach an open queue or an existing channel.
engine::ComponentTypeInfo LuaNetworkHelper::TypeInfo() {
  return engine::DescribeComponent<LuaNetworkHelper>(
      "LuaNetworkHelper", {
                              engine::Field("maxPacketLength", &LuaNetworkHelper::m_MaxPacketLength),
                              engine::Field("maxQueuedPackets", &LuaNetworkHelper::m_MaxQueuedPackets),
                              engine::Field("maxQueuedBytes", &LuaNetworkHelper::m_MaxQueuedBytes),
                          });
}

void LuaNetworkHelper::LuaSetInit(lua::LuaFunction deserializePacket, lua::LuaFunction sendNetworkChannelMessages) {
  // All settings are checked before anything changes, so a throw leaves the previous callbacks and
  // queue in place. A byte limit of 0 is allowed because an empty queue still takes one packet.
  CheckSetting("maxPacketLength", m_MaxPacketLength, 0);
  CheckSetting("maxQueuedPackets", m_MaxQueuedPackets, 1);
  CheckSetting("maxQueuedBytes", m_MaxQueuedBytes, 0);
  framework::NetworkComponent* network = GameEntry::Network();
  // A missing component is only logged and initialization goes on; channel operations then throw
  // in RequireNetwork.
  if (!network) {
    engine::LogWarning("LuaNetworkHelper: the boot scene has no network component; the scripts have no channels.");
    mNetworkComponent.reset();
  } else {
    mNetworkComponent = engine::WeakFrom(network);
  }
  // Opening also discards packets still waiting, so the new callbacks do not receive what was
  // queued for the previous ones.
  m_Queue->Open({m_MaxQueuedPackets, m_MaxQueuedBytes});
  mLuaNetworkDeserializePacket = std::move(deserializePacket);
  mLuaNetworkChannelMessages = std::move(sendNetworkChannelMessages);
  m_Initialized = true;
}

// The common gate of the channel operations. Initialization is tested first, so a forgotten
// LuaSetInit is not reported as a missing component.
framework::NetworkComponent& LuaNetworkHelper::RequireNetwork(const char* operation,
                                                             const std::string& channelName) const {
  if (!m_Initialized) {
    throw framework::FrameworkException(fmt::format(
        "LuaNetworkHelper.{} of channel '{}' failed: LuaSetInit has not been called.", operation, channelName));
  }
  framework::NetworkComponent* network = Live(mNetworkComponent);
  if (!network) {
    throw framework::FrameworkException(fmt::format(
        "LuaNetworkHelper.{} of channel '{}' failed: there is no network component.", operation, channelName));
  }
  return *network;
}

// Null means that no channel has this name; a missing LuaSetInit or component throws instead.
framework::NetworkChannel* LuaNetworkHelper::FindChannel(const char* operation, const std::string& channelName) const {
  return RequireNetwork(operation, channelName).GetNetworkChannel(channelName);
}

void LuaNetworkHelper::CreateNetworkChannel(const std::string& channelName) {
  framework::NetworkComponent& network = RequireNetwork("CreateNetworkChannel", channelName);
  // The channel owns its new helper, but the helpers share one queue. Packets of several channels
  // therefore mix in arrival order, and Update passes on no channel name.
  framework::NetworkChannel* channel = network.CreateNetworkChannel(
      channelName, framework::ServiceType::Tcp, std::make_unique<LuaNetworkChannelHelper>(*this));
  channel->SetMaxPacketLength(m_MaxPacketLength);
}

void LuaNetworkHelper::SettingNetworkChannel(const std::string& channelName, float heartBeatInterval,
                                             bool resetHeartBeatElapseSecondsWhenReceivePacket) {
  framework::NetworkChannel* channel = FindChannel("SettingNetworkChannel", channelName);
  // An unknown name is ignored here, as in Connect and Close, while SendMessage throws.
  if (!channel) return;
  channel->SetHeartBeatInterval(heartBeatInterval);
  channel->SetResetHeartBeatElapseSecondsWhenReceivePacket(resetHeartBeatElapseSecondsWhenReceivePacket);
}

void LuaNetworkHelper::Connect(const std::string& channelName, const std::string& ip, std::int32_t port) {
  framework::NetworkChannel* channel = FindChannel("Connect", channelName);
  if (!channel) return;
  channel->Connect(ip, port);
}

void LuaNetworkHelper::Close(const std::string& channelName) {
  framework::NetworkChannel* channel = FindChannel("Close", channelName);
  if (channel) channel->Close();
}

void LuaNetworkHelper::SendMessage(const std::string& chnanelNaem, std::int32_t handleMessageID,
                                   const std::string& data) {
  framework::NetworkChannel* channel = FindChannel("SendMessage", chnanelNaem);
  if (!channel) {
    throw framework::FrameworkException(fmt::format(
        "LuaNetworkHelper.SendMessage of message {} failed: there is no channel named '{}'.", handleMessageID,
        chnanelNaem));
  }
  auto* packet = framework::ReferencePool::Acquire<CSPacketBase>();
  try {
    packet->Initialize(handleMessageID, data);
  } catch (...) {
    // Until Send takes the packet it is ours, so a failed Initialize must return it to the pool
    // before the error travels on.
    framework::ReferencePool::Release(packet);
    throw;
  }
  channel->Send(packet);  // the channel owns it now
}

void LuaNetworkHelper::SendNetworkChannelMessages(const std::string& channelNaem, std::int32_t messagersTpye) {
  // Messages that arrive before LuaSetInit or after Shutdown are dropped.
  if (!mLuaNetworkChannelMessages) return;
  // Copied: the callback may call LuaSetInit or Shutdown while it runs.
  lua::LuaFunction call = mLuaNetworkChannelMessages;
  call.Call(channelNaem, messagersTpye);
}

std::optional<std::string> LuaNetworkHelper::LoadBinaryFromFileSystemToLua(const std::string& fileName) const {
  return ReadSchemaAsset(AssetUtility::GetLuaPBAsset(fileName), "schema");
}

void LuaNetworkHelper::Shutdown() {
  mLuaNetworkDeserializePacket = {};
  mLuaNetworkChannelMessages = {};
  // Releases the waiting packets and refuses later ones. The channels are not closed here, so
  // their helpers count frames that still arrive as dropped.
  m_Queue->Close();
  m_Initialized = false;
}

// Counts what is still waiting, without the packet Update is delivering at the moment.
int LuaNetworkHelper::DispatchPacketCount() const { return m_Queue->Count(); }

// Since one packet is taken per call, a burst of 300 needs 300 updates to reach the scripts.
void LuaNetworkHelper::Update() {
  // The lock is held only to take the packet: the script runs without it, so
  // the I/O thread keeps receiving and the script may shut the helper down.
  SCPacketBase* packet = m_Queue->TakeOldest();
  if (!packet) return;
  // Returns the packet to the pool on every way out, including an exception from the script. If
  // the script calls Shutdown, the queue does not release this packet a second time, because it
  // has already left the ring.
  struct ReleaseOnExit {
    SCPacketBase* packet;
    ~ReleaseOnExit() { framework::ReferencePool::Release(packet); }
  } release{packet};
  if (!mLuaNetworkDeserializePacket) return;  // no callback: dropped
  // Calling a copy keeps the function alive if the script clears or replaces the member during the
  // call.
  lua::LuaFunction call = mLuaNetworkDeserializePacket;
  call.Call(static_cast<std::int32_t>(packet->Id()), packet->Data());
}

// Repeats harmlessly what an explicit Shutdown may already have done.
void LuaNetworkHelper::OnDestroy() { Shutdown(); }

}  // namespace Brackenly::Network
