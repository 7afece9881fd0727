// Network channels against a real peer on 127.0.0.1. The test helper frames
// packets as a 4-byte big-endian body length and a 2-byte big-endian id.
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/exception.h"
#include "framework/event/event_pool.h"
#include "framework/network/network_events.h"
#include "framework/network/network_manager.h"
#include "framework/pool/reference_pool.h"
#include "tests/framework/network/test_peer.h"

namespace framework {
namespace {

using test::TestPeer;

class TestPacket final : public Packet {
 public:
  int Id() const override { return id; }
  // Puts both fields back to their initial values, so a pooled packet carries nothing over from
  // its last use.
  void Clear() override {
    id = 0;
    body.clear();
  }
  int id = 0;
  std::string body;
};

class TestHeader final : public IPacketHeader, public IReference {
 public:
  // Counts the body only; the six header bytes are not included.
  int PacketLength() const override { return length; }
  void Clear() override {
    length = 0;
    id = 0;
  }
  int length = 0;
  // The id travels in the header, so it is kept here until DeserializePacket builds or records the
  // packet.
  int id = 0;
};

// Id 258 with body "abc" becomes 00 00 00 03, 01 02 and the three letters: nine bytes. Only the
// low 16 bits of the id are sent.
std::string Frame(int id, const std::string& body) {
  std::string out;
  const auto length = static_cast<std::uint32_t>(body.size());
  for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<char>((length >> shift) & 0xFF));
  out.push_back(static_cast<char>((id >> 8) & 0xFF));
  out.push_back(static_cast<char>(id & 0xFF));
  return out + body;
}

// The packet comes from the pool and passes to whoever receives it. On the send path the helper's
// Serialize gives it back.
TestPacket* MakePacket(int id, const std::string& body) {
  auto* packet = ReferencePool::Acquire<TestPacket>();
  packet->id = id;
  packet->body = body;
  return packet;
}

// Shared with the test after the channel has taken the helper over.
struct HelperLog {
  // Guards received only; the other fields are atomic because the test and the I/O thread both
  // touch them.
  std::mutex mutex;
  std::vector<std::pair<int, std::string>> received;  // filled on the I/O thread
  std::atomic<int> heartBeats{0};
  std::atomic<int> prepares{0};
  std::atomic<bool> shutdown{false};
  std::atomic<bool> returnPackets{false};      // hand packets to the channel's handlers
  std::atomic<int> deserializeDelayMs{0};      // slows the I/O thread for the destroy race
  std::atomic<bool> callAfterShutdown{false};  // a helper call after Shutdown

