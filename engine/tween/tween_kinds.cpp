#include "engine/tween/tween_kinds.h"

#include <algorithm>
#include <random>

namespace engine::tween {

RotationTween::RotationTween(Getter getter, Setter setter, const glm::quat& end, float duration)
    : Tween(duration), m_Getter(std::move(getter)), m_Setter(std::move(setter)), m_End(end) {}

void RotationTween::Startup() {
  m_Start = m_Getter();
  // q and -q are the same rotation; take the end on the start's side.
  if (glm::dot(m_Start, m_End) < 0.0f) m_End = -m_End;
}

void RotationTween::Apply(float eased, float /*t*/) {
  // Curves that overshoot leave 0..1: extend the arc the same way.
  m_Setter(glm::normalize(glm::slerp(m_Start, m_End, eased)));
}

JumpTween::JumpTween(Getter getter, Setter setter, const glm::vec3& end, float jumpPower, int numJumps,
                     float duration)
    : Tween(duration),
      m_Getter(std::move(getter)),
      m_Setter(std::move(setter)),
      m_End(end),
      m_JumpPower(jumpPower),
      m_NumJumps(std::max(1, numJumps)) {}

void JumpTween::Startup() { m_Start = m_Getter(); }

void JumpTween::Apply(float eased, float t) {
  glm::vec3 value = Blend(m_Start, m_End, eased);
  const float hops = t * static_cast<float>(m_NumJumps);
  const float u = hops - std::floor(hops);  // 0..1 within the current hop
  if (t < 1.0f) value.y += m_JumpPower * 4.0f * u * (1.0f - u);
  if (Snapping()) value = Snap(value);
  m_Setter(value);
}

ShakeTween::ShakeTween(Getter getter, Setter setter, float duration, const glm::vec3& strength, int vibrato,
                       float randomness, bool fadeOut, bool harmonic, std::uint32_t seed)
    : Tween(duration), m_Getter(std::move(getter)), m_Setter(std::move(setter)) {
  const int shakes = std::max(2, static_cast<int>(std::lround(static_cast<float>(std::max(0, vibrato)) * duration)));
  randomness = std::clamp(randomness, 0.0f, 180.0f);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> turn(-randomness, randomness);
  std::uniform_real_distribution<float> weight(0.5f, 1.0f);
  m_Offsets.reserve(static_cast<std::size_t>(shakes));
  for (int k = 0; k < shakes - 1; ++k) {
    const float side = (k % 2 == 0) ? 1.0f : -1.0f;
    const float fade = fadeOut ? 1.0f - static_cast<float>(k) / static_cast<float>(shakes - 1) : 1.0f;
    glm::vec3 offset;
    for (int i = 0; i < 3; ++i) {
      // The turn scales each component by its cosine: a small turn keeps
      // the shake on its side, a large one may flip it.
      float scale = std::cos(glm::radians(turn(rng)));
      if (!harmonic) scale *= weight(rng);
      offset[i] = strength[i] * side * scale * fade;
    }
    m_Offsets.push_back(offset);
  }
  m_Offsets.emplace_back(0.0f);
}

void ShakeTween::Startup() { m_Start = m_Getter(); }

void ShakeTween::Apply(float eased, float /*t*/) {
  const float n = static_cast<float>(m_Offsets.size());
  const float at = std::clamp(eased, 0.0f, 1.0f) * n;
  const int k = std::min(static_cast<int>(at), static_cast<int>(m_Offsets.size()) - 1);
  const glm::vec3 from = k == 0 ? glm::vec3(0.0f) : m_Offsets[static_cast<std::size_t>(k - 1)];
  const glm::vec3 to = m_Offsets[static_cast<std::size_t>(k)];
  glm::vec3 value = m_Start + Blend(from, to, std::clamp(at - static_cast<float>(k), 0.0f, 1.0f));
  if (Snapping()) value = Snap(value);
  m_Setter(value);
}

PathTween::PathTween(Setter setter, std::vector<glm::vec3> waypoints, float duration)
    : Tween(duration), m_Setter(std::move(setter)), m_Points(std::move(waypoints)) {
  float total = 0.0f;
  m_Lengths.reserve(m_Points.size());
  for (std::size_t i = 0; i < m_Points.size(); ++i) {
    if (i > 0) total += glm::length(m_Points[i] - m_Points[i - 1]);
    m_Lengths.push_back(total);
  }
}

glm::vec3 PathTween::PointAt(float f) const {
  if (m_Points.empty()) return glm::vec3(0.0f);
  const float total = m_Lengths.back();
  if (m_Points.size() == 1 || total <= 0.0f) return m_Points.front();
  const float at = std::clamp(f, 0.0f, 1.0f) * total;
  auto it = std::lower_bound(m_Lengths.begin() + 1, m_Lengths.end(), at);
  if (it == m_Lengths.end()) return m_Points.back();
  const std::size_t i = static_cast<std::size_t>(it - m_Lengths.begin());
  const float span = m_Lengths[i] - m_Lengths[i - 1];
  const float u = span > 0.0f ? (at - m_Lengths[i - 1]) / span : 1.0f;
  return Blend(m_Points[i - 1], m_Points[i], u);
}

void PathTween::Apply(float eased, float /*t*/) {
  glm::vec3 value = PointAt(eased);
  if (Snapping()) value = Snap(value);
  m_Setter(value);
}

float Sequence::Length(const Tween& tween) {
  // An endless piece plays one loop inside a sequence.
  return tween.Loops() < 0 ? tween.Delay() + tween.Duration() : tween.FullDuration();
}

Sequence& Sequence::Append(std::unique_ptr<Tween> tween) {
  if (!tween) return *this;
  const float start = m_End;
  m_End = start + Length(*tween);
  return Insert(start, std::move(tween));
}

Sequence& Sequence::AppendInterval(float seconds) {
  m_End += std::max(0.0f, seconds);
  SetDuration(std::max(Duration(), m_End));
  return *this;
}

Sequence& Sequence::Insert(float time, std::unique_ptr<Tween> tween) {
  if (!tween) return *this;
  time = std::max(0.0f, time);
  SetDuration(std::max(Duration(), time + Length(*tween)));
  m_Items.push_back({time, std::move(tween)});
  return *this;
}

void Sequence::Apply(float eased, float /*t*/) {
  const float now = eased * Duration();
  // Pieces the time line is before: a piece that ran rewinds to its start
  // first, so a looping or yoyo sequence leaves the earlier pieces' values
  // on top. A piece reads its start value only when the time line first
  // reaches it, so each starts from where the earlier ones left off.
  for (Item& item : m_Items) {
    if (now < item.start && item.tween->m_Started && item.tween->Position() > 0.0f) item.tween->Goto(0.0f);
  }
  for (Item& item : m_Items) {
    if (now >= item.start) item.tween->Goto(std::min(now - item.start, Length(*item.tween)));
  }
}

}  // namespace engine::tween
