// The display models' small animations: a 3-component value moved from
// where it is to a target over a time with the flash ease, stepped by the
// model on scaled frame time, landing exactly on the target.
#pragma once

#include <glm/glm.hpp>

namespace Brackenly::Entity {

// The flash ease at `t` in 0..1 with the usual default of 1.70158 flashes:
// up to the end value, then flashing back towards the start.
float FlashEase(float t);

class ModelTween {
 public:
  // Starts from `from` towards `to` over `duration` seconds (0 or less:
  // done at the next step).
  void Start(const glm::vec3& from, const glm::vec3& to, float duration);
  void Stop() { m_Running = false; }
  bool Running() const { return m_Running; }
  // Advances by `dt` and writes the value; true once, at the step that ends
  // it (the value is then the target).
  bool Step(float dt, glm::vec3& value);

 private:
  bool m_Running = false;
  float m_Elapsed = 0.0F;
  float m_Duration = 0.0F;
  glm::vec3 m_From{0.0F};
  glm::vec3 m_To{0.0F};
};

}  // namespace Brackenly::Entity