  // Takes the mutex, which is not recursive, so a test that already holds the lock must not call
  // this.
  std::size_t ReceivedCount() {
    std::lock_guard lock(mutex);
    return received.size();
  }
};

class TestHelper final : public INetworkChannelHelper {
 public:
  // The channel owns the helper and may destroy it first, so the log is shared to stay readable
  // afterwards.
  explicit TestHelper(std::shared_ptr<HelperLog> log) : m_Log(std::move(log)) {}
  // Four bytes of length plus two of id, matching Frame.
  int PacketHeaderLength() const override { return 6; }
  void Initialize(NetworkChannel& channel) override { m_Channel = &channel; }
  // From here on Touch treats a helper call as a late one.
  void Shutdown() override { m_Log->shutdown = true; }
  void PrepareForConnecting() override {
    ++m_Log->prepares;
    // A size the test can read back from the channel, which shows that this hook ran and took
    // effect.
    m_Channel->SetReceiveBufferSize(8192);
    m_Channel->SetSendBufferSize(8192);
  }
  // Only counts the beat and sends nothing, so the peer sees no extra bytes and need not answer.
  bool SendHeartBeat() override {
    Touch();
    ++m_Log->heartBeats;
    return true;
  }
  // Takes the packet over and releases it whether it was written or refused. The release has to
  // come after the write, because p points to the same object. A packet of another type or an id
  // of 0 or less is refused.
  bool Serialize(Packet* packet, MemoryStream& destination) override {
    Touch();
    auto* p = dynamic_cast<TestPacket*>(packet);
    const bool ok = p != nullptr && p->id > 0;
    if (ok) destination.Write(Frame(p->id, p->body));
    ReferencePool::Release(packet);
    return ok;
  }
  // Reads exactly one header. Returning null tells the channel that the header is bad, and filling
  // customErrorData as well makes it report a custom error before the header error.
  IPacketHeader* DeserializePacketHeader(MemoryStream& source, std::any& customErrorData) override {
    Touch();
    unsigned char bytes[6];
    source.Read(bytes, 6);
    auto* header = ReferencePool::Acquire<TestHeader>();
    // Built from unsigned values, since shifting a high byte into the sign bit of an int is
    // avoided that way. FF FF FF FF becomes -1, which the oversize test uses.
    header->length = static_cast<int>((std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                                      (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]});
    header->id = (bytes[4] << 8) | bytes[5];
    if (header->id == 0xFFFF) {  // the peer's way to ask for a custom error
      // The caller gets null and so cannot release the header; it has to go back to the pool here.
      ReferencePool::Release(header);
      customErrorData = std::string("bad id");
      return nullptr;
    }
    return header;
  }
  Packet* DeserializePacket(IPacketHeader* packetHeader, MemoryStream& source, std::any&) override {
    Touch();
    // Sleeps before taking the mutex, so the test can still read the log during the delay.
    if (const int delay = m_Log->deserializeDelayMs.load()) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    auto* header = static_cast<TestHeader*>(packetHeader);
    // The id is copied before the header goes back to the pool, after which its fields may be
    // reset.
    const int id = header->id;
    ReferencePool::Release(header);
    std::string body = source.ReadBytes(source.Length());
    // Returned packets go to the channel's handlers. Otherwise the packet is logged and null is
    // returned, which counts as received and not as an error as long as no error data is set.
    if (m_Log->returnPackets) return MakePacket(id, body);
    std::lock_guard lock(m_Log->mutex);
    m_Log->received.emplace_back(id, std::move(body));
    return nullptr;
  }

 private:
  // Called first by the helper methods that a running connection uses, so a call arriving after
  // Shutdown leaves a mark the destroy test can check.
  void Touch() {
    if (m_Log->shutdown) m_Log->callAfterShutdown = true;
  }
  std::shared_ptr<HelperLog> m_Log;
  NetworkChannel* m_Channel = nullptr;
};

// Every network event as one line, in delivery order.
class EventRecorder {
 public:
  explicit EventRecorder(EventPool& pool) {
    Add<NetworkConnectedEventArgs>(pool, [](const NetworkConnectedEventArgs& e) {
      // The pointer form of any_cast gives null when the user data is absent or not a string, so
      // such connects just log no suffix.
      const auto* text = std::any_cast<std::string>(&e.UserData);
      return "connected " + e.Channel->Name() + (text ? " " + *text : "");
    });
    Add<NetworkClosedEventArgs>(pool, [](const NetworkClosedEventArgs& e) { return "closed " + e.Channel->Name(); });
    Add<NetworkMissHeartBeatEventArgs>(pool, [](const NetworkMissHeartBeatEventArgs& e) {
      return "miss " + std::to_string(e.MissCount);
    });
    Add<NetworkErrorEventArgs>(pool, [](const NetworkErrorEventArgs& e) {
      return std::string("error ") + NetworkErrorCodeName(e.ErrorCode);
    });
    Add<NetworkCustomErrorEventArgs>(pool, [](const NetworkCustomErrorEventArgs& e) {
      // This form throws on any other type; the test helper sets a std::string.
      return "custom " + std::any_cast<std::string>(e.CustomErrorData);
    });
  }
  std::vector<std::string> lines;
  std::function<void(const std::string&)> onEvent;

