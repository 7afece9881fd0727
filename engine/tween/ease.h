// Easing curves: map the fraction of a tween's time that has passed (0..1)
// to the fraction of the way its value has gone (0 at the start, 1 at the
// end; some curves overshoot in between).
#pragma once

namespace engine::tween {

// Numbered as scripts pass them: 0 the default (OutQuad for tweens, Linear
// for sequences), 1 linear, then three per family (in, out, in-out) for
// sine, quad, cubic, quart, quint, expo, circ, elastic, back and bounce,
// then the four flash curves.
enum class Ease : int {
  Unset = 0,
  Linear = 1,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InElastic, OutElastic, InOutElastic,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
  Flash, InFlash, OutFlash, InOutFlash,
};

inline constexpr int kEaseCount = 36;
// What the curves use when no overshoot or period is given: the back
// curves' overshoot, the elastic curves' amplitude and period, the flash
// curves' number of flashes.
inline constexpr float kDefaultOvershoot = 1.70158f;
inline constexpr float kDefaultAmplitude = 1.0f;
inline constexpr float kDefaultPeriod = 0.3f;
inline constexpr float kDefaultFlashes = 3.0f;
// Pass as `overshoot` to take the curve's own default.
inline constexpr float kCurveDefault = -1.0f;

// `number` as an Ease; numbers outside 0..35 give Unset.
Ease EaseFromNumber(int number);

// The eased fraction for time fraction `t` (clamped to 0..1). `overshoot`
// is the back curves' overshoot, the elastic curves' amplitude (at least 1)
// and the flash curves' number of flashes (a negative value: the curve's
// default); `period` the elastic curves' period. Unset evaluates as OutQuad.
float Evaluate(Ease ease, float t, float overshoot = kCurveDefault, float period = kDefaultPeriod);

}  // namespace engine::tween
