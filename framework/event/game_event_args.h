// Base of every event the event pool delivers.
#pragma once

#include <cstdint>
#include <string_view>

#include "framework/event/event_id.h"
#include "framework/pool/reference.h"

namespace framework {

// Event records are pooled: acquire them with ReferencePool::Acquire<T>(),
// fill them and fire them; the event pool releases them after delivery.
class GameEventArgs : public IReference {
 public:
  // The event id handlers subscribe to; fixed per event class.
  virtual int Id() const = 0;
};

}  // namespace framework
