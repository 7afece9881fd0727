// Delivery of platform messages: later frame, in order, one call each.
#include "engine/platform/platform_message_queue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "engine/platform/activity_bridge.h"
#include "tests/engine/platform/platform_test_support.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

// Exercises a queue that holds posted texts until DeliverPending hands them to the receiver
// registered under the same object and method name. Each test builds its own queue, registers
// receivers, posts texts, then drains the queue and compares both the returned count and the
// recorded texts. Recorder makes receivers that append to its own list; they capture its address,
// so a Recorder has to stay in place and alive while deliveries can still reach it. The later
// tests cover receivers that post, unregister, throw or drain again during a delivery, and posting
// from several threads.
struct Recorder {
  std::vector<std::string> texts;
  PlatformMessageQueue::Receiver Receiver(std::string prefix = {}) {
    return [this, prefix](const std::string& text) { texts.push_back(prefix + text); };
  }
};

TEST(PlatformMessageQueueTest, DeliversOnlyInDeliverPendingInPostingOrderOneCallEach) {
  PlatformMessageQueue queue;
  Recorder a, b;
  queue.RegisterReceiver("Customs", "OnSDKCallback", a.Receiver());
  queue.RegisterReceiver("Other", "OnSDKCallback", b.Receiver());
  queue.Post("Customs", "OnSDKCallback", "first");
  queue.Post("Other", "OnSDKCallback", "x");
  queue.Post("Customs", "OnSDKCallback", "second");
  EXPECT_TRUE(a.texts.empty());
  // The count covers the whole queue, not one receiver: two texts for Customs and one for Other.
  EXPECT_EQ(queue.PendingCount(), 3u);

  EXPECT_EQ(queue.DeliverPending(), 3u);
  EXPECT_THAT(a.texts, ElementsAre("first", "second"));
  EXPECT_THAT(b.texts, ElementsAre("x"));
  EXPECT_EQ(queue.DeliverPending(), 0u);  // delivered once only
  EXPECT_THAT(a.texts, ElementsAre("first", "second"));
}

TEST(PlatformMessageQueueTest, RoutesByObjectAndMethodName) {
  PlatformMessageQueue queue;
  Recorder a, b;
  queue.RegisterReceiver("Customs", "OnSDKCallback", a.Receiver());
  queue.RegisterReceiver("Customs", "OnOther", b.Receiver());
  // The object name is shared, so only the method name can tell the two apart. Posting in the
  // reverse order of registration shows that routing does not depend on position.
  queue.Post("Customs", "OnOther", "to-b");
  queue.Post("Customs", "OnSDKCallback", "to-a");
  queue.DeliverPending();
  EXPECT_THAT(a.texts, ElementsAre("to-a"));
  EXPECT_THAT(b.texts, ElementsAre("to-b"));
}

TEST(PlatformMessageQueueTest, MessagesPostedDuringDeliveryWaitForTheNextFrame) {
  PlatformMessageQueue queue;
  std::vector<std::string> texts;
  queue.RegisterReceiver("Customs", "OnSDKCallback", [&](const std::string& text) {
    texts.push_back(text);
    // The batch is fixed when delivery starts, so "pong" is left for the second call. If it joined
    // the running batch, the first call would return 2, and a receiver that answers every text
    // with another would keep the call from ending.
    if (text == "ping") queue.Post("Customs", "OnSDKCallback", "pong");
  });
  queue.Post("Customs", "OnSDKCallback", "ping");
  EXPECT_EQ(queue.DeliverPending(), 1u);
  EXPECT_THAT(texts, ElementsAre("ping"));
  EXPECT_EQ(queue.DeliverPending(), 1u);
  EXPECT_THAT(texts, ElementsAre("ping", "pong"));
}

TEST(PlatformMessageQueueTest, MessagesWithoutReceiverAreDroppedWithADebugLine) {
  test::LogLines log;
  PlatformMessageQueue queue;
  Recorder a;
  queue.RegisterReceiver("Customs", "OnSDKCallback", a.Receiver());
  queue.Post("Nobody", "OnSDKCallback", "lost");
  queue.Post("Customs", "OnSDKCallback", "kept");
  // Two texts were posted but a dropped one is not counted, so the result is 1.
  EXPECT_EQ(queue.DeliverPending(), 1u);
  EXPECT_THAT(a.texts, ElementsAre("kept"));
  EXPECT_TRUE(log.Contains("Dropped platform message for 'Nobody'.'OnSDKCallback'"));
  EXPECT_EQ(queue.PendingCount(), 0u);
}

// Receivers are looked up per message, not once per batch. "1" reaches B, "2" runs A, which
// removes both receivers, and "3" and "4" then find nobody, which gives two deliveries and one
// call of A.
TEST(PlatformMessageQueueTest, UnregisterStopsDeliveryEvenWithinTheSameBatch) {
  PlatformMessageQueue queue;
  Recorder b;
  ReceiverToken bToken = queue.RegisterReceiver("B", "M", b.Receiver());
  // A's receiver unregisters B and itself while the batch is being delivered.
  ReceiverToken aToken = 0;
  int aCalls = 0;
  // The lambda captures aToken by reference because the token exists only after RegisterReceiver
  // returns; by the time the lambda runs it holds the real value.
  aToken = queue.RegisterReceiver("A", "M", [&](const std::string&) {
    ++aCalls;
    EXPECT_TRUE(queue.Unregister(bToken));
    EXPECT_TRUE(queue.Unregister(aToken));
  });
  queue.Post("B", "M", "1");
  queue.Post("A", "M", "2");
  queue.Post("B", "M", "3");
  queue.Post("A", "M", "4");
  EXPECT_EQ(queue.DeliverPending(), 2u);
  EXPECT_EQ(aCalls, 1);
  EXPECT_THAT(b.texts, ElementsAre("1"));
  // A token works once: A already removed itself during delivery, so a second attempt reports
  // false.
  EXPECT_FALSE(queue.Unregister(aToken));
}

