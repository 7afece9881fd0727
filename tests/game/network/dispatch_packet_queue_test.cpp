// The bounded queue between the I/O thread and the scripts.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "framework/network/memory_stream.h"
#include "framework/pool/reference_pool.h"
#include "game/network/dispatch_packet_queue.h"
#include "game/network/packets.h"

namespace Brackenly::Network {
namespace {

// Checks how the queue that holds received packets accepts, orders and bounds them. Packets come
// from the reference pool with a body of a chosen size. The queue owns a packet only once Add has
// answered Added, so Offer returns a refused one to the pool, and whoever calls TakeOldest
// releases what it gets. The last test sets a producer thread against a consumer.
SCPacketBase* Packet(int id, std::size_t size) {
  framework::MemoryStream body;
  body.Write(std::string(size, 'p'));
  auto* packet = framework::ReferencePool::Acquire<SCPacketBase>();
  packet->Initialize(id, body);
  return packet;
}

// Adds or releases, as the channel helper does.
DispatchPacketQueue::AddResult Offer(DispatchPacketQueue& queue, SCPacketBase* packet, std::string* why = nullptr) {
  const auto result = queue.Add(packet, why);
  if (result != DispatchPacketQueue::AddResult::Added) framework::ReferencePool::Release(packet);
  return result;
}

TEST(DispatchPacketQueueTest, ClosedUntilOpenedAndAfterClose) {
  DispatchPacketQueue queue;
  EXPECT_EQ(Offer(queue, Packet(1, 1)), DispatchPacketQueue::AddResult::Closed);
  queue.Open({});
  EXPECT_EQ(Offer(queue, Packet(1, 1)), DispatchPacketQueue::AddResult::Added);
  queue.Close();  // releases the waiting packet (the sanitizer build sees a leak otherwise)
  EXPECT_EQ(queue.Count(), 0);
  EXPECT_EQ(Offer(queue, Packet(2, 1)), DispatchPacketQueue::AddResult::Closed);
}

TEST(DispatchPacketQueueTest, OldestFirstAndBoundedByCountAndBytes) {
  DispatchPacketQueue queue;
  // The bounds are three packets and 100 bytes. Three packets of 10 bytes use up the count while
  // 70 bytes are still free, so the next refusal comes from the count alone.
  queue.Open({3, 100});
  for (int id = 1; id <= 3; ++id) EXPECT_EQ(Offer(queue, Packet(id, 10)), DispatchPacketQueue::AddResult::Added);
  std::string why;
  EXPECT_EQ(Offer(queue, Packet(4, 1), &why), DispatchPacketQueue::AddResult::Full);
  EXPECT_NE(why.find("3 received packets (30 bytes) are waiting"), std::string::npos) << why;
  SCPacketBase* oldest = queue.TakeOldest();
  ASSERT_NE(oldest, nullptr);
  EXPECT_EQ(oldest->Id(), 1);
  framework::ReferencePool::Release(oldest);
  EXPECT_EQ(Offer(queue, Packet(5, 81), &why), DispatchPacketQueue::AddResult::Full);  // 20 + 81 > 100
  // The byte bound is inclusive: 20 + 80 = 100 still fits.
  EXPECT_EQ(Offer(queue, Packet(6, 80)), DispatchPacketQueue::AddResult::Added);
  EXPECT_EQ(queue.Bytes(), 100);
  std::vector<int> ids;
  while (SCPacketBase* p = queue.TakeOldest()) {
    ids.push_back(p->Id());
    framework::ReferencePool::Release(p);
  }
  EXPECT_EQ(ids, (std::vector<int>{2, 3, 6}));
  EXPECT_EQ(queue.Bytes(), 0);
}

TEST(DispatchPacketQueueTest, AnEmptyQueueTakesOnePacketLargerThanTheByteBound) {
  DispatchPacketQueue queue;
  queue.Open({10, 16});
  EXPECT_EQ(Offer(queue, Packet(1, 1000)), DispatchPacketQueue::AddResult::Added);
  // The 1000 bytes already waiting exceed the bound of 16, so one more byte is refused although
  // nine of the ten places are free.
  EXPECT_EQ(Offer(queue, Packet(2, 1)), DispatchPacketQueue::AddResult::Full);
}

TEST(DispatchPacketQueueTest, ConcurrentAddsAndTakesLoseNothing) {
  DispatchPacketQueue queue;
  // Both bounds lie far above 5000 packets of 3 bytes (15000 bytes), so Add has no reason to
  // answer Full however far the consumer lags.
  queue.Open({100000, 1 << 30});
  constexpr int kCount = 5000;
  std::thread producer([&] {
    for (int id = 1; id <= kCount; ++id) ASSERT_EQ(queue.Add(Packet(id, 3)), DispatchPacketQueue::AddResult::Added);
  });
  int expected = 1;
  while (expected <= kCount) {
    // Null only means that nothing is waiting yet. A lost, repeated or reordered packet would show
    // up as an id other than the expected one.
    if (SCPacketBase* p = queue.TakeOldest()) {
      ASSERT_EQ(p->Id(), expected);
      ++expected;
      framework::ReferencePool::Release(p);
    } else {
      std::this_thread::yield();
    }
  }
  producer.join();
}

}  // namespace
}  // namespace Brackenly::Network
