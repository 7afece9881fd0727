// Base of every event the event pool delivers.
#pragma once

#include <cstdint>
#include <string_view>

#include "framework/pool/reference.h"

namespace framework {

// The event id of an event class: FNV-1a of its qualified name, so ids stay
// unique across managers without a central table.
constexpr int EventIdOf(std::string_view qualifiedClassName) {
  std::uint32_t hash = 2166136261U;
  for (const char c : qualifiedClassName) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619U;
  }
  return static_cast<int>(hash & 0x7FFFFFFFU);
}

// Event records are pooled: acquire them with ReferencePool::Acquire<T>(),
// fill them and fire them; the event pool releases them after delivery.
class GameEventArgs : public IReference {
 public:
  // The event id handlers subscribe to; fixed per event class.
  virtual int Id() const = 0;
};

}  // namespace framework
