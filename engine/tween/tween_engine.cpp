/*
 * Owns the running tweens and moves them through Tween::Goto once per step, running their
 * callbacks as it goes. Killing sets a flag; the sweep at the end of Step frees flagged tweens, so
 * a callback can kill any tween, even its own, while the list is being walked. Tweens added during
 * a step wait in a second list and join after the sweep. Id and target operations cover both
 * lists.
 */
#include "engine/tween/tween_engine.h"

#include <algorithm>
#include <exception>

#include "engine/core/log.h"
#include "engine/scene/world.h"

namespace engine::tween {
namespace {

void RunCallback(const std::function<void()>& callback, const Tween& tween, const char* what) {
  if (!callback) return;
  try {
    callback();
  } catch (const std::exception& e) {
    LogError("Failed to run the {} callback of tween '{}': {}", what, tween.Id(), e.what());
  }
}

}  // namespace

TweenEngine::~TweenEngine() = default;

// The stepping loop rereads the list's size, so a tween pushed straight into m_Tweens mid-step
// would already move in that step.
void TweenEngine::AddTween(std::unique_ptr<Tween> tween) {
  if (!tween) return;
  (m_Stepping ? m_Pending : m_Tweens).push_back(std::move(tween));
}

void TweenEngine::Reserve(int count) {
  // A negative count cast to size_t would become a huge request, hence the clamp first.
  m_Tweens.reserve(static_cast<std::size_t>(std::max(0, count)));
  m_Pending.reserve(static_cast<std::size_t>(std::max(0, count)));
}

void TweenEngine::Step(float scaledDelta, float unscaledDelta) {
  m_Stepping = true;
  // Index loop: callbacks may kill tweens (flags only) or add new ones
  // (into m_Pending), never reshape m_Tweens.
  std::size_t dead = 0;
  for (std::size_t i = 0; i < m_Tweens.size(); ++i) {
    Tween& tween = *m_Tweens[i];
    if (tween.m_Killed) {
      ++dead;
      continue;
    }
    // Tested before the playing flag, so paused tweens with a lost target are dropped too.
    if (tween.TargetLost()) {
      tween.m_Killed = true;
      ++dead;
      continue;
    }
    if (!tween.m_Playing) continue;
    const float delta = tween.m_UpdateType == UpdateType::Scaled ? scaledDelta : unscaledDelta;
    // With no time passing, a started tween is left alone and its update callback stays quiet. One
    // not yet started still goes on, so without a delay its first value is applied even at delta
    // 0.
    if (delta <= 0.0f && tween.m_Started) continue;
    tween.Goto(tween.m_Position + std::max(0.0f, delta));
    if (tween.m_OnUpdate && tween.m_Started) RunCallback(tween.m_OnUpdate, tween, "update");
    if (tween.m_Killed) {  // killed by its own update callback
      ++dead;
      continue;
    }
    // Goto clamps to the full duration, so the end is met exactly. An instant tween without delay
    // completes on its first step.
    if (tween.m_Loops > 0 && tween.m_Position >= tween.m_FullDuration) {
      tween.m_Completed = true;
      // Flagged before the callback runs, so a kill by id or target from inside it passes over
      // this tween.
      tween.m_Killed = true;
      ++dead;
      RunCallback(tween.m_OnComplete, tween, "completion");
    }
  }
  m_Stepping = false;
  // Callbacks may have killed tweens already passed: look again only then.
  if (dead > 0 || m_KilledOutsideStep) {
    // Keeps the order of the survivors, and with it the stepping order.
    std::erase_if(m_Tweens, [](const std::unique_ptr<Tween>& t) { return t->m_Killed; });
  }
  m_KilledOutsideStep = false;
  if (!m_Pending.empty()) {
    for (auto& tween : m_Pending) {
      if (!tween->m_Killed) m_Tweens.push_back(std::move(tween));
    }
    m_Pending.clear();
  }
}

template <class F>
int TweenEngine::ForEachLive(F f) {
  // Sizes are reread and elements reached by index because f may run a completion callback that
  // adds tweens, which can reallocate the list.
  int count = 0;
  for (auto* list : {&m_Tweens, &m_Pending}) {
    for (std::size_t i = 0; i < list->size(); ++i) {
      Tween& tween = *(*list)[i];
      if (tween.m_Killed) continue;
      if (f(tween)) ++count;
    }
  }
  return count;
}

int TweenEngine::PlayById(std::string_view id) {
  // Tweens without an id hold an empty string, so an empty id would match all of them.
  if (id.empty()) return 0;
  return ForEachLive([id](Tween& t) {
    if (t.m_Id != id) return false;
    t.Play();
    return true;
  });
}

int TweenEngine::PauseById(std::string_view id) {
  if (id.empty()) return 0;
  return ForEachLive([id](Tween& t) {
    if (t.m_Id != id) return false;
    t.Pause();
    return true;
  });
}

int TweenEngine::KillById(std::string_view id, bool complete) {
  if (id.empty()) return 0;
  return ForEachLive([this, id, complete](Tween& t) {
    if (t.m_Id != id) return false;
    t.Kill(complete);
    m_KilledOutsideStep = true;
    return true;
  });
}

int TweenEngine::KillByTarget(const Object* target) {
  if (!target) return 0;
  return ForEachLive([this, target](Tween& t) {
    // Expiry is tested before the address, since a new object may occupy the memory of a destroyed
    // one.
    if (!t.m_HasTarget || t.m_Target.expired() || t.m_TargetObject != target) return false;
    t.Kill();
    m_KilledOutsideStep = true;
    return true;
  });
}

void TweenEngine::KillAll() {
  ForEachLive([this](Tween& t) {
    t.Kill();
    m_KilledOutsideStep = true;
    return true;
  });
  // During a step the loop still holds a reference to the current tween, so freeing is left to the
  // sweep.
  if (!m_Stepping) {
    m_Tweens.clear();
    m_Pending.clear();
  }
}

int TweenEngine::ActiveCount() const {
  int count = 0;
  for (const auto* list : {&m_Tweens, &m_Pending}) {
    for (const auto& t : *list) count += t->m_Killed ? 0 : 1;
  }
  return count;
}

// Unlike the operations above, an empty id is not refused here: it counts live tweens that have no
// id.
int TweenEngine::CountById(std::string_view id) const {
  int count = 0;
  for (const auto* list : {&m_Tweens, &m_Pending}) {
    for (const auto& t : *list) count += (!t->m_Killed && t->m_Id == id) ? 1 : 0;
  }
  return count;
}

void TweenRunner::Update() {
  const Time& time = GetWorld().GetTime();
  m_Engine.Step(static_cast<float>(time.DeltaTime()), static_cast<float>(time.UnscaledDeltaTime()));
}

TweenEngine& Tweens(World& world) {
  if (SceneObject* root = world.FindRoot("TweenRunner")) {
    // The engine lives inside the runner, so the returned reference lasts only as long as that
    // component.
    if (auto* runner = root->GetComponent<TweenRunner>(); runner && runner->IsAlive()) return runner->Engine();
  }
  SceneObject* root = world.CreateObject("TweenRunner");
  return root->AddComponent<TweenRunner>()->Engine();
}

}  // namespace engine::tween
