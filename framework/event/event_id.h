// Stable event ids shared by every manager's event classes.
#pragma once

#include <cstdint>
#include <string_view>

namespace framework {

// The event id of an event class: FNV-1a of its qualified name, kept
// positive, so ids are compile-time constants that stay unique across
// managers without a central table or registration order.
constexpr int EventIdOf(std::string_view qualifiedClassName) {
  std::uint32_t hash = 2166136261U;
  for (const char c : qualifiedClassName) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619U;
  }
  return static_cast<int>(hash & 0x7FFFFFFFU);
}

}  // namespace framework