 private:
  template <class T, class F>
  void Add(EventPool& pool, F describe) {
    // The handler is subscribed under T's own event id, which is what makes the static_cast to T
    // valid. It captures this, so the recorder must stay at one address.
    m_Subscriptions.emplace_back(pool, T::EventId, [this, describe](const void*, const GameEventArgs& e) {
      lines.push_back(describe(static_cast<const T&>(e)));
      // Runs after the line is stored, so a callback can already find it in lines.
      if (onEvent) onEvent(lines.back());
    });
  }
  std::vector<EventSubscription> m_Subscriptions;
};

class NetworkChannelTest : public ::testing::Test {
 protected:
  NetworkChannelTest() { m_Manager.SetEventPool(&m_Events); }
  // Runs before the members are destroyed, so channels stop while the event pool, the recorder and
  // the log still exist.
  ~NetworkChannelTest() override { m_Manager.Shutdown(); }

  NetworkChannel* Create(const std::string& name = "Game") {
    return m_Manager.CreateNetworkChannel(name, ServiceType::Tcp, std::make_unique<TestHelper>(m_Log));
  }

  // Updates (with zero elapse) until `done` or a few seconds pass.
  bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The condition is tested before the first update, so nothing is pumped if it already holds.
    // Zero elapse keeps heart-beat time from advancing while waiting.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      m_Manager.Update(0.0F, 0.0F);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  bool HasLine(const std::string& line) const {
    return std::find(m_Recorder.lines.begin(), m_Recorder.lines.end(), line) != m_Recorder.lines.end();
  }

  // Returns with the peer's side accepted and the channel connected. It uses EXPECT because a
  // failing ASSERT returns without a value, which does not compile in a function that returns a
  // pointer.
  NetworkChannel* Connected(TestPeer& peer, const std::string& name = "Game") {
    NetworkChannel* channel = Create(name);
    channel->Connect("127.0.0.1", peer.Port());
    EXPECT_TRUE(peer.Accept());
    EXPECT_TRUE(PumpUntil([&] { return channel->Connected(); }));
    return channel;
  }

  std::shared_ptr<HelperLog> m_Log = std::make_shared<HelperLog>();
  // Order matters: the recorder subscribes to the pool, so the pool is built first. Destruction
  // runs backwards, so the manager goes before both.
  EventPool m_Events;
  EventRecorder m_Recorder{m_Events};
  NetworkManager m_Manager;
};

TEST_F(NetworkChannelTest, ConnectsSendsAndReceivesFramedPackets) {
  TestPeer peer;
  NetworkChannel* channel = Create();
  channel->Connect("127.0.0.1", peer.Port(), std::string("hello"));
  ASSERT_TRUE(peer.Accept());
  ASSERT_TRUE(PumpUntil([&] { return channel->Connected(); }));
  EXPECT_EQ(m_Recorder.lines, std::vector<std::string>{"connected Game hello"});
  EXPECT_EQ(m_Log->prepares, 1);
  EXPECT_EQ(channel->ReceiveBufferSize(), 8192);
  EXPECT_EQ(channel->GetAddressFamily(), AddressFamily::IPv4);

  channel->Send(MakePacket(258, "abc"));
  channel->Send(MakePacket(7, ""));
  // Send only queues; the packets leave the queue in the next Update.
  EXPECT_EQ(channel->SendPacketCount(), 2);
  m_Manager.Update(0.0F, 0.0F);
  EXPECT_EQ(channel->SendPacketCount(), 0);
  // Six header bytes plus three for "abc", then a bare header for the empty body.
  EXPECT_EQ(peer.Read(9 + 6), Frame(258, "abc") + Frame(7, ""));
  // The sent count rises once the write has finished, which can be after the Update that emptied
  // the queue, hence the wait.
  EXPECT_TRUE(PumpUntil([&] { return channel->SentPacketCount() == 2; }));

  // One write carries three frames, so the channel has to split them itself. The last body is
  // larger than the 8192-byte receive buffer and needs several reads.
  peer.Send(Frame(3, "one") + Frame(4, "") + Frame(5, std::string(10000, 'x')));
  ASSERT_TRUE(PumpUntil([&] { return m_Log->ReceivedCount() == 3; }));
  std::lock_guard lock(m_Log->mutex);
  EXPECT_EQ(m_Log->received[0], (std::pair<int, std::string>{3, "one"}));
  EXPECT_EQ(m_Log->received[1], (std::pair<int, std::string>{4, ""}));
  EXPECT_EQ(m_Log->received[2].second.size(), 10000U);
  EXPECT_EQ(channel->ReceivedPacketCount(), 3);
}

