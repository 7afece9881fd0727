// Brackenly.LuaNetworkHelper: the scripts' TCP channels.
#include "game/network/wrap_lua_network_helper.h"

#include "game/network/lua_network_helper.h"
#include "game/network/messagers_tpye.h"
#include "lua/binding/binding.h"

namespace Brackenly::Network {

void RegisterLuaNetworkHelperLua(lua_State* L) {
  using H = LuaNetworkHelper;
  lua::ClassBuilder<H>(L, "Brackenly.LuaNetworkHelper")
      .Base<engine::Component>()
      .Method("LuaSetInit", &H::LuaSetInit)
      .Method("CreateNetworkChannel", &H::CreateNetworkChannel)
      .Method("SettingNetworkChannel", &H::SettingNetworkChannel)
      .Method("Connect", &H::Connect)
      .Method("Close", &H::Close)
      .Method("SendMessage", &H::SendMessage)
      .Method("SendNetworkChannelMessages", &H::SendNetworkChannelMessages)
      .Method("LoadBinaryFromFileSystemToLua", &H::LoadBinaryFromFileSystemToLua)
      .Method("Shutdown", &H::Shutdown);

  lua::EnumBuilder<MessagersTpye>(L, "Brackenly.MessagersTpye")
      .Value("SendHeartBeat", MessagersTpye::SendHeartBeat)
      .Value("OnNetworkConnected", MessagersTpye::OnNetworkConnected)
      .Value("OnNetworkClosed", MessagersTpye::OnNetworkClosed)
      .Value("OnNetworkMissHeartBeat", MessagersTpye::OnNetworkMissHeartBeat)
      .Value("OnNetworkError", MessagersTpye::OnNetworkError)
      .Value("OnNetworkCustomError", MessagersTpye::OnNetworkCustomError);
}

}  // namespace Brackenly::Network
