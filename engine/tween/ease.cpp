/*
 * Maps a time fraction to eased progress. Evaluate clamps the time, fills in default parameters
 * and picks a curve. Most families define only their "in" curve; Out and InOut derive the rest by
 * mirroring and halving it. The elastic and back curves may leave the range 0..1 on the way.
 */
#include "engine/tween/ease.h"

#include <algorithm>
#include <cmath>

namespace engine::tween {
namespace {

constexpr float kPi = 3.14159265358979f;

// Four parabolas with low points at 0, 0.75, 0.9375 and 0.984375, each shifted so that it joins
// the next at 1. At t = 1 the last gives 7.5625 * 0.04545² + 0.984375 = 1.
float OutBounce(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Elastic curves: a sine of period `p` (in time fractions) under an
// exponential envelope; amplitude a >= 1 shifts the phase so the curve still
// meets 0 and 1 at the ends.
float InElastic(float t, float a, float p) {
  // The envelope is still 2^-10 at t = 0, so the ends are returned exactly.
  if (t <= 0.0f || t >= 1.0f) return t <= 0.0f ? 0.0f : 1.0f;
  a = std::max(a, 1.0f);
  // asin needs an argument of at most 1, hence the minimum amplitude above. For a = 1 the shift is
  // a quarter period, p / 4.
  const float s = p / (2.0f * kPi) * std::asin(1.0f / a);
  const float u = t - 1.0f;
  return -(a * std::pow(2.0f, 10.0f * u) * std::sin((u - s) * (2.0f * kPi) / p));
}

// Flash curves: the value blinks `n` times between its eased progress and
// the end, the blinks fading out as time runs; it still starts at 0 and
// ends at 1. The base progress is linear, in-quad, out-quad or in-out-quad.
float FlashOver(float base, float t, float flashes) {
  // A whole number of blinks makes the sine zero at both ends, up to rounding.
  const float n = std::max(1.0f, std::round(flashes));
  const float blink = std::fabs(std::sin(n * kPi * t));
  return base + (1.0f - base) * blink * (1.0f - t);
}

// Plays the "in" curve at half size, then its mirror image. With Pow2, t = 0.25 gives 0.125 and t
// = 0.75 gives 0.875.
float InOut(float (*in)(float), float t) {
  return t < 0.5f ? in(2.0f * t) * 0.5f : 1.0f - in(2.0f - 2.0f * t) * 0.5f;
}

float Pow2(float t) { return t * t; }
float Pow3(float t) { return t * t * t; }
float Pow4(float t) { return t * t * t * t; }
float Pow5(float t) { return t * t * t * t * t; }
float SineIn(float t) { return 1.0f - std::cos(t * kPi * 0.5f); }
float ExpoIn(float t) { return t <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f)); }
// The max keeps rounding from passing a negative number to sqrt.
float CircIn(float t) { return 1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t)); }
float BounceIn(float t) { return 1.0f - OutBounce(1.0f - t); }

float Out(float (*in)(float), float t) { return 1.0f - in(1.0f - t); }

}  // namespace

// Numbers outside the enum become Unset, which Evaluate treats as OutQuad.
Ease EaseFromNumber(int number) {
  return number >= 0 && number < kEaseCount ? static_cast<Ease>(number) : Ease::Unset;
}

float Evaluate(Ease ease, float t, float overshoot, float period) {
  t = std::clamp(t, 0.0f, 1.0f);
  // A negative overshoot asks for the default. Its meaning depends on the family: amplitude for
  // elastic, blink count for flash, overshoot for back. The comparisons rely on the enum order,
  // with the elastic eases adjacent and the flash eases last.
  if (overshoot < 0.0f) {
    if (ease >= Ease::InElastic && ease <= Ease::InOutElastic) overshoot = kDefaultAmplitude;
    else if (ease >= Ease::Flash) overshoot = kDefaultFlashes;
    else overshoot = kDefaultOvershoot;
  }
  if (period <= 0.0f) period = kDefaultPeriod;
  const float s = overshoot;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return SineIn(t);
    case Ease::OutSine: return Out(SineIn, t);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1.0f) * 0.5f;
    case Ease::InQuad: return Pow2(t);
    case Ease::Unset:
    case Ease::OutQuad: return Out(Pow2, t);
    case Ease::InOutQuad: return InOut(Pow2, t);
    case Ease::InCubic: return Pow3(t);
    case Ease::OutCubic: return Out(Pow3, t);
    case Ease::InOutCubic: return InOut(Pow3, t);
    case Ease::InQuart: return Pow4(t);
    case Ease::OutQuart: return Out(Pow4, t);
    case Ease::InOutQuart: return InOut(Pow4, t);
    case Ease::InQuint: return Pow5(t);
    case Ease::OutQuint: return Out(Pow5, t);
    case Ease::InOutQuint: return InOut(Pow5, t);
    case Ease::InExpo: return ExpoIn(t);
    // The formula reaches only 1 - 2^-10 at the end, so 1 is returned directly.
    case Ease::OutExpo: return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
      if (t <= 0.0f || t >= 1.0f) return t;
      return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) * 0.5f : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) * 0.5f;
    case Ease::InCirc: return CircIn(t);
    case Ease::OutCirc: return Out(CircIn, t);
    case Ease::InOutCirc: return InOut(CircIn, t);
    case Ease::InElastic: return InElastic(t, overshoot, period);
    case Ease::OutElastic: return 1.0f - InElastic(1.0f - t, overshoot, period);
    case Ease::InOutElastic:
      // The in-out curve covers the same oscillation in half the time.
      return t < 0.5f ? InElastic(2.0f * t, overshoot, period * 1.5f) * 0.5f
                      : 1.0f - InElastic(2.0f - 2.0f * t, overshoot, period * 1.5f) * 0.5f;
    // Dips below 0 before rising: with s = 1.7, t = 0.2 gives 0.04 * (0.54 - 1.7), about -0.046.
    case Ease::InBack: return t * t * ((s + 1.0f) * t - s);
    case Ease::OutBack: {
      const float u = t - 1.0f;
      return u * u * ((s + 1.0f) * u + s) + 1.0f;
    }
    case Ease::InOutBack: {
      const float k = s * 1.525f;
      if (t < 0.5f) {
        const float u = 2.0f * t;
        return u * u * ((k + 1.0f) * u - k) * 0.5f;
      }
      const float u = 2.0f * t - 2.0f;
      return (u * u * ((k + 1.0f) * u + k) + 2.0f) * 0.5f;
    }
    case Ease::InBounce: return BounceIn(t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return InOut(BounceIn, t);
    case Ease::Flash: return FlashOver(t, t, overshoot);
    case Ease::InFlash: return FlashOver(Pow2(t), t, overshoot);
    case Ease::OutFlash: return FlashOver(Out(Pow2, t), t, overshoot);
    case Ease::InOutFlash: return FlashOver(InOut(Pow2, t), t, overshoot);
  }
  // Reached only by a value that matches no case; it behaves as Linear.
  return t;
}

}  // namespace engine::tween