TEST_F(NetworkChannelTest, HeaderAndBodySplitAcrossSegmentsMakeOnePacket) {
  TestPeer peer;
  Connected(peer);
  const std::string frame = Frame(9, "split body");
  // The frame is 16 bytes long: cuts at 1 and 3 fall inside the header, 6 right after it, and 8
  // two bytes into the body.
  for (std::size_t cut : {1U, 3U, 6U, 8U}) {  // inside the header, at its end, inside the body
    peer.Send(frame.substr(0, cut));
    // Gives the first part time to arrive alone; sent back to back, both parts could be read in
    // one go.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    m_Manager.Update(0.0F, 0.0F);
    peer.Send(frame.substr(cut));
    ASSERT_TRUE(PumpUntil([&] { return m_Log->ReceivedCount() == 1; })) << cut;
    std::lock_guard lock(m_Log->mutex);
    EXPECT_EQ(m_Log->received[0], (std::pair<int, std::string>{9, "split body"})) << cut;
    // The next cut waits for a count of exactly one, so the packet must be removed first.
    m_Log->received.clear();
  }
}

TEST_F(NetworkChannelTest, CloseByPeerReportsClosed) {
  TestPeer peer;
  NetworkChannel* channel = Connected(peer);
  peer.CloseClient();
  ASSERT_TRUE(PumpUntil([&] { return !channel->Connected(); }));
  // The peer left between two frames, so the close is an ordinary end with no error line.
  EXPECT_EQ(m_Recorder.lines, (std::vector<std::string>{"connected Game", "closed Game"}));
}

TEST_F(NetworkChannelTest, CloseByPeerInTheMiddleOfAFrameIsAReceiveError) {
  for (std::size_t cut : {4U, 6U + 2U}) {  // inside the header, inside the body
    TestPeer peer;
    // The earlier channel is still registered in the second round, so each round needs its own
    // name: "Cut4", then "Cut8".
    NetworkChannel* channel = Connected(peer, "Cut" + std::to_string(cut));
    peer.Send(Frame(9, "some body").substr(0, cut));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    peer.CloseClient();
    ASSERT_TRUE(PumpUntil([&] { return !channel->Connected(); })) << cut;
    const std::string name = channel->Name();
    EXPECT_EQ(m_Recorder.lines, (std::vector<std::string>{"connected " + name, "error ReceiveError", "closed " + name}));
    EXPECT_EQ(m_Log->ReceivedCount(), 0U);
    m_Recorder.lines.clear();
  }
}

TEST_F(NetworkChannelTest, LocalCloseReportsClosedOnceAndTheChannelReconnects) {
  TestPeer peer;
  NetworkChannel* channel = Connected(peer);
  channel->Close();
  // The state changes at once, without waiting for an Update.
  EXPECT_FALSE(channel->Connected());
  channel->Close();  // nothing more to close
  m_Manager.Update(0.0F, 0.0F);
  EXPECT_TRUE(peer.WaitForClientClose());
  EXPECT_EQ(m_Recorder.lines, (std::vector<std::string>{"connected Game", "closed Game"}));

  // Drops the peer's old connection before it accepts the new one on the same port.
  peer.CloseClient();
  channel->Connect("127.0.0.1", peer.Port());
  ASSERT_TRUE(peer.Accept());
  ASSERT_TRUE(PumpUntil([&] { return channel->Connected(); }));
  peer.Send(Frame(1, "again"));
  EXPECT_TRUE(PumpUntil([&] { return m_Log->ReceivedCount() == 1; }));
  EXPECT_EQ(channel->ReceivedPacketCount(), 1);
}

