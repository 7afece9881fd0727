// Colour gradients: colour keys and alpha keys over 0..1, blended linearly.
#pragma once

#include <vector>

#include "engine/core/color.h"

namespace engine {

struct GradientColorKey {
  Color color{1, 1, 1, 1};  // alpha ignored
  float time = 0.0f;
};

struct GradientAlphaKey {
  float alpha = 1.0f;
  float time = 0.0f;
};

class Gradient {
 public:
  // White and opaque everywhere.
  Gradient() = default;
  // From `start` at 0 to `end` at 1.
  static Gradient TwoColors(const Color& start, const Color& end);

  // Keys are kept sorted by time; times are clamped to 0..1.
  void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
  const std::vector<GradientColorKey>& ColorKeys() const { return m_ColorKeys; }
  const std::vector<GradientAlphaKey>& AlphaKeys() const { return m_AlphaKeys; }
  // The colour at `time` (clamped to 0..1): before the first key its value,
  // after the last key its value, between two keys linear.
  Color Evaluate(float time) const;

 private:
  std::vector<GradientColorKey> m_ColorKeys{{Color{1, 1, 1, 1}, 0.0f}, {Color{1, 1, 1, 1}, 1.0f}};
  std::vector<GradientAlphaKey> m_AlphaKeys{{1.0f, 0.0f}, {1.0f, 1.0f}};
};

}  // namespace engine
