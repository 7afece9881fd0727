// Texts sent by the native side to a named method of a named scene object,
// delivered on the main thread in a later frame.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// One text on its way to `objectName`.`methodName`.
struct PlatformMessage {
  std::string objectName;
  std::string methodName;
  std::string text;
};

// Identifies one registration; 0 is never handed out.
using ReceiverToken = std::uint64_t;

// Post() may be called from any thread. Everything else is main-thread only.
// The frame loop calls DeliverPending() once per frame, before components
// update, so a message posted during frame N reaches its receiver in frame
// N + 1 at the earliest.
class PlatformMessageQueue {
 public:
  using Receiver = std::function<void(const std::string&)>;

  PlatformMessageQueue() = default;
  PlatformMessageQueue(const PlatformMessageQueue&) = delete;
  PlatformMessageQueue& operator=(const PlatformMessageQueue&) = delete;

  // Queues `text` for `objectName`.`methodName`. Thread-safe.
  void Post(std::string objectName, std::string methodName, std::string text);

  // Makes `receiver` the target of messages for `objectName`.`methodName`.
  // Throws PlatformException when that pair already has a receiver or the
  // receiver is empty.
  ReceiverToken RegisterReceiver(std::string objectName, std::string methodName, Receiver receiver);

  // Removes a registration; false when the token is unknown (already removed).
  bool Unregister(ReceiverToken token);

  // Delivers, in posting order, every message posted before this call: one
  // receiver call per message. Messages posted meanwhile (by receivers or
  // other threads) wait for the next call. Messages without a receiver are
  // dropped with a debug log line. If a receiver throws, the messages not yet
  // delivered go back to the front of the queue and the exception propagates.
  // Returns the number of receiver calls made. Throws PlatformException when
  // called from inside a receiver.
  std::size_t DeliverPending();

  // Messages waiting for the next DeliverPending(). Thread-safe.
  std::size_t PendingCount() const;

 private:
  struct Registration {
    ReceiverToken token;
    Receiver receiver;
  };
  using Key = std::pair<std::string, std::string>;

  mutable std::mutex m_Mutex;  // guards m_Pending only
  std::vector<PlatformMessage> m_Pending;
  std::vector<PlatformMessage> m_Delivering;  // reused between frames
  std::map<Key, std::shared_ptr<Registration>> m_Receivers;
  ReceiverToken m_NextToken = 1;
  bool m_InDelivery = false;  // DeliverPending is not reentrant
};

}  // namespace engine
