// Animation clips: keyframed curves of a few object properties, sampled
// linearly between keys.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/asset.h"

namespace engine {

// position: the anchored position (x, y) of a rect transform, else the
//           local position (x, y, z);
// scale:    the local scale;
// alpha:    the alpha of the object's canvas group, else of its graphics (x only).
enum class ClipProperty { Position = 0, Scale = 1, Alpha = 2 };
enum class ClipWrapMode { Once = 0, Loop = 1 };

struct ClipKeyframe {
  float time = 0.0f;
  glm::vec3 value{0.0f};
};

struct ClipCurve {
  ClipProperty property = ClipProperty::Position;
  std::vector<ClipKeyframe> keys;  // sorted by time, at least one

  // Linear between the keys around t; the first / last value outside them.
  glm::vec3 Evaluate(float t) const;
};

class AnimationClip : public Asset {
 public:
  // Throws EngineException naming the clip when a curve has no keys, keys
  // are out of time order or negative, or length is negative.
  AnimationClip(std::string name, std::vector<ClipCurve> curves, float length, ClipWrapMode wrap = ClipWrapMode::Once);
  const char* TypeName() const override { return "AnimationClip"; }

  // Seconds; a Loop clip of length 0 never advances.
  float Length() const { return m_Length; }
  ClipWrapMode WrapMode() const { return m_Wrap; }
  const std::vector<ClipCurve>& Curves() const { return m_Curves; }
  // The latest key time over all curves.
  static float LastKeyTime(const std::vector<ClipCurve>& curves);

 private:
  std::vector<ClipCurve> m_Curves;
  float m_Length;
  ClipWrapMode m_Wrap;
};

}  // namespace engine
