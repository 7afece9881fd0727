// The Lua host with a network helper, a development server on 127.0.0.1 and
// a launch script that records every channel message and packet.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "apps/brk-echo-server/echo_server.h"
#include "game/network/lua_network_helper.h"
#include "tests/framework/support/test_support.h"
#include "tests/game/luahost/luahost_fixture.h"

namespace Brackenly::test {

// The server's script: heartbeats are id 1; each rule below is one case.
inline constexpr const char* kServerScript = R"({
  "heartbeat": { "id": 1 },
  "replies": [
    { "on": 10, "id": 11, "echo": true },
    { "on": 20, "id": 21, "echo": true, "repeat": 3 },
    { "on": 30, "id": 31, "bodySize": 3145728 },
    { "on": 40, "id": 41, "body": "" },
    { "on": 50, "id": 51, "body": "later", "delayMs": 30 },
    { "on": 900, "id": 60, "fault": "close-mid-frame" },
    { "on": 901, "fault": "garbage-header" },
    { "on": 902, "fault": "oversized-header" },
    { "on": 903, "id": 13, "body": "after", "fault": "zero-id" },
    { "on": 904, "fault": "stall" },
    { "on": 905, "fault": "ignore-heartbeats" },
    { "on": 906, "id": 16, "body": "split body", "fault": "split" },
    { "on": 907, "fault": "close" },
    { "on": 908, "id": 18, "echo": true, "repeat": 10 }
  ] })";

// Records what the host hands over; sends a protobuf heartbeat when asked.
inline constexpr const char* kNetworkLaunch = R"(
  pb = require "luaprotobuf"
  events, packets, beat = {}, {}, 0
  function OnPacket(id, body)
    packets[#packets + 1] = { id = id, body = body }
    if failInPacket then error("packet callback failed on purpose") end
  end
  function OnChannel(name, code)
    events[#events + 1] = name .. ":" .. code
    if code == Brackenly.MessagersTpye.SendHeartBeat then
      beat = beat + 1
      net:SendMessage(name, 1, pb.encode("nettest.Heartbeat", { sequence = beat }))
    end
  end
  function Setup()
    net = Brackenly.GameEntry.LuaMgr.GetLuaNetworkHelper
    net:LuaSetInit(OnPacket, OnChannel)
    assert(pb.load(assert(net:LoadBinaryFromFileSystemToLua("NetTest"))))
  end
  function Count(event)
    local n = 0
    for _, e in ipairs(events) do if e == event then n = n + 1 end end
    return n
  end
  function Events() return table.concat(events, " ") end
  function PacketCount() return #packets end
  function PacketId(i) return packets[i] and packets[i].id or -1 end
  function PacketBody(i) return packets[i] and packets[i].body or "<none>" end
)";

class NetworkLuaTest : public LuaHostTest {
 protected:
  void SetUp() override {
    LuaHostTest::SetUp();
    Boot();
    const char* schema = std::getenv("BRK_NET_TEST_SCHEMA");
    ASSERT_NE(schema, nullptr) << "BRK_NET_TEST_SCHEMA is not set";
    std::filesystem::create_directories(AssetRoot() / "Assets/GameMain/Lua/Network/Protocol");
    std::filesystem::copy_file(schema, AssetRoot() / "Assets/GameMain/Lua/Network/Protocol/NetTest.pb.bytes");
    WriteScript("Base/LuaLaunch", kNetworkLaunch);
    m_Server = std::make_unique<brkecho::EchoServer>(brkecho::ServerScript::Parse(kServerScript, "test script"));
    m_Server->Start();
  }

  void TearDown() override {
    LuaHostTest::TearDown();
    m_Server.reset();
  }

  // Starts the host (from `hostTemplate`) and runs the script's Setup.
  void StartNetwork(const std::string& hostTemplate = kHostTemplate) {
    WriteHostTemplate(hostTemplate);
    m_Host = StartHost();
    ASSERT_NE(m_Host, nullptr);
    m_Net = m_Host->GetLuaNetworkHelper();
    Run("Setup()");
  }

  // Creates channel "main" and connects it to the server.
  void ConnectMain() {
    Run("net:CreateNetworkChannel('main')");
    Run("net:Connect('main', '127.0.0.1', " + std::to_string(m_Server->Port()) + ")");
    ASSERT_TRUE(PumpUntil([&] { return Count("main:1") == 1; })) << Events();
  }

  // Steps short frames until `done` holds; false after 10 s of real time.
  bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (done()) return true;
      Step(0.001);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  // Waits without stepping (so nothing is delivered) until `done` holds.
  static bool WaitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
  }

  // Queues a body on "main" and runs the short frame that writes it.
  void Send(int id, const std::string& luaBody) {
    Run("net:SendMessage('main', " + std::to_string(id) + ", " + luaBody + ")");
    Step(0.001);
  }

  lua::LuaFunction Fn(const char* name) { return m_Host->GetLuaEnv()->Global().GetFunction(name); }
  int Count(const std::string& event) { return Fn("Count").CallFor<int>(event).value_or(-1); }
  std::string Events() { return Fn("Events").CallFor<std::string>().value_or("?"); }
  int PacketCount() { return Fn("PacketCount").CallFor<int>().value_or(-1); }
  int PacketId(int i) { return Fn("PacketId").CallFor<int>(i).value_or(-1); }
  std::string PacketBody(int i) { return Fn("PacketBody").CallFor<std::string>(i).value_or("?"); }

  std::unique_ptr<brkecho::EchoServer> m_Server;
  LuaComponent* m_Host = nullptr;
  Network::LuaNetworkHelper* m_Net = nullptr;
};

// The host template with settings on the network helper.
inline std::string HostTemplateWith(const std::string& networkFields) {
  std::string text = kHostTemplate;
  const std::string plain = R"({ "type": "LuaNetworkHelper" })";
  text.replace(text.find(plain), plain.size(), R"({ "type": "LuaNetworkHelper", )" + networkFields + " }");
  return text;
}

}  // namespace Brackenly::test
