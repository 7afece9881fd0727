/*
 * Delivers pooled event records to handlers kept in one list per event id. Fire appends a record
 * to a mutex-guarded queue, and Update takes that queue as a batch and passes each record to
 * Deliver, while FireNow goes to Deliver at once; both release the record afterwards, even when an
 * exception escapes. Removal only marks a subscription inactive, and CompactIfIdle erases marked
 * entries once no Deliver call is running, so a list never shrinks under a loop that walks it.
 */
#include "framework/event/event_pool.h"

#include <algorithm>
#include <exception>
#include <typeinfo>
#include <utility>

#include "engine/core/log.h"
#include "framework/core/exception.h"
#include "framework/core/type_name.h"
#include "framework/pool/reference_pool.h"

namespace framework {

EventPool::~EventPool() { Shutdown(); }

EventToken EventPool::Subscribe(int id, EventHandler handler) {
  if (!handler) throw FrameworkException("Event handler of event id " + std::to_string(id) + " is invalid.");
  auto subscription = std::make_shared<Subscription>();
  // Tokens come from one counter shared by all ids and are not reused, so a stale token can't
  // match a later subscription.
  subscription->token = m_NextToken++;
  subscription->handler = std::move(handler);
  // push_back may move the list's pointers, but Deliver walks it by index
  // and calls through its own copy of each shared_ptr.
  m_Handlers[id].push_back(subscription);
  return subscription->token;
}

bool EventPool::Unsubscribe(int id, EventToken token) {
  auto it = m_Handlers.find(id);
  if (it == m_Handlers.end()) return false;
  HandlerList& list = it->second;
  auto entry =
      std::find_if(list.begin(), list.end(), [token](const auto& s) { return s->active && s->token == token; });
  if (entry == list.end()) return false;
  (*entry)->active = false;
  m_NeedsCompaction = true;
  // Outside a delivery this erases the entry at once, and the whole list if it was the last one,
  // so `list` and `entry` must not be used after this call. During a delivery it does nothing, and
  // the mark alone stops further calls.
  CompactIfIdle();
  return true;
}

bool EventPool::Check(int id, EventToken token) const {
  auto it = m_Handlers.find(id);
  if (it == m_Handlers.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(),
                     [token](const auto& s) { return s->active && s->token == token; });
}

int EventPool::Count(int id) const {
  auto it = m_Handlers.find(id);
  if (it == m_Handlers.end()) return 0;
  return static_cast<int>(std::count_if(it->second.begin(), it->second.end(), [](const auto& s) { return s->active; }));
}

int EventPool::EventCount() const {
  std::lock_guard lock(m_QueueMutex);
  // Records of the current batch not yet taken count too: a batch of 5 with index 2 and 1 queued
  // record gives 1 + (5 - 2) = 4.
  return static_cast<int>(m_Queue.size() + (m_Delivering.size() - m_DeliverIndex));
}

void EventPool::Fire(const void* sender, GameEventArgs* e) {
  if (e == nullptr) throw FrameworkException("Event args is invalid.");
  if (!e->IsAcquiredFromPool()) {
    throw FrameworkException("Event args '" + TypeName(typeid(*e)) + "' (event id " + std::to_string(e->Id()) +
                             ") was not acquired from the reference pool.");
  }
  std::lock_guard lock(m_QueueMutex);
  m_Queue.push_back({sender, e});
}

void EventPool::FireNow(const void* sender, GameEventArgs* e) {
  if (e == nullptr) throw FrameworkException("Event args is invalid.");
  if (!e->IsAcquiredFromPool()) {
    throw FrameworkException("Event args '" + TypeName(typeid(*e)) + "' (event id " + std::to_string(e->Id()) +
                             ") was not acquired from the reference pool.");
  }
  // The guard is set up only after both checks, so a rejected record is not released here; from
  // this point on it is released however Deliver ends.
  struct ReleaseOnExit {
    GameEventArgs* args;
    ~ReleaseOnExit() { ReleaseArgs(args); }
  } release{e};
  Deliver(sender, *e);
}

void EventPool::Update(float /*elapseSeconds*/, float /*realElapseSeconds*/) {
  if (m_Updating) return;  // a handler calling Update must not re-enter the batch
  m_Updating = true;
  // Clears the flag on any exit; if an exception left it set, each later Update would return at
  // once.
  struct UpdatingFlag {
    bool& flag;
    ~UpdatingFlag() { flag = false; }
  } updating{m_Updating};
  // A batch left unfinished by an escaping exception is completed first.
  if (m_DeliverIndex >= m_Delivering.size()) {
    m_Delivering.clear();
    m_DeliverIndex = 0;
    std::lock_guard lock(m_QueueMutex);
    // Handlers that fire during the batch append to the emptied m_Queue, which keeps their events
    // for the next Update.
    m_Queue.swap(m_Delivering);  // both keep their capacity: no allocation in steady state
  }
  while (m_DeliverIndex < m_Delivering.size()) {
    QueuedEvent event{};
    {
      std::lock_guard lock(m_QueueMutex);  // EventCount reads the index
      // The index moves on before delivery: an event whose handler throws past Deliver is not
      // delivered twice, and a Shutdown from its handler does not release a record that the guard
      // below releases.
      event = m_Delivering[m_DeliverIndex++];
    }
    struct ReleaseOnExit {
      GameEventArgs* args;
      ~ReleaseOnExit() { ReleaseArgs(args); }
    } release{event.args};
    // No lock is held here, so a handler can call Fire, which takes the same mutex.
    Deliver(event.sender, *event.args);
  }
  std::lock_guard lock(m_QueueMutex);
  m_Delivering.clear();
  m_DeliverIndex = 0;
}

void EventPool::Shutdown() {
  for (auto& [id, list] : m_Handlers) {
    for (auto& subscription : list) subscription->active = false;
  }
  m_NeedsCompaction = true;
  CompactIfIdle();
  std::vector<QueuedEvent> dropped;
  {
    std::lock_guard lock(m_QueueMutex);
    dropped.swap(m_Queue);
    if (!m_Updating) {
      dropped.insert(dropped.end(), m_Delivering.begin() + static_cast<std::ptrdiff_t>(m_DeliverIndex),
                     m_Delivering.end());
      m_Delivering.clear();
      m_DeliverIndex = 0;
    } else {
      // Shutdown from inside a handler: the batch stops after the current event.
      dropped.insert(dropped.end(), m_Delivering.begin() + static_cast<std::ptrdiff_t>(m_DeliverIndex),
                     m_Delivering.end());
      // With 5 records and index 2, records 2 to 4 go to `dropped` and the batch shrinks to 2, so
      // the loop in Update ends once the handler returns.
      m_Delivering.resize(m_DeliverIndex);
    }
  }
  for (const QueuedEvent& event : dropped) ReleaseArgs(event.args);
}

void EventPool::Deliver(const void* sender, const GameEventArgs& e) {
  const int id = e.Id();
  auto it = m_Handlers.find(id);
  if (engine::LogEnabled(engine::LogLevel::Debug)) {
    engine::LogDebug("Event '{}' (id {}) to {} handlers.", TypeName(typeid(e)), id,
                     it == m_Handlers.end() ? 0 : it->second.size());
  }
  if (it == m_Handlers.end()) return;
  // The list itself stays put: map nodes are stable and lists are only
  // compacted when no delivery is running.
  HandlerList& list = it->second;
  const std::size_t count = list.size();  // handlers added now wait for the next event
  ++m_DeliveryDepth;
  struct DepthGuard {
    EventPool& pool;
    ~DepthGuard() {
      // The depth must drop before the compaction, which does nothing above 0; after a nested
      // FireNow it is still at least 1, so only the outermost Deliver compacts.
      --pool.m_DeliveryDepth;
      pool.CompactIfIdle();
    }
  } guard{*this};
  for (std::size_t i = 0; i < count; ++i) {
    std::shared_ptr<Subscription> subscription = list[i];
    // Tested just before each call, since an earlier handler of this same event may have
    // unsubscribed this one.
    if (!subscription->active) continue;
    try {
      subscription->handler(sender, e);
    } catch (const std::exception& error) {
      // Only std exceptions are ours to log; anything else (a Lua error
      // unwinding to its protected call) keeps travelling.
      engine::LogError("Event handler of event id {} failed: {}", id, error.what());
    }
  }
}

void EventPool::CompactIfIdle() {
  if (m_DeliveryDepth > 0 || !m_NeedsCompaction) return;
  for (auto it = m_Handlers.begin(); it != m_Handlers.end();) {
    HandlerList& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& s) { return !s->active; }), list.end());
    it = list.empty() ? m_Handlers.erase(it) : std::next(it);
  }
  m_NeedsCompaction = false;
}

