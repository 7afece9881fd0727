// MathUtility on hand-computed cases: frame-rate independent Lerp, the
// spring step, Remap and the shared random generator.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>
#include <set>
#include <vector>

#include "game/utility/math_utility.h"

namespace Brackenly {
namespace {

constexpr float kTol = 1e-4f;
constexpr float kPi = std::numbers::pi_v<float>;

TEST(MathUtilityTest, LerpRateAndLerp) {
  struct Case {
    float value, target, rate, dt, expected;
  };
  const Case cases[] = {
      {0, 10, 0.5f, 1 / 60.0f, 5},       // half the distance in one 60 fps frame
      {0, 10, 0.3f, 1 / 60.0f, 3},       // 30 % per frame
      {0, 10, 0.3f, 1 / 30.0f, 5.1f},    // 1 - 0.7^2 = 51 % in two frames' time
      {0, 10, 1, 1 / 60.0f, 10},         // rate 1 arrives for any dt > 0
      {0, 10, 1, 0.001f, 10},
      {0, 10, 1, 5, 10},
      {3, 7, 0.5f, 0, 3},                // dt 0: unchanged
      {3, 7, 1, 0, 3},
      {4, 10, 0, 0.5f, 4},               // rate 0 never moves
      {0, 10, 2, 1 / 60.0f, 10},         // rates are clamped to 0..1
      {0, 10, -1, 1 / 60.0f, 0},
      {10, 0, 0.5f, 2 / 60.0f, 2.5f},    // 0.5^2 left
      {0, 10, 0.5f, -1 / 60.0f, 0},      // a negative time clamps the rate factor to 1
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(MathUtility::Lerp(c.value, c.target, c.rate, c.dt), c.expected, kTol)
        << c.value << " -> " << c.target << " rate " << c.rate << " dt " << c.dt;
  }
  EXPECT_NEAR(MathUtility::LerpRate(0.5f, 1 / 60.0f), 0.5f, kTol);
  EXPECT_NEAR(MathUtility::LerpRate(0.3f, 1 / 30.0f), 0.49f, kTol);
  EXPECT_FLOAT_EQ(MathUtility::LerpRate(1, 0.1f), 0.0f);
  EXPECT_FLOAT_EQ(MathUtility::LerpRate(0, 0.1f), 1.0f);

  const glm::vec2 v = MathUtility::Lerp(glm::vec2(0, 20), glm::vec2(10, 0), 0.5f, 1 / 60.0f);
  EXPECT_NEAR(v.x, 5, kTol);
  EXPECT_NEAR(v.y, 10, kTol);
  EXPECT_EQ(MathUtility::Lerp(glm::vec2(1, 2), glm::vec2(9, 9), 0.5f, 0), glm::vec2(1, 2));
}

TEST(MathUtilityTest, SpringVelocityIsTheFirstStep) {
  struct Case {
    float current, target, velocity, damping, frequency, dt, expected;
  };
  const Case cases[] = {
      // w = 2 pi, h = dt = 0.05 (below 1 / (10 f) = 0.1): v' = 4 pi^2 * 0.05
      {0, 1, 0, 0, 1, 0.05f, 4 * kPi * kPi * 0.05f},
      // h capped at 0.1: 2 + 4 pi^2 0.1 - 2 * 0.5 * 2 pi * 0.1 * 2
      {0, 1, 2, 0.5f, 1, 0.2f, 2 + 4 * kPi * kPi * 0.1f - 0.4f * kPi},
      // at the target only damping acts: 3 - 2 * 1 * 4 pi * 0.01 * 3
      {5, 5, 3, 1, 2, 0.01f, 3 - 0.24f * kPi},
      // dt 0: no change
      {0, 1, 2, 0.5f, 1, 0, 2},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(MathUtility::SpringVelocity(c.current, c.target, c.velocity, c.damping, c.frequency, 123.0f, c.dt),
                c.expected, kTol);
  }
}

TEST(MathUtilityTest, SpringStepSmoothsTheVelocityWithTheFrameTime) {
  const float v1 = 4 * kPi * kPi * 0.05f;  // SpringVelocity for a distance of 1 at f = 1, dt 0.05
  {
    // speed 1: LerpRate is 0, so the velocity becomes v' at once.
    glm::vec3 current(0), velocity(0);
    MathUtility::Spring(current, glm::vec3(1, 2, 0), velocity, 0, 1, 1, 0.05f, 0.05f);
    EXPECT_NEAR(velocity.x, v1, kTol);
    EXPECT_NEAR(velocity.y, 2 * v1, kTol);
    EXPECT_NEAR(velocity.z, 0, kTol);
    EXPECT_NEAR(current.x, v1 * 0.05f, kTol);  // moved by the full deltaTime
    EXPECT_NEAR(current.y, 2 * v1 * 0.05f, kTol);
  }
  {
    // speed 0.5 over one 60 fps frame: half way from the old velocity to v'.
    glm::vec3 current(0), velocity(0);
    MathUtility::Spring(current, glm::vec3(1, 0, 0), velocity, 0, 1, 0.5f, 0.05f, 1 / 60.0f);
    EXPECT_NEAR(velocity.x, v1 / 2, kTol);
    EXPECT_NEAR(current.x, v1 / 2 * 0.05f, kTol);
  }
  {
    // A frame time of 0 keeps the old velocity; the value still moves with it.
    glm::vec3 current(1, 1, 1), velocity(2, 0, -2);
    MathUtility::Spring(current, glm::vec3(5), velocity, 0.3f, 1, 1, 0.1f, 0.0f);
    EXPECT_EQ(velocity, glm::vec3(2, 0, -2));
    EXPECT_NEAR(current.x, 1.2f, kTol);
    EXPECT_NEAR(current.z, 0.8f, kTol);
  }
  {
    // Without a running game world the frame time is deltaTime.
    glm::vec3 current(0), velocity(0), current2(0), velocity2(0);
    MathUtility::Spring(current, glm::vec3(1), velocity, 0.2f, 1.5f, 0.7f, 0.03f);
    MathUtility::Spring(current2, glm::vec3(1), velocity2, 0.2f, 1.5f, 0.7f, 0.03f, 0.03f);
    EXPECT_EQ(current, current2);
    EXPECT_EQ(velocity, velocity2);
  }
}

TEST(MathUtilityTest, SpringSettlesOnTheTarget) {
  glm::vec3 current(0), velocity(0);
  const glm::vec3 target(3, -2, 1);
  for (int frame = 0; frame < 600; ++frame) MathUtility::Spring(current, target, velocity, 0.8f, 2, 1, 1 / 60.0f, 1 / 60.0f);
  EXPECT_NEAR(current.x, 3, 1e-3f);
  EXPECT_NEAR(current.y, -2, 1e-3f);
  EXPECT_NEAR(current.z, 1, 1e-3f);
}

TEST(MathUtilityTest, Remap) {
  EXPECT_FLOAT_EQ(MathUtility::Remap(5, 0, 10, 100, 200), 150);
  EXPECT_FLOAT_EQ(MathUtility::Remap(0, -1, 1, 0, 1), 0.5f);
  EXPECT_FLOAT_EQ(MathUtility::Remap(2, 0, 4, 10, 0), 5);    // a reversed output range
  EXPECT_FLOAT_EQ(MathUtility::Remap(20, 0, 10, 0, 1), 2);   // not clamped
  EXPECT_FLOAT_EQ(MathUtility::Remap(-5, 0, 10, 100, 200), 50);
}

TEST(MathUtilityTest, RandomRangeWithAFixedSeed) {
  MathUtility::SetRandomSeed(1234);
  std::vector<int> first;
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int r = MathUtility::GetRandom(1, 5);
    ASSERT_GE(r, 1);
    ASSERT_LT(r, 5) << "the upper bound is exclusive";
    first.push_back(r);
    seen.insert(r);
  }
  EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4}));
  // The same seed repeats the sequence.
  MathUtility::SetRandomSeed(1234);
  std::vector<int> again;
  for (int i = 0; i < 2000; ++i) again.push_back(MathUtility::GetRandom(1, 5));
  EXPECT_EQ(first, again);

  EXPECT_EQ(MathUtility::GetRandom(3, 3), 3);
  EXPECT_EQ(MathUtility::GetRandom(5, 1), 5);
  EXPECT_EQ(MathUtility::GetRandom(-7, -6), -7);
  for (int i = 0; i < 100; ++i) {
    const int wide = MathUtility::GetRandom(INT_MIN, INT_MAX);
    EXPECT_LT(wide, INT_MAX);
    const int negative = MathUtility::GetRandom(-10, -5);
    EXPECT_GE(negative, -10);
    EXPECT_LT(negative, -5);
  }
}

TEST(MathUtilityTest, RandomDoubleInUnitInterval) {
  MathUtility::SetRandomSeed(99);
  double low = 1, high = 0, sum = 0;
  for (int i = 0; i < 5000; ++i) {
    const double d = MathUtility::GetRandomDouble();
    ASSERT_GE(d, 0.0);
    ASSERT_LT(d, 1.0);
    low = std::min(low, d);
    high = std::max(high, d);
    sum += d;
  }
  EXPECT_LT(low, 0.01);
  EXPECT_GT(high, 0.99);
  EXPECT_NEAR(sum / 5000, 0.5, 0.03);
}

}  // namespace
}  // namespace Brackenly
