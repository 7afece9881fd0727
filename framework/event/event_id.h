// Stable event ids shared by every manager's event classes.
#pragma once

#include <cstdint>
#include <initializer_list>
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

// True when no two ids are equal. Each manager checks its event classes with
// it at compile time, since handlers tell events apart by id alone.
constexpr bool EventIdsAreDistinct(std::initializer_list<int> ids) {
  for (const int* a = ids.begin(); a != ids.end(); ++a) {
    for (const int* b = a + 1; b != ids.end(); ++b) {
      if (*a == *b) return false;
    }
  }
  return true;
}

}  // namespace framework
