/*
 * Exercises EventPool: queued delivery through Fire and Update, immediate delivery through
 * FireNow, subscription tokens and the scoped EventSubscription. Records come from ReferencePool
 * and are handed to the event pool, which must release them whether or not a handler runs.
 * Handlers made by the fixture's Record append to seen, so one comparison covers both the values
 * and their order. ReferencePool is reset around each test, which lets the tests check exact
 * release counts, and the teardown fails a test that leaves a ping record in use.
 */
#include "framework/event/event_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "framework/core/exception.h"
#include "framework/pool/reference_pool.h"
#include "tests/framework/event/allocation_counter.h"
#include "tests/framework/support/test_support.h"

namespace framework {
namespace {

struct PingEventArgs : GameEventArgs {
  static constexpr int kEventId = 7;
  int Id() const override { return kEventId; }
  void Clear() override { value = 0; }
  int value = 0;
};

struct PongEventArgs : GameEventArgs {
  static constexpr int kEventId = 8;
  int Id() const override { return kEventId; }
  void Clear() override {}
};

// The caller must pass the record on to Fire or FireNow, which takes care of its release. One that
// is made and not fired stays in use and fails the check in TearDown.
PingEventArgs* MakePing(int value) {
  auto* e = ReferencePool::Acquire<PingEventArgs>();
  e->value = value;
  return e;
}

class EventPoolTest : public ::testing::Test {
 protected:
  void SetUp() override { ReferencePool::ResetForTests(); }
  void TearDown() override {
    // Shutdown releases records that are still queued, so it has to come before the count.
    pool.Shutdown();
    // Every fired record went back to the pool.
    EXPECT_EQ(ReferencePool::GetInfo<PingEventArgs>().UsingReferenceCount, 0);
    ReferencePool::ResetForTests();
  }
  EventPool pool;
  std::vector<int> seen;
  // The tag tells handlers apart in seen: Record(2) given a ping of 3 appends 2 * 1000 + 3 = 2003,
  // and tag 0 leaves the value as it is. The cast is unchecked, so subscribe the result to
  // PingEventArgs::kEventId only.
  EventHandler Record(int tag = 0) {
    return [this, tag](const void*, const GameEventArgs& e) {
      seen.push_back(tag * 1000 + static_cast<const PingEventArgs&>(e).value);
    };
  }
};

TEST_F(EventPoolTest, FireIsDeliveredAtTheNextUpdateAndReleased) {
  int sender = 0;
  const void* seenSender = nullptr;
  pool.Subscribe(PingEventArgs::kEventId, [&](const void* s, const GameEventArgs& e) {
    seenSender = s;
    seen.push_back(static_cast<const PingEventArgs&>(e).value);
  });
  pool.Fire(&sender, MakePing(1));
  pool.Fire(&sender, MakePing(2));
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(pool.EventCount(), 2);

  pool.Update(0.016F, 0.016F);
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  EXPECT_EQ(seenSender, &sender);
  EXPECT_EQ(pool.EventCount(), 0);
  ReferencePoolInfo info = ReferencePool::GetInfo<PingEventArgs>();
  EXPECT_EQ(info.ReleaseReferenceCount, 2);
  EXPECT_EQ(info.UsingReferenceCount, 0);
}

TEST_F(EventPoolTest, FireNowDeliversAtOnce) {
  pool.Subscribe(PingEventArgs::kEventId, Record());
  pool.FireNow(nullptr, MakePing(5));
  EXPECT_EQ(seen, (std::vector<int>{5}));
  EXPECT_EQ(pool.EventCount(), 0);
  EXPECT_EQ(ReferencePool::GetInfo<PingEventArgs>().ReleaseReferenceCount, 1);
}

TEST_F(EventPoolTest, EventsWithoutHandlersAreStillReleased) {
  pool.Fire(nullptr, MakePing(1));
  pool.FireNow(nullptr, MakePing(2));
  pool.Update(0, 0);
  EXPECT_EQ(ReferencePool::GetInfo<PingEventArgs>().ReleaseReferenceCount, 2);
}

TEST_F(EventPoolTest, TokensNameExactlyOneSubscription) {
  const EventToken a = pool.Subscribe(PingEventArgs::kEventId, Record(1));
  const EventToken b = pool.Subscribe(PingEventArgs::kEventId, Record(2));
  pool.Subscribe(PongEventArgs::kEventId, [](const void*, const GameEventArgs&) {});
  EXPECT_NE(a, b);
  EXPECT_EQ(pool.Count(PingEventArgs::kEventId), 2);
  EXPECT_TRUE(pool.Check(PingEventArgs::kEventId, a));
  EXPECT_FALSE(pool.Check(PongEventArgs::kEventId, a));  // a token belongs to its id

  EXPECT_TRUE(pool.Unsubscribe(PingEventArgs::kEventId, a));
  EXPECT_FALSE(pool.Unsubscribe(PingEventArgs::kEventId, a));
  EXPECT_FALSE(pool.Check(PingEventArgs::kEventId, a));
  EXPECT_EQ(pool.Count(PingEventArgs::kEventId), 1);
  pool.FireNow(nullptr, MakePing(3));
  EXPECT_EQ(seen, (std::vector<int>{2003}));
  // An empty handler is refused when subscribing, not when an event arrives.
  EXPECT_THROW(pool.Subscribe(1, EventHandler()), FrameworkException);
}

TEST_F(EventPoolTest, HandlersMaySubscribeUnsubscribeAndFireDuringDelivery) {
  EventToken late = 0;
  EventToken victim = 0;
  EventToken self = 0;
  // The tokens are captured by reference because self and victim get their values only after this
  // lambda is built; both are set by the time Update calls it.
  self = pool.Subscribe(PingEventArgs::kEventId, [&](const void*, const GameEventArgs& e) {
    seen.push_back(static_cast<const PingEventArgs&>(e).value);
    if (late == 0) late = pool.Subscribe(PingEventArgs::kEventId, Record(9));  // sees the next event only
    pool.Unsubscribe(PingEventArgs::kEventId, victim);                         // not called for this event
    pool.Unsubscribe(PingEventArgs::kEventId, self);                           // itself, while running
    pool.Fire(nullptr, MakePing(50));                                          // waits for the next Update
  });
  victim = pool.Subscribe(PingEventArgs::kEventId, Record(5));

  pool.Fire(nullptr, MakePing(1));
  pool.Update(0, 0);
  EXPECT_EQ(seen, (std::vector<int>{1}));
  // Of the three subscriptions only late is left, and the one queued event is the ping of 50.
  EXPECT_EQ(pool.Count(PingEventArgs::kEventId), 1);
  EXPECT_EQ(pool.EventCount(), 1);

  pool.Update(0, 0);
  // The new handler turns 50 into 9 * 1000 + 50 = 9050. A bare 50 would mean that the first
  // handler was still subscribed.
  EXPECT_EQ(seen, (std::vector<int>{1, 9050}));
}

TEST_F(EventPoolTest, FireNowInsideAHandlerNests) {
  pool.Subscribe(PongEventArgs::kEventId, [&](const void*, const GameEventArgs&) {
    seen.push_back(-1);
    pool.FireNow(nullptr, MakePing(2));
    seen.push_back(-3);
  });
  pool.Subscribe(PingEventArgs::kEventId, Record());
  pool.FireNow(nullptr, ReferencePool::Acquire<PongEventArgs>());
  EXPECT_EQ(seen, (std::vector<int>{-1, 2, -3}));
}

TEST_F(EventPoolTest, ThrowingHandlerIsLoggedAndTheNextOneRuns) {
  test::LogCapture log;
  pool.Subscribe(PingEventArgs::kEventId,
                 [](const void*, const GameEventArgs&) { throw std::runtime_error("handler broke"); });
  // Subscribed after the throwing handler, so the 4 in seen proves that delivery carried on past
  // the exception.
  pool.Subscribe(PingEventArgs::kEventId, Record());
  pool.Fire(nullptr, MakePing(4));
  pool.Update(0, 0);
  EXPECT_EQ(seen, (std::vector<int>{4}));
  EXPECT_TRUE(log.Contains({"event id 7", "handler broke"}));
}

TEST_F(EventPoolTest, RecordsNotFromThePoolAreRefused) {
  PingEventArgs onStack;
  EXPECT_THROW(pool.Fire(nullptr, &onStack), FrameworkException);
  EXPECT_THROW(pool.FireNow(nullptr, &onStack), FrameworkException);
  EXPECT_THROW(pool.Fire(nullptr, nullptr), FrameworkException);
  // The refusal comes before queuing, so Update will not meet a refused record later.
  EXPECT_EQ(pool.EventCount(), 0);
}

TEST_F(EventPoolTest, FireFromOtherThreadsIsDeliveredOnUpdate) {
  constexpr int kThreads = 4;
  constexpr int kEvents = 500;
  // Plain variables are enough: the handler runs inside Update, which only the main thread calls,
  // while the other threads just queue.
  long sum = 0;
  int count = 0;
  pool.Subscribe(PingEventArgs::kEventId, [&](const void*, const GameEventArgs& e) {
    sum += static_cast<const PingEventArgs&>(e).value;
    ++count;
  });
  std::vector<std::thread> threads;
  std::atomic<bool> done{false};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 1; i <= kEvents; ++i) pool.Fire(nullptr, MakePing(i));
    });
  }
  // The main thread keeps delivering while the others fire.
  std::thread joiner([&] {
    // Joining on a thread of its own leaves the main thread free to update. done is set after the
    // last join, so by then each Fire has returned.
    for (auto& thread : threads) thread.join();
    done = true;
  });
  while (!done) pool.Update(0, 0);
  joiner.join();
  // Picks up events queued after the loop's last Update but before done was seen.
  pool.Update(0, 0);
  EXPECT_EQ(count, kThreads * kEvents);
  // Each thread sends 1 to 500, which sums to 500 * 501 / 2 = 125250; four threads make 501000
  // over 2000 events.
  EXPECT_EQ(sum, static_cast<long>(kThreads) * kEvents * (kEvents + 1) / 2);
}

