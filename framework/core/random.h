// The program's one shared random generator. Seeded from the clock at first
// use; SetSeed makes the sequence repeatable (tests, replays).
#pragma once

#include <cstdint>

namespace framework {

class Random {
 public:
  // Restarts the shared sequence from `seed`.
  static void SetSeed(std::uint64_t seed);
  // Uniform integer with minValue <= r < maxValue; minValue when the range
  // is empty (minValue >= maxValue).
  static std::int32_t Next(std::int32_t minValue, std::int32_t maxValue);
  // Uniform double in [0, 1): 53 random bits, never 1.
  static double NextDouble();
};

}  // namespace framework
