// What the scripts see when the server misbehaves, the connection fails or
// they fall behind; the sanitizer build checks that nothing leaks or crashes.
#include <gmock/gmock.h>

#include "framework/components/network_component.h"
#include "tests/framework/network/test_peer.h"
#include "tests/game/network/network_lua_fixture.h"

namespace Brackenly::test {
namespace {

// The server's fault ids, each answered by a broken stream: an error, then the close.
TEST_F(NetworkLuaTest, BrokenStreamsEndInAnErrorAndAClose) {
  StartNetwork();
  // In the server's script these are a close in mid-frame, a garbage header and an oversized
  // header.
  for (int fault : {900, 901, 902}) {
    SCOPED_TRACE("fault " + std::to_string(fault));
    // The event list is emptied and the channel gets a new name for each fault, so the comparison
    // below sees this round alone.
    Run("events = {}; net:CreateNetworkChannel('f" + std::to_string(fault) + "')");
    const std::string name = "f" + std::to_string(fault);
    Run("net:Connect('" + name + "', '127.0.0.1', " + std::to_string(m_Server->Port()) + ")");
    ASSERT_TRUE(PumpUntil([&] { return Count(name + ":1") == 1; }));
    Run("net:SendMessage('" + name + "', " + std::to_string(fault) + ", 'bad')");
    ASSERT_TRUE(PumpUntil([&] { return Count(name + ":2") == 1; })) << Events();
    // Code 1 reports the connection, 4 an error and 2 the close; the error has to come before the
    // close.
    EXPECT_EQ(Events(), name + ":1 " + name + ":4 " + name + ":2");
  }
  EXPECT_EQ(PacketCount(), 0);
}

TEST_F(NetworkLuaTest, AnOrderlyCloseByTheServerIsAPlainClose) {
  StartNetwork();
  ConnectMain();
  // Send pastes its second argument into Lua source, so the inner quotes make this an empty Lua
  // string.
  Send(907, "''");
  ASSERT_TRUE(PumpUntil([&] { return Count("main:2") == 1; })) << Events();
  EXPECT_EQ(Events(), "main:1 main:2");
}

TEST_F(NetworkLuaTest, FramesWithIdsOfZeroOrLessAreDroppedAndTheStreamGoesOn) {
  StartNetwork();
  ConnectMain();
  Send(903, "''");
  ASSERT_TRUE(PumpUntil([&] { return PacketCount() == 1; })) << Events();
  EXPECT_EQ(PacketId(1), 13);
  EXPECT_EQ(PacketBody(1), "after");
  Send(10, "'still here'");
  ASSERT_TRUE(PumpUntil([&] { return PacketCount() == 2; })) << Events();
  EXPECT_EQ(PacketBody(2), "still here");
  EXPECT_EQ(Events(), "main:1");
}

TEST_F(NetworkLuaTest, AFrameSentOneByteAtATimeArrivesWhole) {
  StartNetwork();
  ConnectMain();
  Send(906, "''");
  ASSERT_TRUE(PumpUntil([&] { return PacketCount() == 1; })) << Events();
  EXPECT_EQ(PacketId(1), 16);
  EXPECT_EQ(PacketBody(1), "split body");
}

TEST_F(NetworkLuaTest, AStalledServerMissesHeartbeatsAndTheChannelStaysOpen) {
  StartNetwork();
  ConnectMain();
  Run("net:SettingNetworkChannel('main', 0.5, true)");
  Send(904, "''");
  // The stall request must have reached the server before game time moves on, so that the
  // heartbeats meet a server that no longer answers.
  ASSERT_TRUE(m_Server->WaitForFrames(1, 10000));
  // The first half second sends a heartbeat and the next three each count a miss; the third miss
  // raises code 3 once.
  for (int i = 0; i < 4; ++i) Step(0.5);
  EXPECT_EQ(Count("main:3"), 1) << Events();
  EXPECT_EQ(Count("main:2"), 0);
  EXPECT_TRUE(GameEntry::Network()->GetNetworkChannel("main")->Connected());
}

TEST_F(NetworkLuaTest, ARefusedConnectionIsAnError) {
  StartNetwork();
  Run("net:CreateNetworkChannel('main')");
  Run("net:Connect('main', '127.0.0.1', " + std::to_string(framework::test::TestPeer::UnusedPort()) + ")");
  ASSERT_TRUE(PumpUntil([&] { return Count("main:4") == 1; })) << Events();
  EXPECT_EQ(Events(), "main:4");
}

TEST_F(NetworkLuaTest, SendingOnAClosedChannelIsAnErrorNotACrash) {
  StartNetwork();
  ConnectMain();
  Run("net:Close('main')");
  // Run throws when the script raises, so the failed send has to show up as an event and not as a
  // Lua error.
  Send(10, "'late'");
  ASSERT_TRUE(PumpUntil([&] { return Count("main:4") == 1; })) << Events();
  EXPECT_EQ(Events(), "main:1 main:2 main:4");
  // A channel that was created but never connected reports a send in the same way.
  Run("net:CreateNetworkChannel('never')");
  Run("net:SendMessage('never', 10, 'x')");
  ASSERT_TRUE(PumpUntil([&] { return Count("never:4") == 1; })) << Events();
}

TEST_F(NetworkLuaTest, ScriptsThatFallBehindGetAnErrorAndTheChannelClosesNothingLostSilently) {
  StartNetwork(HostTemplateWith(R"("maxQueuedPackets": 2)"));
  ConnectMain();
  Send(908, "'burst'");  // ten replies in one write, no frame runs meanwhile
  // No frame runs while waiting, so nothing empties the queue: it fills to its bound of 2 and
  // cannot hold the rest of the ten replies.
  ASSERT_TRUE(WaitUntil([&] { return m_Net->DispatchPacketCount() == 2; }));
  const int early = PacketCount();  // 0, or 1 when the first arrived during the sending frame
  ASSERT_TRUE(PumpUntil([&] { return Count("main:2") == 1; })) << Events();
  EXPECT_EQ(Events(), "main:1 main:4 main:2");
  // Queued packets are still delivered after the close, one per frame, so three frames are enough
  // for two packets.
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_EQ(PacketCount(), early + 2);  // every packet that fitted is delivered
  EXPECT_LE(PacketCount(), 3);
}

TEST_F(NetworkLuaTest, ABodyAboveTheConfiguredMaximumClosesTheChannelBeforeItIsRead) {
  StartNetwork(HostTemplateWith(R"("maxPacketLength": 1024)"));
  EXPECT_EQ(m_Net->MaxPacketLength(), 1024);
  ConnectMain();
  Send(30, "''");  // 3 MiB announced
  ASSERT_TRUE(PumpUntil([&] { return Count("main:2") == 1; })) << Events();
  EXPECT_EQ(Events(), "main:1 main:4 main:2");
  EXPECT_EQ(PacketCount(), 0);
}

TEST_F(NetworkLuaTest, ABadSettingIsNamed) {
  // StartNetwork would run Setup, where LuaSetInit raises on this value. The host is therefore
  // started by hand and LuaSetInit called under pcall.
  WriteHostTemplate(HostTemplateWith(R"("maxQueuedPackets": 0)"));
  m_Host = StartHost();
  ASSERT_NE(m_Host, nullptr);
  Run(R"(
    net = Brackenly.GameEntry.LuaMgr.GetLuaNetworkHelper
    local ok, message = pcall(net.LuaSetInit, net, OnPacket, OnChannel)
    assert(not ok and message:find("Invalid LuaNetworkHelper setting 'maxQueuedPackets' 0", 1, true), message)
  )");
}

TEST_F(NetworkLuaTest, QueuedPacketsOutliveTheirChannelAndShutdownReleasesThem) {
  StartNetwork();
  ConnectMain();
  Send(20, "'x'");
  // The sum is 3 whether or not the frame run by Send already delivered the first reply.
  ASSERT_TRUE(WaitUntil([&] { return PacketCount() + m_Net->DispatchPacketCount() == 3; }));
  ASSERT_LE(PacketCount(), 1);
  EXPECT_TRUE(GameEntry::Network()->DestroyNetworkChannel("main"));
  Step();
  const int delivered = PacketCount();
  EXPECT_GE(delivered, 1);  // they did arrive
  // At most one packet was delivered before the channel went and one step delivers at most one
  // more, so at least 3 - 2 = 1 is left for Shutdown to release.
  ASSERT_GE(m_Net->DispatchPacketCount(), 1);
  Run("net:Shutdown()");  // the rest go back to the pool
  EXPECT_EQ(m_Net->DispatchPacketCount(), 0);
  Step();
  EXPECT_EQ(PacketCount(), delivered);
}

TEST_F(NetworkLuaTest, AChannelClosedFromItsOwnEventHandlerReportsNothingMore) {
  StartNetwork();
  ConnectMain();
  // The new handler calls the recording one first, then closes the channel while its error event
  // is still being handled.
  Run(R"(
    local previous = OnChannel
    net:LuaSetInit(OnPacket, function(name, code)
      previous(name, code)
      if code == Brackenly.MessagersTpye.OnNetworkError then net:Close(name) end
    end)
  )");
  Send(901, "''");
  ASSERT_TRUE(PumpUntil([&] { return Count("main:4") == 1; })) << Events();
  // These extra frames give a second close event time to appear.
  for (int i = 0; i < 10; ++i) Step();
  EXPECT_LE(Count("main:2"), 1) << Events();
}

}  // namespace
}  // namespace Brackenly::test
