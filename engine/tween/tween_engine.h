// The tweens of one world: started by Add, stepped each frame on scaled or
// unscaled time, found by id, and dropped once they complete, are killed or
// lose their target.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/component_types.h"
#include "engine/tween/tween.h"

namespace engine {
class World;
}

namespace engine::tween {

class TweenEngine {
 public:
  TweenEngine() = default;
  ~TweenEngine();
  TweenEngine(const TweenEngine&) = delete;
  TweenEngine& operator=(const TweenEngine&) = delete;

  // Takes `tween` and starts it playing (it moves from the next step on).
  // The reference stays valid until the step after the tween ended.
  template <class T>
  T& Add(std::unique_ptr<T> tween) {
    T& added = *tween;
    AddTween(std::move(tween));
    return added;
  }

  // Advances every playing tween by its clock's delta, in the order they
  // were added; runs update and completion callbacks (an exception from
  // one is logged and the step goes on); drops tweens that ended. Tweens
  // added by a callback start moving at the next step.
  void Step(float scaledDelta, float unscaledDelta);

  // Id operations over every live tween; each returns how many it touched.
  // An empty id touches nothing.
  int PlayById(std::string_view id);
  int PauseById(std::string_view id);
  // Kills without completing (no completion callback), unless `complete`.
  int KillById(std::string_view id, bool complete = false);
  // Kills every tween bound to `target`.
  int KillByTarget(const Object* target);
  void KillAll();

  // Live tweens (not yet killed or completed), pending ones included.
  int ActiveCount() const;
  // Live tweens carrying `id`.
  int CountById(std::string_view id) const;
  // Room for this many tweens without growing (a warm-up for steady frames).
  void Reserve(int count);

 private:
  void AddTween(std::unique_ptr<Tween> tween);
  template <class F>
  int ForEachLive(F f);

  std::vector<std::unique_ptr<Tween>> m_Tweens;
  std::vector<std::unique_ptr<Tween>> m_Pending;  // added during a step
  bool m_Stepping = false;
  bool m_KilledOutsideStep = false;  // ids or targets killed: compact at the next step
};

// Steps its world's TweenEngine every frame (after the scripts' updates, so
// a value set in Update is tweened in the same frame).
class TweenRunner final : public Component {
 public:
  const char* TypeName() const override { return "TweenRunner"; }
  static ComponentTypeInfo TypeInfo() { return DescribeComponent<TweenRunner>("TweenRunner", {}); }
  int ExecutionOrder() const override { return 1000; }

  TweenEngine& Engine() { return m_Engine; }

 protected:
  void Update() override;
  void OnDestroy() override { m_Engine.KillAll(); }

 private:
  TweenEngine m_Engine;
};

// The tween engine of `world`: the TweenRunner on the root object
// "TweenRunner", made on first use.
TweenEngine& Tweens(World& world);

}  // namespace engine::tween
