// The event pool: subscribe handlers by event id, fire events to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "framework/event/game_event_args.h"

namespace framework {

// Called with the firing object (an opaque identity, may be null) and the event.
using EventHandler = std::function<void(const void* sender, const GameEventArgs& e)>;

// Names one subscription; 0 is never handed out.
using EventToken = std::uint64_t;

// Everything except Fire is main-thread only. Handlers may subscribe,
// unsubscribe (themselves or others), fire and fire-now while an event is
// being delivered: a handler unsubscribed during a delivery is not called
// again, a handler subscribed during a delivery first sees the next event.
class EventPool {
 public:
  EventPool() = default;
  ~EventPool();  // releases every queued event record
  EventPool(const EventPool&) = delete;
  EventPool& operator=(const EventPool&) = delete;

  // Adds a handler for `id` and returns its token. Throws FrameworkException
  // for an empty handler.
  EventToken Subscribe(int id, EventHandler handler);

  // Removes exactly the subscription `token` of `id`; false when there is none.
  bool Unsubscribe(int id, EventToken token);

  // True when `token` is a live subscription of `id`.
  bool Check(int id, EventToken token) const;

  // Number of live handlers of `id`.
  int Count(int id) const;

  // Number of fired events still waiting for delivery.
  int EventCount() const;

  // Queues `e` (a record acquired from the reference pool); it is delivered
  // during a later Update on the main thread and then released to the pool.
  // Safe to call from any thread. Throws FrameworkException for null or for a
  // record that was not acquired from the reference pool.
  void Fire(const void* sender, GameEventArgs* e);

  // Delivers `e` to its handlers at once, then releases it to the pool.
  void FireNow(const void* sender, GameEventArgs* e);

  // Delivers the events fired before this call, in firing order. Events fired
  // while they are delivered wait for the next Update.
  void Update(float elapseSeconds, float realElapseSeconds);

  // Drops every handler and releases every queued event undelivered.
  void Shutdown();

 private:
  struct Subscription {
    EventToken token = 0;
    EventHandler handler;
    bool active = true;
  };
  // shared_ptr so a handler that unsubscribes itself stays alive until it returns.
  using HandlerList = std::vector<std::shared_ptr<Subscription>>;
  struct QueuedEvent {
    const void* sender;
    GameEventArgs* args;
  };

  friend class EventSubscription;

  void Deliver(const void* sender, const GameEventArgs& e);
  void CompactIfIdle();
  static void ReleaseArgs(GameEventArgs* e) noexcept;

  // Expires with the pool, so a subscription that outlives it does nothing.
  std::shared_ptr<const int> m_Life = std::make_shared<const int>(0);
  std::unordered_map<int, HandlerList> m_Handlers;
  EventToken m_NextToken = 1;
  int m_DeliveryDepth = 0;         // nesting of Deliver calls (FireNow inside a handler)
  bool m_NeedsCompaction = false;  // inactive entries left while delivering

  mutable std::mutex m_QueueMutex;
  std::vector<QueuedEvent> m_Queue;       // guarded by m_QueueMutex; filled by Fire
  std::vector<QueuedEvent> m_Delivering;  // main thread: the batch of the current Update
  std::size_t m_DeliverIndex = 0;
  bool m_Updating = false;
};

// Owns one subscription and removes it when destroyed, so an object that holds
// it never leaves a handler behind. It may outlive its pool (components are
// torn down in any order): then there is nothing left to remove.
class EventSubscription {
 public:
  EventSubscription() = default;
  EventSubscription(EventPool& pool, int id, EventHandler handler);
  ~EventSubscription() { Reset(); }
  EventSubscription(EventSubscription&& other) noexcept;
  EventSubscription& operator=(EventSubscription&& other) noexcept;
  EventSubscription(const EventSubscription&) = delete;
  EventSubscription& operator=(const EventSubscription&) = delete;

  // Unsubscribes now (idempotent).
  void Reset();
  // True while the subscription is held.
  bool IsActive() const { return m_Pool != nullptr; }

 private:
  EventPool* m_Pool = nullptr;
  std::weak_ptr<const int> m_PoolLife;
  int m_Id = 0;
  EventToken m_Token = 0;
};

}  // namespace framework