TEST_F(NetworkChannelTest, RefusedConnectionReportsAConnectError) {
  NetworkChannel* channel = Create();
  channel->Connect("127.0.0.1", TestPeer::UnusedPort());
  ASSERT_TRUE(PumpUntil([&] { return !m_Recorder.lines.empty(); }));
  // The connection was never made, so there is no "closed" line after the error.
  EXPECT_EQ(m_Recorder.lines, std::vector<std::string>{"error ConnectError"});
  EXPECT_FALSE(channel->Connected());
}

TEST_F(NetworkChannelTest, RefusesBadAddressesPortsNamesAndHelpers) {
  NetworkChannel* channel = Create();
  // Addresses must be complete numeric ones; names such as localhost are not looked up.
  for (const char* address : {"localhost", "127.0.0", "", "::1x"}) {
    EXPECT_THROW(channel->Connect(address, 80), FrameworkException) << address;
  }
  // Ports end at 65535, so this is the first number too large.
  EXPECT_THROW(channel->Connect("127.0.0.1", 65536), FrameworkException);
  EXPECT_THROW(channel->Connect("127.0.0.1", -1), FrameworkException);
  EXPECT_THROW(Create(), FrameworkException);  // name in use
  EXPECT_THROW(m_Manager.CreateNetworkChannel("Other", ServiceType::Tcp, nullptr), FrameworkException);
  // The two refused creations leave nothing behind, so only "Game" is counted.
  EXPECT_EQ(m_Manager.NetworkChannelCount(), 1);
  EXPECT_TRUE(m_Manager.HasNetworkChannel("Game"));
  EXPECT_EQ(m_Manager.GetNetworkChannel("Other"), nullptr);
}

TEST_F(NetworkChannelTest, SendWithoutConnectionReportsASendError) {
  NetworkChannel* channel = Create();
  channel->Send(MakePacket(1, "x"));
  m_Manager.Update(0.0F, 0.0F);
  EXPECT_EQ(m_Recorder.lines, std::vector<std::string>{"error SendError"});
  // With no connection the packet does not reach Serialize, so the channel has to release it
  // itself.
  EXPECT_EQ(ReferencePool::GetInfo<TestPacket>().UsingReferenceCount, 0);
}

TEST_F(NetworkChannelTest, RefusedSerializeReportsAnErrorAndSendsTheRest) {
  TestPeer peer;
  NetworkChannel* channel = Connected(peer);
  // The refused packet is queued first, so the second one arrives only if the error does not stop
  // the queue.
  channel->Send(MakePacket(0, "refused"));  // the helper refuses id 0
  channel->Send(MakePacket(2, "ok"));
  m_Manager.Update(0.0F, 0.0F);
  EXPECT_TRUE(HasLine("error SerializeError"));
  EXPECT_EQ(peer.Read(8), Frame(2, "ok"));
}

TEST_F(NetworkChannelTest, HeartBeatsMissedInARowAreCountedUntilAPacketArrives) {
  TestPeer peer;
  NetworkChannel* channel = Connected(peer);
  // An interval of one second lets the elapsed times below add up exactly: 0.5 + 0.5 gives the
  // first beat.
  channel->SetHeartBeatInterval(1.0F);
  m_Manager.Update(0.5F, 0.5F);
  EXPECT_EQ(m_Log->heartBeats, 0);
  m_Manager.Update(0.5F, 0.5F);  // first beat: nothing missed yet
  EXPECT_EQ(m_Log->heartBeats, 1);
  for (int i = 0; i < 3; ++i) m_Manager.Update(1.0F, 1.0F);
  EXPECT_EQ(m_Log->heartBeats, 4);
  // Four beats without a reply make three misses, as a beat counts as a miss only if an earlier
  // one is still unanswered.
  EXPECT_EQ(channel->MissHeartBeatCount(), 3);
  EXPECT_EQ(m_Recorder.lines, (std::vector<std::string>{"connected Game", "miss 1", "miss 2", "miss 3"}));

  peer.Send(Frame(1, "pong"));
  ASSERT_TRUE(PumpUntil([&] { return channel->MissHeartBeatCount() == 0; }));
  // A received packet also restarts the wait, so the next beat comes a full second later.
  EXPECT_EQ(channel->HeartBeatElapseSeconds(), 0.0F);
  m_Manager.Update(1.0F, 1.0F);  // a reply came: this beat misses nothing
  EXPECT_EQ(channel->MissHeartBeatCount(), 0);
  EXPECT_EQ(m_Recorder.lines.size(), 4U);
}

