/*
 * Checks the keys of a clip's curves once, at construction, and turns a time into a value by
 * blending the two keys around it. Evaluate searches by halves, so it depends on the time order
 * the constructor enforces.
 */
#include "engine/ui/animation_clip.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/exception.h"

namespace engine {

glm::vec3 ClipCurve::Evaluate(float t) const {
  if (keys.empty()) return glm::vec3(0.0f);
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // Finds the first key later than t; the returns above guarantee that it exists and has a key
  // before it. Keys at 0 and 2 with values 10 and 20 give f = 0.25 and the value 12.5 at t = 0.5.
  auto next = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float time, const ClipKeyframe& key) { return time < key.time; });
  auto prev = next - 1;
  float span = next->time - prev->time;
  float f = span > 0 ? (t - prev->time) / span : 1.0f;
  return prev->value + (next->value - prev->value) * f;
}

AnimationClip::AnimationClip(std::string name, std::vector<ClipCurve> curves, float length, ClipWrapMode wrap)
    : Asset(std::move(name)), m_Curves(std::move(curves)), m_Length(length), m_Wrap(wrap) {
  // The negated test also rejects NaN, for which an ordered comparison is false.
  if (!(length >= 0) || !std::isfinite(length)) {
    throw EngineException(fmt::format("Invalid length {} of clip '{}'; expected >= 0.", length, GetName()));
  }
  for (std::size_t c = 0; c < m_Curves.size(); ++c) {
    const auto& keys = m_Curves[c].keys;
    if (keys.empty()) throw EngineException(fmt::format("Curve {} of clip '{}' has no keys.", c, GetName()));
    for (std::size_t k = 0; k < keys.size(); ++k) {
      // Equal times pass, so two keys at the same time make a jump.
      if (!(keys[k].time >= 0) || !std::isfinite(keys[k].time) || (k > 0 && keys[k].time < keys[k - 1].time)) {
        throw EngineException(fmt::format("Key {} of curve {} of clip '{}' is out of time order.", k, c, GetName()));
      }
    }
  }
}

float AnimationClip::LastKeyTime(const std::vector<ClipCurve>& curves) {
  float last = 0;
  for (const auto& curve : curves) {
    if (!curve.keys.empty()) last = std::max(last, curve.keys.back().time);
  }
  return last;
}

}  // namespace engine