TEST_F(EventPoolTest, ShutdownReleasesQueuedEventsUndelivered) {
  pool.Subscribe(PingEventArgs::kEventId, Record());
  pool.Fire(nullptr, MakePing(1));
  // TearDown calls Shutdown again, so a second call must do no harm.
  pool.Shutdown();
  EXPECT_EQ(pool.Count(PingEventArgs::kEventId), 0);
  EXPECT_EQ(pool.EventCount(), 0);
  pool.Update(0, 0);
  EXPECT_TRUE(seen.empty());
}

TEST_F(EventPoolTest, ScopedSubscriptionUnsubscribesOnDestruction) {
  {
    EventSubscription subscription(pool, PingEventArgs::kEventId, Record());
    EventSubscription moved = std::move(subscription);
    // The move hands over the one subscription: the source turns inactive, so its destructor has
    // nothing left to remove, and the count stays at 1.
    EXPECT_FALSE(subscription.IsActive());
    EXPECT_TRUE(moved.IsActive());
    EXPECT_EQ(pool.Count(PingEventArgs::kEventId), 1);
  }
  EXPECT_EQ(pool.Count(PingEventArgs::kEventId), 0);
}

TEST_F(EventPoolTest, ScopedSubscriptionMayOutliveItsPool) {
  // Components are torn down in any order: a helper's subscription can be
  // released after the event component (and its pool) is gone.
  EventSubscription survivor;
  {
    auto shortLived = std::make_unique<EventPool>();
    survivor = EventSubscription(*shortLived, PingEventArgs::kEventId, Record());
    EXPECT_EQ(shortLived->Count(PingEventArgs::kEventId), 1);
  }
  // IsActive tells whether the subscription was reset or moved from, not whether its pool still
  // exists.
  EXPECT_TRUE(survivor.IsActive());
  survivor.Reset();  // touches nothing: the pool is freed (ASan would tell)
  EXPECT_FALSE(survivor.IsActive());
}

TEST_F(EventPoolTest, SteadyStateFireAndUpdateDoNotAllocate) {
  int delivered = 0;
  pool.Subscribe(PingEventArgs::kEventId, [&](const void*, const GameEventArgs&) { ++delivered; });
  auto frame = [&] {
    for (int i = 0; i < 8; ++i) pool.Fire(nullptr, MakePing(i));
    pool.FireNow(nullptr, MakePing(99));
    pool.Update(0, 0);
  };
  frame();  // warm-up: pool free list and queue buffers reach their size
  frame();
  test::StartCountingAllocations();
  for (int i = 0; i < 100; ++i) frame();
  EXPECT_EQ(test::StopCountingAllocations(), 0);
  // Each frame delivers 8 queued pings and 1 immediate one; 2 warm-up and 100 counted frames give
  // 102 * 9 = 918.
  EXPECT_EQ(delivered, 102 * 9);
}

}  // namespace
}  // namespace framework