TEST_F(NetworkChannelTest, OversizedOrUndecodableHeadersCloseTheConnection) {
  struct Case {
    std::string bytes;
    std::vector<std::string> expected;
  };
  // Against a limit of 1024, 7F FF FF FF is 2147483647 and too long, and FF FF FF FF reads as -1.
  // The third has length 0 but the id that the helper rejects. The explicit size 6 is needed
  // because a plain literal would end at its first zero byte.
  const std::vector<Case> cases = {
      {std::string("\x7F\xFF\xFF\xFF\x00\x01", 6), {"connected Game", "error DeserializePacketHeaderError", "closed Game"}},
      {std::string("\xFF\xFF\xFF\xFF\x00\x01", 6), {"connected Game", "error DeserializePacketHeaderError", "closed Game"}},
      {std::string("\x00\x00\x00\x00\xFF\xFF", 6),
       {"connected Game", "custom bad id", "error DeserializePacketHeaderError", "closed Game"}},
  };
  for (const auto& c : cases) {
    TestPeer peer;
    NetworkChannel* channel = Connected(peer);
    channel->SetMaxPacketLength(1024);
    peer.Send(c.bytes);
    ASSERT_TRUE(PumpUntil([&] { return !channel->Connected(); }));
    EXPECT_EQ(m_Recorder.lines, c.expected);
    m_Recorder.lines.clear();
    // Frees the name "Game" for the next round; creating a second channel with it would throw.
    m_Manager.DestroyNetworkChannel("Game");
  }
  // Also covers headers that were decoded but refused for their length, which do not reach
  // DeserializePacket.
  EXPECT_EQ(ReferencePool::GetInfo<TestHeader>().UsingReferenceCount, 0);
}

TEST_F(NetworkChannelTest, ReturnedPacketsReachTheirHandlerOnTheMainThread) {
  struct Handler final : IPacketHandler {
    int Id() const override { return 5; }
    void Handle(const void* sender, Packet& packet) override {
      // Copies the body, because the packet goes back to the pool once it has been handled.
      seen.push_back(static_cast<TestPacket&>(packet).body);
      senders.push_back(sender);
      thread = std::this_thread::get_id();
    }
    std::vector<std::string> seen;
    std::vector<const void*> senders;
    std::thread::id thread;
  };
  TestPeer peer;
  m_Log->returnPackets = true;
  NetworkChannel* channel = Connected(peer);
  auto handler = std::make_unique<Handler>();
  // The channel takes the handler over, so this pointer is usable only while the channel keeps it.
  Handler* h = handler.get();
  channel->RegisterHandler(std::move(handler));
  // One handler per id: this one also answers to 5.
  EXPECT_THROW(channel->RegisterHandler(std::make_unique<Handler>()), FrameworkException);
  std::vector<int> others;
  // Gets packets whose id has no handler of its own, here only 6.
  channel->SetDefaultHandler([&](const void*, Packet& packet) { others.push_back(packet.Id()); });
  peer.Send(Frame(5, "five") + Frame(6, "six") + Frame(5, "again"));
  ASSERT_TRUE(PumpUntil([&] { return h->seen.size() + others.size() == 3; }));
  EXPECT_EQ(h->seen, (std::vector<std::string>{"five", "again"}));
  EXPECT_EQ(h->senders[0], channel);
  // The test thread calls Update, so equality shows that the handler does not run on the I/O
  // thread.
  EXPECT_EQ(h->thread, std::this_thread::get_id());
  EXPECT_EQ(others, std::vector<int>{6});
  EXPECT_EQ(ReferencePool::GetInfo<TestPacket>().UsingReferenceCount, 0);
}

