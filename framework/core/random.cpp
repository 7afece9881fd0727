/*
 * Draws numbers from one 64-bit Mersenne Twister shared by all callers. Each method takes the
 * generator's mutex before touching the engine.
 */
#include "framework/core/random.h"

#include <chrono>
#include <limits>
#include <mutex>
#include <random>

namespace framework {
namespace {

struct SharedGenerator {
  std::mutex mutex;  // workers may draw too; the draws are short
  std::mt19937_64 engine{static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
                         static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
};

SharedGenerator& Shared() {
  static SharedGenerator generator;
  return generator;
}

}  // namespace

void Random::SetSeed(std::uint64_t seed) {
  SharedGenerator& g = Shared();
  std::lock_guard lock(g.mutex);
  g.engine.seed(seed);
}

std::int32_t Random::Next(std::int32_t minValue, std::int32_t maxValue) {
  // An empty range returns without using up a draw, so the seeded sequence doesn't advance.
  if (minValue >= maxValue) return minValue;
  // The span is at most 2^32 - 1, so unbiased rejection on 64 bits is cheap.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxValue) - minValue);
  // The limit is a multiple of span, which makes every remainder equally likely. For span 10 it
  // ends in 610, and the top six values are drawn again.
  const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % span;
  SharedGenerator& g = Shared();
  std::lock_guard lock(g.mutex);
  std::uint64_t draw = g.engine();
  while (draw >= limit) draw = g.engine();
  return static_cast<std::int32_t>(static_cast<std::int64_t>(minValue) + static_cast<std::int64_t>(draw % span));
}

double Random::NextDouble() {
  SharedGenerator& g = Shared();
  std::lock_guard lock(g.mutex);
  // The shift leaves 53 bits, as many as a double holds exactly, so the largest result is 1 -
  // 2^-53.
  return static_cast<double>(g.engine() >> 11) * 0x1.0p-53;
}

}  // namespace framework
