/*
 * Keeps the process-wide screen size in a single atomic word that SetScreenSize replaces whole and
 * GetScreenSize unpacks.
 */
#include "engine/platform/screen.h"

#include <atomic>
#include <cstdint>

#include <fmt/format.h>

#include "engine/core/exception.h"

namespace engine {
namespace {

// Both sides in one word, so a reader never sees a half-updated size.
std::uint64_t Pack(ScreenSize size) {
  // Width fills the upper 32 bits, height the lower: 1080x1920 becomes 0x0000043800000780. Going
  // through uint32 keeps a sign bit from spreading into the other half.
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(size.width)) << 32) |
         static_cast<std::uint32_t>(size.height);
}

std::atomic<std::uint64_t> g_Screen{Pack(kDefaultScreenSize)};

}  // namespace

ScreenSize GetScreenSize() {
  const std::uint64_t packed = g_Screen.load(std::memory_order_relaxed);
  return ScreenSize{static_cast<int>(static_cast<std::uint32_t>(packed >> 32)),
                    static_cast<int>(static_cast<std::uint32_t>(packed))};
}

void SetScreenSize(int width, int height) {
  if (width <= 0 || height <= 0) {
    throw EngineException(fmt::format("Invalid screen size {}x{}; expected a width and height > 0.", width, height));
  }
  // Relaxed order suffices for the size itself, but publishes no other data to readers.
  g_Screen.store(Pack(ScreenSize{width, height}), std::memory_order_relaxed);
}

}  // namespace engine