// Runs from destructors, perhaps while another exception unwinds, so a failed release is logged
// and not passed on.
void EventPool::ReleaseArgs(GameEventArgs* e) noexcept {
  try {
    ReferencePool::Release(e);
  } catch (const std::exception& error) {
    engine::LogError("Failed to release event args to the reference pool: {}", error.what());
  }
}

EventSubscription::EventSubscription(EventPool& pool, int id, EventHandler handler)
    : m_Pool(&pool), m_PoolLife(pool.m_Life), m_Id(id), m_Token(pool.Subscribe(id, std::move(handler))) {}

EventSubscription::EventSubscription(EventSubscription&& other) noexcept
    : m_Pool(std::exchange(other.m_Pool, nullptr)),
      m_PoolLife(std::move(other.m_PoolLife)),
      m_Id(other.m_Id),
      m_Token(other.m_Token) {}

EventSubscription& EventSubscription::operator=(EventSubscription&& other) noexcept {
  if (this != &other) {
    Reset();
    m_Pool = std::exchange(other.m_Pool, nullptr);
    m_PoolLife = std::move(other.m_PoolLife);
    m_Id = other.m_Id;
    m_Token = other.m_Token;
  }
  return *this;
}

// The pool pointer is cleared first, which makes a second call do nothing, and it is followed only
// while m_PoolLife shows that the pool still exists.
void EventSubscription::Reset() {
  EventPool* pool = std::exchange(m_Pool, nullptr);
  if (pool != nullptr && !m_PoolLife.expired()) pool->Unsubscribe(m_Id, m_Token);
  m_PoolLife.reset();
}

}  // namespace framework
