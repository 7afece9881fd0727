// Tweens: a value driven from where it stands to an end over a duration,
// with an easing curve, a start delay, loops and callbacks. A TweenEngine
// (one per world, stepped by its TweenRunner each frame) owns them.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/tween/ease.h"

namespace engine::tween {

enum class LoopType {
  Restart,  // every loop runs from the start value to the end value
  Yoyo,     // odd loops run back from the end to the start
};

enum class UpdateType {
  Scaled,    // frame time times the time scale (stops while the game is paused)
  Unscaled,  // real frame time
};

inline constexpr float kInfinite = std::numeric_limits<float>::infinity();

class TweenEngine;
class Sequence;

class Tween {
 public:
  virtual ~Tween() = default;
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  // Settings; each returns the tween for chaining. Changing them after the
  // tween started is allowed but rarely meaningful.
  Tween& SetEase(Ease ease, float overshoot = kCurveDefault, float period = kDefaultPeriod);
  // `loops` runs of the whole tween; -1 runs endlessly; 0 counts as 1.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  // Seconds before the first loop starts (the start value is read then).
  Tween& SetDelay(float seconds);
  Tween& SetId(std::string id);
  // Bound to an object: the tween dies, without completing, once the
  // object is destroyed.
  Tween& SetTarget(const std::shared_ptr<const Object>& target);
  Tween& SetUpdate(UpdateType type);
  // Rounds values to whole numbers.
  Tween& SetSnapping(bool snapping);
  // Runs once, after the last loop; never for a killed tween.
  Tween& OnComplete(std::function<void()> callback);
  // Runs after each step that moved the value.
  Tween& OnUpdate(std::function<void()> callback);

  void Play() { m_Playing = true; }
  void Pause() { m_Playing = false; }
  // Stops the tween for good. With `complete`, it first jumps to its end
  // and runs its completion callback.
  void Kill(bool complete = false);

  bool IsPlaying() const { return m_Playing && !m_Killed; }
  bool IsActive() const { return !m_Killed; }
  bool IsComplete() const { return m_Completed; }
  const std::string& Id() const { return m_Id; }
  Ease GetEase() const { return m_Ease; }
  int Loops() const { return m_Loops; }
  LoopType GetLoopType() const { return m_LoopType; }
  float Delay() const { return m_Delay; }
  UpdateType GetUpdateType() const { return m_UpdateType; }
  bool Snapping() const { return m_Snapping; }
  // One loop's seconds.
  float Duration() const { return m_Duration; }
  // Delay plus every loop; kInfinite for endless loops.
  float FullDuration() const;
  // Seconds run so far, the delay included.
  float Position() const { return m_Position; }
  // Loops finished so far.
  int CompletedLoops() const { return m_CompletedLoops; }
  // True while bound to a destroyed object (checked every step: an expiry
  // test and a flag, no reference counting).
  bool TargetLost() const { return m_HasTarget && (m_Target.expired() || !m_TargetObject->IsAlive()); }

  // Moves to `position` seconds (delay included, clamped to the full
  // duration) and applies the value. The start value is read the first
  // time the position passes the delay.
  void Goto(float position);

 protected:
  explicit Tween(float duration);

  // Reads the start value (once, when the delay has passed).
  virtual void Startup() {}
  // Applies the value for `eased` (the curve's fraction of the way) at
  // `t`, the plain fraction of the current loop's time (both already run
  // backwards on a yoyo's odd loops).
  virtual void Apply(float eased, float t) = 0;
  // The curve a kind uses for Ease::Unset.
  virtual Ease DefaultEase() const { return Ease::OutQuad; }
  void SetDuration(float duration) {
    m_Duration = duration;
    Recompute();
  }

 private:
  friend class TweenEngine;
  friend class Sequence;

  // Refreshes the cached full duration and the duration's inverse.
  void Recompute();

  // Hot fields first (stepped every frame), so one step reads few cache lines.
  float m_Position = 0.0f;
  float m_Duration = 0.0f;
  float m_InvDuration = 0.0f;  // 1 / m_Duration, 0 for an instant tween
  float m_FullDuration = 0.0f;
  float m_Delay = 0.0f;
  float m_Overshoot = kCurveDefault;
  float m_Period = kDefaultPeriod;
  int m_Loops = 1;
  int m_CompletedLoops = 0;
  Ease m_Ease = Ease::Unset;
  LoopType m_LoopType = LoopType::Restart;
  UpdateType m_UpdateType = UpdateType::Scaled;
  bool m_HasTarget = false;
  bool m_Snapping = false;
  bool m_Playing = true;
  bool m_Started = false;
  bool m_Killed = false;
  bool m_Completed = false;
  const Object* m_TargetObject = nullptr;  // valid while m_Target has not expired
  std::weak_ptr<const Object> m_Target;
  std::function<void()> m_OnUpdate;
  std::function<void()> m_OnComplete;
  std::string m_Id;
};

}  // namespace engine::tween
