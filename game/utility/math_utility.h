// Random numbers, frame-rate independent smoothing, springs and remapping,
// for the scripts, the joysticks and scene effects.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

namespace Brackenly {

class MathUtility {
 public:
  // Restarts the shared random sequence (framework::Random) from `seed`.
  static void SetRandomSeed(std::int32_t seed);
  // Random integer with minValue <= r < maxValue; minValue when
  // minValue >= maxValue (an empty range has no other answer).
  static std::int32_t GetRandom(std::int32_t minValue, std::int32_t maxValue);
  // Random double in [0, 1).
  static double GetRandomDouble();

  // (1 - clamp(rate, 0, 1)) ^ (60 * deltaTime), computed through log2: the
  // part of a distance left after deltaTime when `rate` of it is covered per
  // 1/60 s.
  static float LerpRate(float rate, float deltaTime);
  // target + (value - target) * clamp(LerpRate(rate, deltaTime), 0, 1), per
  // component; `value` unchanged when deltaTime is 0.
  static float Lerp(float value, float target, float rate, float deltaTime);
  static glm::vec2 Lerp(glm::vec2 value, glm::vec2 target, float rate, float deltaTime);

  // One damped-spring velocity step for one axis: with w = 2 pi frequency and
  // h = min(deltaTime, 1 / (10 frequency)),
  //   v' = velocity + w^2 h (target - current) - 2 damping w h velocity.
  // `speed` is not used.
  static float SpringVelocity(float currentValue, float targetValue, float velocity, float damping, float frequency,
                              float speed, float deltaTime);
  // One spring step per axis: v' as above; velocity := Lerp(velocity, v',
  // speed, t) with t the engine's scaled frame time (unchanged when t is 0);
  // currentValue += velocity * deltaTime. t is the game world's frame time,
  // or deltaTime when no game world runs.
  static void Spring(glm::vec3& currentValue, const glm::vec3& targetValue, glm::vec3& velocity, float damping,
                     float frequency, float speed, float deltaTime);
  // The same step with the frame time t given.
  static void Spring(glm::vec3& currentValue, const glm::vec3& targetValue, glm::vec3& velocity, float damping,
                     float frequency, float speed, float deltaTime, float frameTime);

  // (x - A) / (B - A) * (D - C) + C.
  static float Remap(float x, float A, float B, float C, float D);

  // The scaled frame time of the running game world, or `fallback` when
  // there is none.
  static float EngineFrameTime(float fallback);
};

}  // namespace Brackenly