TEST_F(NetworkChannelTest, DestroyingAConnectedChannelStopsEveryCallAndEvent) {
  TestPeer peer;
  m_Log->deserializeDelayMs = 2;  // keep the I/O thread inside the helper often
  Connected(peer);
  std::atomic<bool> stop{false};
  std::thread flood([&] {
    // Sending fails once the channel is gone, and an exception leaving a thread function would end
    // the whole process.
    try {
      while (!stop) peer.Send(Frame(1, std::string(100, 'f')));
    } catch (const std::exception&) {
      // the channel has gone
    }
  });
  ASSERT_TRUE(PumpUntil([&] { return m_Log->ReceivedCount() > 3; }));
  const std::size_t linesBefore = m_Recorder.lines.size();
  EXPECT_TRUE(m_Manager.DestroyNetworkChannel("Game"));
  EXPECT_TRUE(m_Log->shutdown);
  // Counted after the destroy call returns, so any later growth means the I/O thread is still
  // using the helper.
  const std::size_t receivedAtDestroy = m_Log->ReceivedCount();
  // Waits at least 100 ms for a stray call or event to show up. The one-second steps would also
  // set off heart beats if the channel were still being updated.
  for (int i = 0; i < 50; ++i) {
    m_Manager.Update(1.0F, 1.0F);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  stop = true;
  peer.CloseClient();
  flood.join();
  EXPECT_EQ(m_Log->ReceivedCount(), receivedAtDestroy);
  EXPECT_FALSE(m_Log->callAfterShutdown);
  // Destroying a connected channel delivers no "closed" event, unlike Close.
  EXPECT_EQ(m_Recorder.lines.size(), linesBefore);
  EXPECT_FALSE(m_Manager.HasNetworkChannel("Game"));
  EXPECT_FALSE(m_Manager.DestroyNetworkChannel("Game"));
}

TEST_F(NetworkChannelTest, AHandlerMayDestroyItsOwnChannel) {
  TestPeer peer;
  NetworkChannel* channel = Create();
  m_Recorder.onEvent = [&](const std::string& line) {
    // rfind with position 0 is a prefix test. The destroy runs inside event delivery, so the
    // manager's Update has to cope with its channel disappearing under it.
    if (line.rfind("connected", 0) == 0) m_Manager.DestroyNetworkChannel("Game");
  };
  channel->Connect("127.0.0.1", peer.Port());
  ASSERT_TRUE(peer.Accept());
  // Data that reaches a channel being destroyed must cause neither an event nor an error line.
  peer.Send(Frame(1, "late"));
  ASSERT_TRUE(PumpUntil([&] { return !m_Recorder.lines.empty(); }));
  EXPECT_TRUE(peer.WaitForClientClose());
  for (int i = 0; i < 10; ++i) m_Manager.Update(1.0F, 1.0F);
  EXPECT_EQ(m_Recorder.lines, std::vector<std::string>{"connected Game"});
  EXPECT_EQ(m_Manager.NetworkChannelCount(), 0);
}

TEST_F(NetworkChannelTest, ShutdownDestroysEveryChannel) {
  TestPeer peer;
  Connected(peer, "A");
  // Not connected, so Shutdown has to handle an idle channel next to the live one.
  Create("B");
  m_Manager.Shutdown();
  EXPECT_EQ(m_Manager.NetworkChannelCount(), 0);
  EXPECT_TRUE(peer.WaitForClientClose());
  Create("C");  // the manager can start again
  EXPECT_EQ(m_Manager.NetworkChannelCount(), 1);
}

}  // namespace
}  // namespace framework
