/*
 * Wraps the shared random sequence and supplies smoothing and spring steps that take the elapsed
 * time as an argument. The vector Lerp applies the scalar one to each component, and that one
 * rests on LerpRate. Spring gets a candidate velocity from SpringVelocity, blends towards it with
 * Lerp and then moves the value, so the caller must keep the velocity between steps.
 */
#include "game/utility/math_utility.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/scene/world.h"
#include "framework/components/base_component.h"
#include "framework/core/random.h"
#include "game/entry/game_entry.h"

namespace Brackenly {

void MathUtility::SetRandomSeed(std::int32_t seed) { framework::Random::SetSeed(static_cast<std::uint64_t>(seed)); }

std::int32_t MathUtility::GetRandom(std::int32_t minValue, std::int32_t maxValue) {
  return framework::Random::Next(minValue, maxValue);
}

double MathUtility::GetRandomDouble() { return framework::Random::NextDouble(); }

float MathUtility::LerpRate(float rate, float deltaTime) {
  // For rate 0.5, log2 gives -1, so 1/60 s leaves 0.5 of the distance and 1/30 s leaves 0.25. Rate
  // 1 gives minus infinity, which exp2 turns into 0 for a positive deltaTime.
  return std::exp2(60.0f * deltaTime * std::log2(1.0f - std::clamp(rate, 0.0f, 1.0f)));
}

float MathUtility::Lerp(float value, float target, float rate, float deltaTime) {
  // With rate 1 the exponent would be 0 times minus infinity, which is NaN, so a zero step must
  // return here.
  if (deltaTime == 0.0f) return value;
  return target + (value - target) * std::clamp(LerpRate(rate, deltaTime), 0.0f, 1.0f);
}

glm::vec2 MathUtility::Lerp(glm::vec2 value, glm::vec2 target, float rate, float deltaTime) {
  return {Lerp(value.x, target.x, rate, deltaTime), Lerp(value.y, target.y, rate, deltaTime)};
}

float MathUtility::SpringVelocity(float currentValue, float targetValue, float velocity, float damping,
                                  float frequency, float /*speed*/, float deltaTime) {
  const float omega = 2.0f * std::numbers::pi_v<float> * frequency;
  // Steps longer than a tenth of the period would overshoot and diverge.
  const float h = std::min(deltaTime, 1.0f / (10.0f * frequency));
  return velocity + omega * omega * h * (targetValue - currentValue) - 2.0f * damping * omega * h * velocity;
}

void MathUtility::Spring(glm::vec3& currentValue, const glm::vec3& targetValue, glm::vec3& velocity, float damping,
                         float frequency, float speed, float deltaTime) {
  Spring(currentValue, targetValue, velocity, damping, frequency, speed, deltaTime, EngineFrameTime(deltaTime));
}

void MathUtility::Spring(glm::vec3& currentValue, const glm::vec3& targetValue, glm::vec3& velocity, float damping,
                         float frequency, float speed, float deltaTime, float frameTime) {
  for (int axis = 0; axis < 3; ++axis) {
    const float next =
        SpringVelocity(currentValue[axis], targetValue[axis], velocity[axis], damping, frequency, speed, deltaTime);
    if (frameTime != 0.0f) velocity[axis] = Lerp(velocity[axis], next, speed, frameTime);
    // Moves by the velocity just blended, over the full deltaTime; only the velocity step is
    // capped.
    currentValue[axis] += velocity[axis] * deltaTime;
  }
}

// Remap(5, 0, 10, 100, 200) is 150. The result is not clamped, so x = 15 gives 250. A and B must
// differ.
float MathUtility::Remap(float x, float A, float B, float C, float D) { return (x - A) / (B - A) * (D - C) + C; }

float MathUtility::EngineFrameTime(float fallback) {
  const framework::BaseComponent* base = GameEntry::Base();
  if (base == nullptr || base->GetSceneObject() == nullptr) return fallback;
  return static_cast<float>(base->GetSceneObject()->GetWorld().GetTime().DeltaTime());
}

}  // namespace Brackenly
