// Brackenly.LuaNetworkHelper: the scripts' TCP channels.
#include "game/network/wrap_lua_network_helper.h"

#include "game/network/lua_network_helper.h"
#include "game/network/messagers_tpye.h"
#include "lua/binding/binding.h"

namespace Brackenly::Network {

// The strings are the names scripts call, so renaming a C++ method leaves scripts working only
// while its string stays. Each Doc describes the entry just before it and lists parameter names in
// the order of the C++ signature; keep the two in step when a signature changes. The packet count,
// the length limit and the initialized flag are not bound here.
void RegisterLuaNetworkHelperLua(lua_State* L) {
  using H = LuaNetworkHelper;
  // A script calls LuaSetInit, CreateNetworkChannel, SettingNetworkChannel if it wants heartbeats,
  // Connect, then SendMessage. SendMessage keeps the id's low 16 bits: 70000 travels as 4464
  // (70000 - 65536), the same as a plain 4464, so the receiver cannot tell apart ids that differ
  // only above those bits.
  lua::ClassBuilder<H>(L, "Brackenly.LuaNetworkHelper")
      .Doc("The scripts' named TCP channels: connect, send, close; received packets arrive one per frame.")
      .Base<engine::Component>()
      .Method("LuaSetInit", &H::LuaSetInit)
      .Doc(
          "Opens the packet queue and sets the functions for received packets and channel events; call it before the "
          "rest.",
          {"onPacket: fun(packetId: integer, body: string)",
           "onChannelMessage: fun(channelName: string, code: integer)"})
      .Method("CreateNetworkChannel", &H::CreateNetworkChannel)
      .Doc("Makes a TCP channel of that name; raises for a name in use or before LuaSetInit.", {"channelName"})
      .Method("SettingNetworkChannel", &H::SettingNetworkChannel)
      .Doc("Sets a channel's heartbeat interval in seconds (0: none) and whether a received packet restarts its timer.",
           {"channelName", "heartBeatInterval", "resetHeartBeatOnReceive"})
      .Method("Connect", &H::Connect)
      .Doc("Connects a channel to a numeric IPv4 or IPv6 address and port; raises for a host name or a bad port.",
           {"channelName", "ip", "port"})
      .Method("Close", &H::Close)
      .Doc("Ends the channel's connection; an unknown name does nothing.", {"channelName"})
      .Method("SendMessage", &H::SendMessage)
      .Doc("Queues the bytes for sending on a channel under the id's low 16 bits; raises for an unknown channel.",
           {"channelName", "packetId", "bytes"})
      .Method("SendNetworkChannelMessages", &H::SendNetworkChannelMessages)
      .Doc("Calls the channel-message function with that channel name and code, when set.", {"channelName", "code"})
      .Method("LoadBinaryFromFileSystemToLua", &H::LoadBinaryFromFileSystemToLua)
      .Doc("The bytes of the network schema asset of that name, or nil.", {"fileName"})
      .Method("Shutdown", &H::Shutdown)
      .Doc("Forgets both functions, empties the queue and refuses later packets.");

  // Names for the integer codes passed to the channel-message function: a closed connection
  // arrives as 2, missed heartbeats as 3. A new enumerator needs its own Value line here, or
  // scripts receive a number without a name.
  lua::EnumBuilder<MessagersTpye>(L, "Brackenly.MessagersTpye")
      .Doc("What a channel tells the scripts through the network helper's channel-message function.")
      .Value("SendHeartBeat", MessagersTpye::SendHeartBeat)
      .Doc("The channel wants a heartbeat: build and send it.")
      .Value("OnNetworkConnected", MessagersTpye::OnNetworkConnected)
      .Doc("The channel connected.")
      .Value("OnNetworkClosed", MessagersTpye::OnNetworkClosed)
      .Doc("The channel's connection ended.")
      .Value("OnNetworkMissHeartBeat", MessagersTpye::OnNetworkMissHeartBeat)
      .Doc("Three or more heartbeats in a row went unanswered.")
      .Value("OnNetworkError", MessagersTpye::OnNetworkError)
      .Doc("The channel failed (connect, read or write error).")
      .Value("OnNetworkCustomError", MessagersTpye::OnNetworkCustomError)
      .Doc("The channel could not read a received packet header or body.");
}

}  // namespace Brackenly::Network
