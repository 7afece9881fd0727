// Each curve against its formula, written out here independently.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/ease.h"

namespace engine::tween {
namespace {

// Checks the easing curves by comparing Evaluate with values worked out here in double precision.
// One table pairs a curve and a time with the expected result, and a single test walks it. The
// other tests cover what holds across curves: the end points, the numbering, and the optional
// third argument of Evaluate. The helpers below build expected values only and do not call the
// engine.
constexpr double kPi = 3.14159265358979;

struct Point {
  Ease ease;
  float t;
  double expected;
};

double OutBounce(double t) {
  if (t < 1 / 2.75) return 7.5625 * t * t;
  if (t < 2 / 2.75) return 7.5625 * (t - 1.5 / 2.75) * (t - 1.5 / 2.75) + 0.75;
  if (t < 2.5 / 2.75) return 7.5625 * (t - 2.25 / 2.75) * (t - 2.25 / 2.75) + 0.9375;
  return 7.5625 * (t - 2.625 / 2.75) * (t - 2.625 / 2.75) + 0.984375;
}
// At t = 0.7 the sine argument is -2.5 pi, so the result is -(1/8) * -1 = 0.125. The OutElastic
// row mirrors it: 1 - 0.125 at t = 0.3.
double InElastic(double t) {  // amplitude 1, period 0.3: s = p / 4
  const double s = 0.3 / 4;
  return -std::pow(2, 10 * (t - 1)) * std::sin((t - 1 - s) * 2 * kPi / 0.3);
}
constexpr double s = 1.70158;

const Point kPoints[] = {
    {Ease::Linear, 0.3f, 0.3},
    {Ease::InSine, 0.5f, 1 - std::cos(kPi / 4)},
    {Ease::OutSine, 0.25f, std::sin(0.25 * kPi / 2)},
    {Ease::InOutSine, 0.25f, (1 - std::cos(0.25 * kPi)) / 2},
    {Ease::InQuad, 0.4f, 0.16},
    {Ease::OutQuad, 0.5f, 0.75},
    {Ease::Unset, 0.5f, 0.75},  // the default is OutQuad
    {Ease::InOutQuad, 0.25f, 0.125},
    {Ease::InOutQuad, 0.75f, 0.875},
    {Ease::InCubic, 0.5f, 0.125},
    {Ease::OutCubic, 0.5f, 0.875},
    {Ease::InOutCubic, 0.25f, 4 * 0.25 * 0.25 * 0.25},
    {Ease::InQuart, 0.5f, 0.0625},
    {Ease::OutQuart, 0.5f, 0.9375},
    {Ease::InOutQuart, 0.75f, 1 - 8 * std::pow(0.25, 4)},
    {Ease::InQuint, 0.5f, 0.03125},
    {Ease::OutQuint, 0.5f, 0.96875},
    {Ease::InOutQuint, 0.25f, 16 * std::pow(0.25, 5)},
    {Ease::InExpo, 0.5f, std::pow(2, -5)},
    {Ease::OutExpo, 0.3f, 1 - std::pow(2, -3)},
    {Ease::InOutExpo, 0.25f, std::pow(2, 20 * 0.25 - 10) / 2},
    {Ease::InCirc, 0.5f, 1 - std::sqrt(0.75)},
    {Ease::OutCirc, 0.5f, std::sqrt(0.75)},
    {Ease::InOutCirc, 0.25f, (1 - std::sqrt(1 - 0.25)) / 2},
    {Ease::InElastic, 0.7f, InElastic(0.7)},
    {Ease::OutElastic, 0.3f, 1 - InElastic(0.7)},
    {Ease::InBack, 0.5f, 0.25 * ((s + 1) * 0.5 - s)},
    {Ease::OutBack, 0.5f, (-0.5) * (-0.5) * ((s + 1) * -0.5 + s) + 1},
    {Ease::InOutBack, 0.25f, (0.5 * 0.5 * ((s * 1.525 + 1) * 0.5 - s * 1.525)) / 2},
    {Ease::InBounce, 0.5f, 1 - OutBounce(0.5)},
    {Ease::OutBounce, 0.2f, OutBounce(0.2)},
    {Ease::OutBounce, 0.8f, OutBounce(0.8)},
    {Ease::InOutBounce, 0.25f, (1 - OutBounce(0.5)) / 2},
    // Flash: base + (1 - base) * |sin(n pi t)| * (1 - t), three flashes.
    {Ease::Flash, 0.5f, 0.5 + 0.5 * std::fabs(std::sin(3 * kPi * 0.5)) * 0.5},
    {Ease::InFlash, 0.5f, 0.25 + 0.75 * std::fabs(std::sin(1.5 * kPi)) * 0.5},
    {Ease::OutFlash, 0.25f, 0.4375 + 0.5625 * std::fabs(std::sin(0.75 * kPi)) * 0.75},
    {Ease::InOutFlash, 1.0f / 3.0f, 2.0 / 9.0},  // sin(pi) = 0: no blink on top
};

TEST(EaseTest, CurvesMatchTheirFormulas) {
  for (const Point& p : kPoints) {
    // The table gives t as a float but computes the expected value in double, so the comparison
    // needs a tolerance.
    EXPECT_NEAR(Evaluate(p.ease, p.t), p.expected, 1e-5) << "ease " << static_cast<int>(p.ease) << " at " << p.t;
  }
}

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOne) {
  for (int n = 0; n < kEaseCount; ++n) {
    EXPECT_NEAR(Evaluate(EaseFromNumber(n), 0.0f), 0.0, 1e-6) << n;
    // Exponential curves need exact ends: 2^(10 * (t - 1)) alone leaves about 0.00098 at t = 0,
    // far outside 1e-6.
    EXPECT_NEAR(Evaluate(EaseFromNumber(n), 1.0f), 1.0, 1e-6) << n;
  }
}

// Families take three numbers each, so InSine at 2 puts InQuad at 5 and OutQuad at 6. Numbers
// outside the range on either side give Unset.
TEST(EaseTest, NumbersFollowTheFamiliesInOrder) {
  EXPECT_EQ(EaseFromNumber(2), Ease::InSine);
  EXPECT_EQ(EaseFromNumber(6), Ease::OutQuad);
  EXPECT_EQ(EaseFromNumber(29), Ease::InBounce);
  EXPECT_EQ(EaseFromNumber(31), Ease::InOutBounce);
  EXPECT_EQ(EaseFromNumber(32), Ease::Flash);
  EXPECT_EQ(EaseFromNumber(35), Ease::InOutFlash);
  EXPECT_EQ(EaseFromNumber(36), Ease::Unset);
  EXPECT_EQ(EaseFromNumber(-1), Ease::Unset);
}

TEST(EaseTest, OvershootAndPeriodChangeTheirCurves) {
  EXPECT_NEAR(Evaluate(Ease::InBack, 0.5f, 0.0f), 0.125, 1e-6);  // no overshoot: a cubic
  // 0.09 * (2.70158 * 0.3 - 1.70158) is about -0.08.
  EXPECT_LT(Evaluate(Ease::InBack, 0.3f), 0.0f);                 // dips below the start
  EXPECT_GT(Evaluate(Ease::OutElastic, 0.1f), 1.0f);            // passes the end
  EXPECT_NEAR(Evaluate(Ease::Flash, 0.5f, 2.0f), 0.5, 1e-6);     // two flashes: sin(pi) = 0 midway
}

}  // namespace
}  // namespace engine::tween
