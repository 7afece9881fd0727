// The scripts' network helper against the development server on 127.0.0.1:
// protobuf bodies both ways, one packet per frame, heartbeats, and the
// operations' errors.
#include <gmock/gmock.h>

#include "framework/components/network_component.h"
#include "framework/network/memory_stream.h"
#include "framework/pool/reference_pool.h"
#include "game/network/lua_network_channel_helper.h"
#include "game/network/packets.h"
#include "tests/game/network/network_lua_fixture.h"

namespace Brackenly::test {
namespace {

using ::testing::HasSubstr;

// Drives the network helper from Lua against a local server and checks what the scripts get back.
// A script queues a body with SendMessage, a stepped frame writes it, and the reply waits in the
// dispatch queue until a later frame hands it to OnPacket; channel events reach OnChannel and are
// recorded as "name:code". The tests read those records through small Lua functions, and since
// nothing is delivered without a step, they can look at the queue between frames. The last test
// calls the channel helper directly, without a connection.
TEST_F(NetworkLuaTest, ProtobufMessagesTravelToTheServerAndBack) {
  StartNetwork();
  ConnectMain();
  Run(R"(hello = pb.encode("nettest.Hello", { name = "Bracken", level = 7, tags = { "a", "b" } }))");
  // No inner quotes here: the argument is Lua source and names the global set above.
  Send(10, "hello");
  ASSERT_TRUE(PumpUntil([&] { return PacketCount() == 1; })) << Events();
  EXPECT_EQ(PacketId(1), 11);
  Run(R"(
    local back = pb.decode("nettest.Hello", packets[1].body)
    assert(back.name == "Bracken" and back.level == 7 and back.tags[2] == "b", "decoded " .. tostring(back.name))
  )");
  const auto frames = m_Server->Received();
  ASSERT_EQ(frames.size(), 1U);
  EXPECT_EQ(frames[0].Id, 10);
  // The server must have received exactly the bytes that pb.encode produced.
  EXPECT_EQ(frames[0].Body, *Global<std::string>("hello"));
}

TEST_F(NetworkLuaTest, PacketsReceivedTogetherAreDeliveredOnePerFrameOldestFirst) {
  StartNetwork();
  ConnectMain();
  Send(20, "'x'");
  ASSERT_TRUE(WaitUntil([&] { return PacketCount() + m_Net->DispatchPacketCount() == 3; }));
  // Starts at 1, or at 2 when the first reply already arrived during the frame run by Send.
  for (int frame = PacketCount() + 1; frame <= 3; ++frame) {
    Step();
    EXPECT_EQ(PacketCount(), frame);
  }
  Step();
  EXPECT_EQ(PacketCount(), 3);
  EXPECT_EQ(m_Net->DispatchPacketCount(), 0);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(PacketId(i), 21);
}

TEST_F(NetworkLuaTest, EmptyAndMultiMegabyteBodiesArriveIntact) {
  StartNetwork();
  ConnectMain();
  Send(40, "''");
  ASSERT_TRUE(PumpUntil([&] { return PacketCount() == 1; }));
  EXPECT_EQ(PacketId(1), 41);
  EXPECT_EQ(PacketBody(1), "");
  // An empty body must reach the callback as an empty string, not as nil.
  Run("assert(type(packets[1].body) == 'string')");

  Send(30, "''");  // the server answers with 3 MiB
  ASSERT_TRUE(PumpUntil([&] { return PacketCount() == 2; })) << Events();
  const std::string big = PacketBody(2);
  ASSERT_EQ(big.size(), 3U * 1024 * 1024);
  // Samples every 4099th byte of the server's pattern: at i = 4099 the value is 127069 % 251 = 63.
  // A lost or shifted block would break the pattern from there on.
  for (std::size_t i = 0; i < big.size(); i += 4099) ASSERT_EQ(big[i], static_cast<char>(i * 31 % 251)) << i;

  Run("large = string.rep('0123456789', 200000)");  // 2 MB out and echoed back
  Send(10, "large");
  ASSERT_TRUE(PumpUntil([&] { return PacketCount() == 3; })) << Events();
  EXPECT_EQ(PacketBody(3), *Global<std::string>("large"));
}

TEST_F(NetworkLuaTest, AnsweredHeartbeatsAreCountedAndNeverMissed) {
  StartNetwork();
  ConnectMain();
  Run("net:SettingNetworkChannel('main', 1.0, true)");
  for (int beat = 1; beat <= 4; ++beat) {
    Step(1.0);
    // Code 0 asks the script for a heartbeat; OnChannel answers it by sending one with the next
    // sequence number.
    EXPECT_EQ(Count("main:0"), beat);
    // The answer has to be in before the next one-second step, or the beat would count as missed.
    // The pump's frames are 1 ms each, so waiting hardly moves the heartbeat clock.
    ASSERT_TRUE(PumpUntil([&] { return PacketCount() == beat; })) << Events();
    // Heartbeat answers reach OnPacket like other packets, so they add to PacketCount.
    EXPECT_EQ(PacketId(beat), 1);
  }
  EXPECT_EQ(m_Server->HeartbeatCount(), 4);
  EXPECT_EQ(Count("main:3"), 0) << Events();
  Run(R"(assert(pb.decode("nettest.Heartbeat", packets[4].body).sequence == 4))");
}

TEST_F(NetworkLuaTest, TheThirdMissedHeartbeatInARowTellsTheScripts) {
  StartNetwork();
  ConnectMain();
  Run("net:SettingNetworkChannel('main', 1.0, true)");
  Send(905, "''");  // the server stops answering heartbeats
  // The server must have read this request before the first heartbeat goes out, so that none is
  // answered.
  ASSERT_TRUE(m_Server->WaitForFrames(1, 10000));
  Step(1.0);  // first heartbeat
  Step(1.0);  // missed 1
  Step(1.0);  // missed 2
  EXPECT_EQ(Count("main:3"), 0) << Events();
  Step(1.0);  // missed 3
  EXPECT_EQ(Count("main:3"), 1) << Events();
  Step(1.0);
  // Each further miss in the row is reported again, so the fourth raises the count to 2.
  EXPECT_EQ(Count("main:3"), 2);
  // Five one-second steps ask for five heartbeats; misses do not stop the requests.
  EXPECT_EQ(Count("main:0"), 5);
  // Six frames are the 905 request and the five heartbeats.
  EXPECT_TRUE(m_Server->WaitForFrames(6, 10000));  // the heartbeats did reach the server
}

TEST_F(NetworkLuaTest, ConnectTakesNumericAddressesOnlyAndUnknownChannelsFollowTheirRules) {
  StartNetwork();
  Run("net:CreateNetworkChannel('main')");
  // The first four calls must raise, which pcall turns into a message. The last three name an
  // unknown channel and must do nothing: an error from them would escape Run.
  Run(R"(
    local ok, message = pcall(net.Connect, net, 'main', 'localhost', 80)
    assert(not ok and message:find("'localhost' is not a numeric IP address", 1, true), message)
    ok, message = pcall(net.Connect, net, 'main', '127.0.0.1', 70000)
    assert(not ok and message:find("Invalid port 70000", 1, true), message)
    ok, message = pcall(net.SendMessage, net, 'nope', 5, 'x')
    assert(not ok and message:find("there is no channel named 'nope'", 1, true), message)
    ok, message = pcall(net.CreateNetworkChannel, net, 'main')
    assert(not ok and message:find("'main' already exists", 1, true), message)
    net:Close('nope')
    net:Connect('nope', '127.0.0.1', 1)
    net:SettingNetworkChannel('nope', 5, false)
  )");
  EXPECT_EQ(Events(), "");
}

TEST_F(NetworkLuaTest, OperationsBeforeLuaSetInitAndAfterShutdownRaise) {
  // StartNetwork would already call LuaSetInit, so the host is started without it.
  WriteHostTemplate();
  m_Host = StartHost();
  ASSERT_NE(m_Host, nullptr);
  // Nil callbacks are accepted and are enough to make the operations usable; Shutdown takes the
  // helper back to the state where LuaSetInit is required.
  Run(R"(
    net = Brackenly.GameEntry.LuaMgr.GetLuaNetworkHelper
    local ok, message = pcall(net.CreateNetworkChannel, net, 'main')
    assert(not ok and message:find("LuaSetInit has not been called", 1, true), message)
    net:LuaSetInit(nil, nil)
    net:CreateNetworkChannel('main')
    net:Shutdown()
    ok, message = pcall(net.Close, net, 'main')
    assert(not ok and message:find("LuaSetInit has not been called", 1, true), message)
  )");
}

// In editor resource mode a schema file is read whole, as the other helpers
// read theirs: an empty file gives an empty text, a missing one nothing.
TEST_F(NetworkLuaTest, SchemaAssetsThatAreMissingYieldNothing) {
  // Scripts name a schema without folder or extension: "Empty" stands for this path.
  framework::test::WriteFile(AssetRoot() / "Assets/GameMain/Lua/Network/Protocol/Empty.pb.bytes", "");
  StartNetwork();
  Run(R"(
    assert(net:LoadBinaryFromFileSystemToLua("Empty") == "")
    assert(net:LoadBinaryFromFileSystemToLua("Missing") == nil)
    local bytes = net:LoadBinaryFromFileSystemToLua("NetTest")
    assert(type(bytes) == "string" and #bytes > 0)
  )");
}

TEST_F(NetworkLuaTest, PacketsWithoutACallbackAreDroppedAndAFailingCallbackKeepsTheHostGoing) {
  StartNetwork();
  ConnectMain();
  // OnPacket records the packet before it raises, so both packets are counted although each
  // callback fails.
  Run("failInPacket = true");
  Send(10, "'one'");
  Send(10, "'two'");
  ASSERT_TRUE(PumpUntil([&] { return PacketCount() == 2; })) << Events();
  EXPECT_EQ(PacketBody(2), "two");
  Run("failInPacket = false; net:LuaSetInit(nil, OnChannel)");
  Send(10, "'three'");
  framework::NetworkChannel* channel = GameEntry::Network()->GetNetworkChannel("main");
  // Without a callback the scripts' count cannot show progress, so the wait uses the channel's own
  // total of 3 and an empty queue.
  ASSERT_TRUE(PumpUntil([&] { return channel->ReceivedPacketCount() == 3 && m_Net->DispatchPacketCount() == 0; }));
  Step();
  EXPECT_EQ(PacketCount(), 2);
}

}  // namespace
}  // namespace Brackenly::test

namespace Brackenly::test {
namespace {

TEST_F(NetworkLuaTest, TheChannelHelperWritesFramesAndRefusesOtherPackets) {
  StartNetwork();
  Network::LuaNetworkChannelHelper helper(*m_Net);
  EXPECT_EQ(helper.PacketHeaderLength(), 10);
  framework::MemoryStream stream;
  auto* out = framework::ReferencePool::Acquire<Network::CSPacketBase>();
  out->Initialize(258, "abc");
  ASSERT_TRUE(helper.Serialize(out, stream));  // the helper returns the packet to the pool
  // Length 3 in four bytes, four zero bytes, id 258 as 01 02, then the body: 10 + 3 = 13. The
  // literal is split because a, b and c are hex digits and would otherwise be read as part of the
  // \x02 escape.
  EXPECT_EQ(stream.View(), std::string("\0\0\0\x03\0\0\0\0\x01\x02" "abc", 13));

  stream.Clear();
  auto* in = framework::ReferencePool::Acquire<Network::SCPacketBase>();
  EXPECT_FALSE(helper.Serialize(in, stream));
  EXPECT_EQ(stream.Length(), 0U);

  std::any custom;
  framework::MemoryStream shortHeader;
  shortHeader.Write(std::string_view("\0\0\0", 3));
  shortHeader.SetPosition(0);
  // Three bytes cannot hold the ten-byte header; the result is null and the error data stays
  // unset.
  EXPECT_EQ(helper.DeserializePacketHeader(shortHeader, custom), nullptr);
  EXPECT_FALSE(custom.has_value());

  // A frame with id 0 is read and dropped: nothing reaches the queue.
  framework::MemoryStream header;
  header.Write(std::string_view("\0\0\0\x01\0\0\0\0\0\0", 10));
  header.SetPosition(0);
  // A header with id 0 is still returned, so that its one-byte body can be read off the stream;
  // the frame is dropped only in DeserializePacket.
  framework::IPacketHeader* decoded = helper.DeserializePacketHeader(header, custom);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(decoded->PacketLength(), 1);
  framework::MemoryStream body;
  body.Write(std::string_view("z"));
  body.SetPosition(0);
  EXPECT_EQ(helper.DeserializePacket(decoded, body, custom), nullptr);
  EXPECT_EQ(m_Net->DispatchPacketCount(), 0);
  EXPECT_EQ(helper.DroppedPacketCount(), 1);
}

}  // namespace
}  // namespace Brackenly::test