TEST(PlatformMessageQueueTest, RegistrationErrors) {
  PlatformMessageQueue queue;
  queue.RegisterReceiver("Customs", "OnSDKCallback", [](const std::string&) {});
  // The exception is caught by hand because the exact text is compared, which EXPECT_THROW cannot
  // do.
  try {
    queue.RegisterReceiver("Customs", "OnSDKCallback", [](const std::string&) {});
    FAIL() << "second receiver accepted";
  } catch (const PlatformException& error) {
    EXPECT_STREQ(error.what(), "Platform message receiver 'Customs'.'OnSDKCallback' is already registered");
  }
  EXPECT_THROW(queue.RegisterReceiver("X", "Y", {}), PlatformException);
  // An unknown token is an ordinary false result, not an exception, unlike the two registration
  // errors above.
  EXPECT_FALSE(queue.Unregister(12345));
}

TEST(PlatformMessageQueueTest, ReceiverExceptionKeepsTheRestOfTheBatchForTheNextCall) {
  PlatformMessageQueue queue;
  std::vector<std::string> texts;
  queue.RegisterReceiver("O", "M", [&](const std::string& text) {
    texts.push_back(text);
    if (text == "boom") throw std::runtime_error("receiver failed");
  });
  queue.Post("O", "M", "a");
  queue.Post("O", "M", "boom");
  queue.Post("O", "M", "b");
  queue.Post("O", "M", "c");
  // The exception passes through DeliverPending to the caller. "boom" counts as consumed, since it
  // had already reached the receiver, so it is not delivered again.
  EXPECT_THROW(queue.DeliverPending(), std::runtime_error);
  EXPECT_THAT(texts, ElementsAre("a", "boom"));
  queue.Post("O", "M", "d");  // arrives after the kept ones
  // The kept "b" and "c" come before the newly posted "d", which makes three.
  EXPECT_EQ(queue.DeliverPending(), 3u);
  EXPECT_THAT(texts, ElementsAre("a", "boom", "b", "c", "d"));
}

TEST(PlatformMessageQueueTest, DeliverPendingFromInsideAReceiverIsRefused) {
  PlatformMessageQueue queue;
  bool refused = false;
  queue.RegisterReceiver("O", "M", [&](const std::string&) {
    try {
      queue.DeliverPending();
    } catch (const PlatformException&) {
      refused = true;
    }
  });
  queue.Post("O", "M", "a");
  queue.Post("O", "M", "b");
  // The nested call is refused without disturbing the outer one: the receiver catches the
  // exception itself, and both "a" and "b" are still delivered.
  EXPECT_EQ(queue.DeliverPending(), 2u);
  EXPECT_TRUE(refused);
  // The flag is cleared afterwards.
  queue.Post("O", "M", "c");
  EXPECT_EQ(queue.DeliverPending(), 1u);
}

TEST(PlatformMessageQueueTest, PostFromSeveralThreadsKeepsEachThreadsOrder) {
  PlatformMessageQueue queue;
  constexpr int kThreads = 4, kPerThread = 500;
  std::vector<std::vector<int>> seen(kThreads);
  // Receivers run inside DeliverPending, which only the test's own thread calls here, so the seen
  // lists need no lock.
  queue.RegisterReceiver("O", "M", [&](const std::string& text) {
    // Texts look like "2:17": the first character gives thread 2, and substr(2) skips the digit
    // and the colon to give 17. This holds only while thread numbers have one digit, so kThreads
    // must not exceed 10.
    int thread = text[0] - '0';
    seen[static_cast<std::size_t>(thread)].push_back(std::stoi(text.substr(2)));
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The loop variable t changes, so it is captured by value; queue is shared by reference and
    // outlives the threads, which are joined below.
    threads.emplace_back([&queue, t] {
      for (int i = 0; i < kPerThread; ++i) queue.Post("O", "M", std::to_string(t) + ":" + std::to_string(i));
    });
  }
  // Deliver while posting goes on: nothing may be lost or duplicated.
  std::size_t delivered = 0;
  while (delivered < static_cast<std::size_t>(kThreads * kPerThread)) {
    delivered += queue.DeliverPending();
    std::this_thread::yield();
  }
  for (auto& thread : threads) thread.join();
  // All posting threads have ended, so anything delivered now would be beyond the expected 4 * 500
  // = 2000.
  EXPECT_EQ(queue.DeliverPending(), 0u);
  for (int t = 0; t < kThreads; ++t) {
    // A fatal check, because the loop below indexes up to kPerThread. Order is compared within
    // each thread only; how the threads interleave is left open.
    ASSERT_EQ(seen[static_cast<std::size_t>(t)].size(), static_cast<std::size_t>(kPerThread));
    for (int i = 0; i < kPerThread; ++i) EXPECT_EQ(seen[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)], i);
  }
}

}  // namespace
}  // namespace engine
