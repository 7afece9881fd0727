/*
 * Holds posted texts until the main thread hands them to the receiver registered under their
 * object and method name. Post() appends under the mutex; DeliverPending() takes the whole queue
 * in one swap and runs receivers with the mutex released, so a receiver can post without deadlock.
 * Receivers are looked up by name for each message, while tokens serve only to remove them.
 */
#include "engine/platform/platform_message_queue.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/platform/activity_bridge.h"

namespace engine {

void PlatformMessageQueue::Post(std::string objectName, std::string methodName, std::string text) {
  std::lock_guard lock(m_Mutex);
  m_Pending.push_back({std::move(objectName), std::move(methodName), std::move(text)});
}

ReceiverToken PlatformMessageQueue::RegisterReceiver(std::string objectName, std::string methodName,
                                                     Receiver receiver) {
  if (!receiver) {
    throw PlatformException(fmt::format("Invalid receiver for '{}'.'{}'; expected a callable", objectName, methodName));
  }
  Key key{std::move(objectName), std::move(methodName)};
  if (m_Receivers.count(key) != 0) {
    throw PlatformException(
        fmt::format("Platform message receiver '{}'.'{}' is already registered", key.first, key.second));
  }
  // Taken only after both checks pass, so a refused registration uses up no token.
  ReceiverToken token = m_NextToken++;
  m_Receivers.emplace(std::move(key), std::make_shared<Registration>(Registration{token, std::move(receiver)}));
  return token;
}

bool PlatformMessageQueue::Unregister(ReceiverToken token) {
  for (auto it = m_Receivers.begin(); it != m_Receivers.end(); ++it) {
    if (it->second->token == token) {
      m_Receivers.erase(it);
      return true;
    }
  }
  return false;
}

std::size_t PlatformMessageQueue::DeliverPending() {
  // A receiver may post (goes to m_Pending, next frame) or register and
  // unregister (looked up per message, so it takes effect at once).
  if (m_InDelivery) throw PlatformException("DeliverPending was called from inside a platform message receiver");
  std::vector<PlatformMessage> batch;
  {
    std::lock_guard lock(m_Mutex);
    if (m_Pending.empty()) return 0;
    // Starts from the buffer kept from the last delivery, so that the next swap leaves m_Pending
    // with its capacity.
    batch.swap(m_Delivering);
    batch.swap(m_Pending);  // m_Pending takes the old, empty buffer
  }
  // Clears the flag on an exception too; otherwise every later delivery would be refused as
  // reentrant.
  struct DeliveryScope {
    bool& flag;
    explicit DeliveryScope(bool& f) : flag(f) { flag = true; }
    ~DeliveryScope() { flag = false; }
  } scope(m_InDelivery);
  std::size_t calls = 0;
  std::size_t next = 0;
  try {
    for (; next < batch.size(); ++next) {
      const PlatformMessage& message = batch[next];
      auto it = m_Receivers.find(Key{message.objectName, message.methodName});
      if (it == m_Receivers.end()) {
        LogDebug("Dropped platform message for '{}'.'{}': no receiver", message.objectName, message.methodName);
        continue;
      }
      std::shared_ptr<Registration> registration = it->second;  // survives Unregister inside the call
      ++calls;
      registration->receiver(message.text);
    }
  } catch (...) {
    // Nothing is lost: the rest of this batch goes first next time. Rethrown.
    std::lock_guard lock(m_Mutex);
    // `next` is the message that threw, and the + 1 leaves it out, so it is not retried. If the
    // third of five throws, the fourth and fifth go ahead of anything posted meanwhile.
    m_Pending.insert(m_Pending.begin(), std::make_move_iterator(batch.begin() + static_cast<std::ptrdiff_t>(next) + 1),
                     std::make_move_iterator(batch.end()));
    throw;
  }
  batch.clear();
  std::lock_guard lock(m_Mutex);
  // Hands the emptied buffer back for the next frame.
  if (m_Delivering.capacity() < batch.capacity()) m_Delivering.swap(batch);
  return calls;
}

std::size_t PlatformMessageQueue::PendingCount() const {
  std::lock_guard lock(m_Mutex);
  return m_Pending.size();
}

}  // namespace engine
