// The kinds of tween: a value of some type eased from its start to an end,
// a rotation along the shortest way, jumps, shakes, straight-line paths and
// sequences of other tweens. Values are read and written through getter and
// setter functions, so any property can be tweened.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/color.h"
#include "engine/tween/tween.h"

namespace engine::tween {

// Linear blend and whole-number rounding of the tweenable value types.
inline float Blend(float a, float b, float f) { return a + (b - a) * f; }
inline glm::vec2 Blend(const glm::vec2& a, const glm::vec2& b, float f) { return a + (b - a) * f; }
inline glm::vec3 Blend(const glm::vec3& a, const glm::vec3& b, float f) { return a + (b - a) * f; }
inline glm::vec4 Blend(const glm::vec4& a, const glm::vec4& b, float f) { return a + (b - a) * f; }
inline Color Blend(const Color& a, const Color& b, float f) {
  return {Blend(a.r, b.r, f), Blend(a.g, b.g, f), Blend(a.b, b.b, f), Blend(a.a, b.a, f)};
}
inline float Snap(float v) { return std::round(v); }
inline glm::vec2 Snap(const glm::vec2& v) { return glm::round(v); }
inline glm::vec3 Snap(const glm::vec3& v) { return glm::round(v); }
inline glm::vec4 Snap(const glm::vec4& v) { return glm::round(v); }
inline Color Snap(const Color& v) { return {std::round(v.r), std::round(v.g), std::round(v.b), std::round(v.a)}; }

// A value of type T (float, 2-, 3-, 4-vector or colour) from where it
// stands when the tween starts (or a fixed start) to `end`. The getter and
// setter are std::function by default; MakeValueTween keeps the lambdas'
// own types, so a step calls the setter directly.
template <class T, class SetterT = std::function<void(const T&)>, class GetterT = std::function<T()>>
class ValueTween final : public Tween {
 public:
  using Getter = GetterT;
  using Setter = SetterT;
  ValueTween(Getter getter, Setter setter, T end, float duration)
      : Tween(duration), m_Setter(std::move(setter)), m_End(end), m_Getter(std::move(getter)) {}

  // Starts from `from` instead of the value read at the start.
  ValueTween& From(T from) {
    m_From = from;
    return *this;
  }
  const T& StartValue() const { return m_Start; }
  const T& EndValue() const { return m_End; }

 protected:
  void Startup() override { m_Start = m_From ? *m_From : m_Getter(); }
  void Apply(float eased, float /*t*/) override {
    // The end exactly, not a blend a rounding away from it.
    T value = eased == 1.0f ? m_End : Blend(m_Start, m_End, eased);
    if (Snapping()) value = Snap(value);
    m_Setter(value);
  }

 private:
  // The setter and both ends first: they are what a step reads.
  Setter m_Setter;
  T m_Start{};
  T m_End;
  Getter m_Getter;
  std::optional<T> m_From;
};

template <class T, class Get, class Set>
std::unique_ptr<ValueTween<T, Set, Get>> MakeValueTween(Get getter, Set setter, T end, float duration) {
  return std::make_unique<ValueTween<T, Set, Get>>(std::move(getter), std::move(setter), end, duration);
}

// A rotation to `end` the shortest way round.
class RotationTween final : public Tween {
 public:
  using Getter = std::function<glm::quat()>;
  using Setter = std::function<void(const glm::quat&)>;
  RotationTween(Getter getter, Setter setter, const glm::quat& end, float duration);

 protected:
  void Startup() override;
  void Apply(float eased, float t) override;

 private:
  Getter m_Getter;
  Setter m_Setter;
  glm::quat m_Start{1, 0, 0, 0};
  glm::quat m_End;
};

// `numJumps` hops of height `jumpPower` (along y) while the position moves
// to `end`. The path follows the curve; the hops follow plain time, so they
// keep an even rhythm.
class JumpTween final : public Tween {
 public:
  using Getter = std::function<glm::vec3()>;
  using Setter = std::function<void(const glm::vec3&)>;
  JumpTween(Getter getter, Setter setter, const glm::vec3& end, float jumpPower, int numJumps, float duration);

 protected:
  void Startup() override;
  void Apply(float eased, float t) override;

 private:
  Getter m_Getter;
  Setter m_Setter;
  glm::vec3 m_Start{0.0f};
  glm::vec3 m_End;
  float m_JumpPower;
  int m_NumJumps;
};

// Shakes a 3-vector (a position, or Euler angles in degrees) around the
// value it had at the start and comes back to it. `vibrato` shakes per
// second, each as strong as `strength` per component. `randomness`
// (degrees, 0..180) turns each shake's direction away from a plain back and
// forth; with harmonic randomness the turn stays small, so the shakes keep
// alternating sides. With `fadeOut` the shakes weaken to nothing. Eases
// bend the time, as for other tweens; the default is linear.
class ShakeTween final : public Tween {
 public:
  using Getter = std::function<glm::vec3()>;
  using Setter = std::function<void(const glm::vec3&)>;
  ShakeTween(Getter getter, Setter setter, float duration, const glm::vec3& strength, int vibrato, float randomness,
             bool fadeOut, bool harmonic, std::uint32_t seed = 1);

  // The offsets the shake passes through (the last is zero), for tests.
  const std::vector<glm::vec3>& Offsets() const { return m_Offsets; }

 protected:
  void Startup() override;
  void Apply(float eased, float t) override;
  Ease DefaultEase() const override { return Ease::Linear; }

 private:
  Getter m_Getter;
  Setter m_Setter;
  glm::vec3 m_Start{0.0f};
  std::vector<glm::vec3> m_Offsets;
};

// Straight segments through `waypoints`, at an even speed over their whole
// length. The first point is where the path starts (the value is not read).
class PathTween final : public Tween {
 public:
  using Setter = std::function<void(const glm::vec3&)>;
  PathTween(Setter setter, std::vector<glm::vec3> waypoints, float duration);

  // The point at fraction `f` of the path's length.
  glm::vec3 PointAt(float f) const;

 protected:
  void Apply(float eased, float t) override;

 private:
  Setter m_Setter;
  std::vector<glm::vec3> m_Points;
  std::vector<float> m_Lengths;  // running length up to each point
};

// Other tweens laid out on one time line. The sequence owns them; they are
// driven by it alone (their own completion callbacks and ids are not used).
// Loops and the curve apply to the whole time line (default: linear).
class Sequence final : public Tween {
 public:
  Sequence() : Tween(0.0f) {}

  // Adds `tween` after everything added so far.
  Sequence& Append(std::unique_ptr<Tween> tween);
  // Adds a pause after everything added so far.
  Sequence& AppendInterval(float seconds);
  // Adds `tween` to start at `time` seconds.
  Sequence& Insert(float time, std::unique_ptr<Tween> tween);
  int Count() const { return static_cast<int>(m_Items.size()); }

 protected:
  void Apply(float eased, float t) override;
  Ease DefaultEase() const override { return Ease::Linear; }

 private:
  struct Item {
    float start = 0.0f;
    std::unique_ptr<Tween> tween;
  };
  static float Length(const Tween& tween);
  std::vector<Item> m_Items;
  float m_End = 0.0f;  // end of the last appended piece
};

}  // namespace engine::tween
