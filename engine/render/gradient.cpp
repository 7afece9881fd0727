/*
 * Evaluates gradients whose colour and alpha run on two independent key lists. SetKeys makes both
 * lists non-empty, clamped and sorted, which Span relies on when Evaluate asks it for the segment
 * around a time.
 */
#include "engine/render/gradient.h"

#include <algorithm>

#include <glm/glm.hpp>

namespace engine {
namespace {

// Index i such that keys[i].time <= t < keys[i + 1].time, with the blend
// factor; keys are sorted and not empty.
template <class Key>
std::pair<std::size_t, float> Span(const std::vector<Key>& keys, float t) {
  if (keys.size() == 1 || t <= keys.front().time) return {0, 0.0f};
  if (t >= keys.back().time) return {keys.size() - 1, 0.0f};
  std::size_t i = 0;
  while (i + 1 < keys.size() && keys[i + 1].time <= t) ++i;
  // With keys at 0, 0.5 and 1, t = 0.75 gives index 1 and factor 0.25 / 0.5 = 0.5.
  const float span = keys[i + 1].time - keys[i].time;
  return {i, span > 0.0f ? (t - keys[i].time) / span : 0.0f};
}

}  // namespace

Gradient Gradient::TwoColors(const Color& start, const Color& end) {
  Gradient gradient;
  // Alpha needs its own keys because Evaluate ignores the alpha of colour keys.
  gradient.SetKeys({{start, 0.0f}, {end, 1.0f}}, {{start.a, 0.0f}, {end.a, 1.0f}});
  return gradient;
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
  if (colorKeys.empty()) colorKeys.push_back({Color{1, 1, 1, 1}, 0.0f});
  if (alphaKeys.empty()) alphaKeys.push_back({1.0f, 0.0f});
  // Clamping comes before the stable sort, so keys at 1.5 and 1.2 both become 1 and keep their
  // given order. Two keys sharing an inner time make a hard step, the later one applying from that
  // time on.
  for (auto& key : colorKeys) key.time = std::clamp(key.time, 0.0f, 1.0f);
  for (auto& key : alphaKeys) key.time = std::clamp(key.time, 0.0f, 1.0f);
  std::stable_sort(colorKeys.begin(), colorKeys.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
  std::stable_sort(alphaKeys.begin(), alphaKeys.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
  m_ColorKeys = std::move(colorKeys);
  m_AlphaKeys = std::move(alphaKeys);
}

Color Gradient::Evaluate(float time) const {
  const float t = std::clamp(time, 0.0f, 1.0f);
  auto [ci, cf] = Span(m_ColorKeys, t);
  const Color& c0 = m_ColorKeys[ci].color;
  // Span may return the last index, so the neighbour is capped there; the factor is then 0.
  const Color& c1 = m_ColorKeys[std::min(ci + 1, m_ColorKeys.size() - 1)].color;
  auto [ai, af] = Span(m_AlphaKeys, t);
  const float a0 = m_AlphaKeys[ai].alpha;
  const float a1 = m_AlphaKeys[std::min(ai + 1, m_AlphaKeys.size() - 1)].alpha;
  return Color{glm::mix(c0.r, c1.r, cf), glm::mix(c0.g, c1.g, cf), glm::mix(c0.b, c1.b, cf), glm::mix(a0, a1, af)};
}

}  // namespace engine
