/*
 * Runs a tree of scene objects frame by frame and carries each component through its callbacks.
 * New components wait in m_Pending until Step merges them into the sorted m_Components and runs
 * the phases over that list. Sync compares a component's flags with the state of its object and
 * fires what is due, while the teardown methods walk a subtree, fire the closing callbacks and
 * mark it dead. Dead entries stay listed until Compact, because a running phase walks the list by
 * index. Callbacks can re-enter these methods, so a flag changes before the callback it guards.
 */
#include "engine/scene/world.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/scene/rect_transform.h"
#include "engine/scene/transform.h"

namespace engine {
namespace {

template <class T>
std::shared_ptr<T> SharedOf(T& object) {
  return std::static_pointer_cast<T>(object.shared_from_this());
}

}  // namespace

World::World(std::shared_ptr<ComponentTypeRegistry> types)
    : m_Types(types ? std::move(types) : std::make_shared<ComponentTypeRegistry>()) {}

World::~World() {
  m_ShuttingDown = true;
  m_InFrame = false;
  // OnDestroy cannot create objects now (CreateObject refuses), so this ends.
  while (!m_Roots.empty()) {
    auto root = m_Roots.front();
    TeardownObject(*root);
    // TeardownObject returns early for an object whose teardown is already under way and leaves it
    // in the list, so the front is removed here to keep the loop advancing.
    if (!m_Roots.empty() && m_Roots.front() == root) m_Roots.erase(m_Roots.begin());
  }
  m_DestroyQueue.clear();
  m_Pending.clear();
  m_Components.clear();
}

SceneObject* World::CreateObject(std::string name, Transform* parent, TransformKind kind) {
  if (m_ShuttingDown) throw EngineException(fmt::format("Cannot create object '{}': the world is shutting down.", name));
  if (parent) {
    SceneObject* parentObject = parent->GetSceneObject();
    if (!parentObject || !parentObject->IsAlive() || parentObject->m_BeingDestroyed) {
      throw EngineException(fmt::format("Cannot create object '{}' under a destroyed parent.", name));
    }
    if (&parentObject->GetWorld() != this) {
      throw EngineException(fmt::format("Cannot create object '{}' under '{}' of another world.", name, parentObject->GetName()));
    }
  }
  auto object = std::make_shared<SceneObject>(*this, std::move(name));
  if (kind == TransformKind::Rect) {
    object->Attach(std::make_shared<RectTransform>());
  } else {
    object->Attach(std::make_shared<Transform>());
  }
  // Attach has to come first, since this line writes through m_Transform. The sibling list then
  // holds the owning pointer and the caller gets a plain one.
  object->m_Transform->m_Parent = parent;
  SiblingsOf(parent).push_back(object);
  return object.get();
}

std::vector<std::shared_ptr<SceneObject>>& World::SiblingsOf(Transform* parent) {
  return parent ? parent->m_Children : m_Roots;
}

void World::Relink(SceneObject& object, Transform* parent) {
  Transform* transform = object.m_Transform;
  auto& from = SiblingsOf(transform->m_Parent);
  auto it = std::find_if(from.begin(), from.end(), [&](const auto& o) { return o.get() == &object; });
  // The list may hold the last owning pointer, so a copy is taken before the erase. Staying under
  // the same parent also works: with children A, B, C, relinking A gives B, C, A.
  std::shared_ptr<SceneObject> keep = it != from.end() ? *it : SharedOf(object);
  if (it != from.end()) from.erase(it);
  transform->m_Parent = parent;
  SiblingsOf(parent).push_back(std::move(keep));
}

SceneObject* World::FindRoot(std::string_view name) const {
  for (const auto& root : m_Roots) {
    if (root->GetName() == name) return root.get();
  }
  return nullptr;
}

SceneObject* World::FindObject(std::string_view path) const {
  // "Root/Child/Leaf" splits at index 4: FindRoot gets "Root" and Find gets "Child/Leaf". Only the
  // first root of that name is searched, so a second root with the same name is not reached by
  // path.
  std::size_t slash = path.find('/');
  SceneObject* root = FindRoot(path.substr(0, slash));
  if (!root || slash == std::string_view::npos) return root;
  Transform* found = root->GetTransform()->Find(path.substr(slash + 1));
  return found ? found->GetSceneObject() : nullptr;
}

// ---- life cycle ----

void World::Invoke(Component& component, Callback callback, const char* phase) {
  // Callers set their flag before coming here, so a callback that throws counts as having run and
  // is not retried: a failed Awake is still followed by OnEnable.
  try {
    (component.*callback)();
  } catch (const std::exception& e) {
    // Lua errors are not std::exception and pass through untouched.
    SceneObject* owner = component.m_Owner;
    LogError("Failed to run {} of '{}' on '{}': {}", phase, component.TypeName(), owner ? owner->GetName() : "",
             e.what());
  }
}

void World::AddToWorld(Component& component) {
  // Order and sequence form the sort key that MergePending uses. The sequence is unique, so equal
  // orders fall back to creation order.
  component.m_Sequence = m_NextSequence++;
  component.m_Order = component.ExecutionOrder();
  if (dynamic_cast<Transform*>(&component)) return;  // transforms have no frame callbacks
  m_Pending.push_back(SharedOf(component));
}

void World::Sync(Component& component) {
  // Nothing is recorded while suspended; a later SyncTree works out from the flags what is due.
  if (m_Suspended > 0) return;
  auto isActive = [&component] {
    return component.IsAlive() && !component.m_BeingDestroyed && component.m_Owner &&
           component.m_Owner->ActiveInHierarchy();
  };
  // Awake needs an active object but does not look at m_Enabled, so a disabled component still
  // awakes and gets OnEnable only once it is enabled.
  if (isActive() && !component.m_Awoken) {
    component.m_Awoken = true;
    Invoke(component, &Component::Awake, "Awake");
  }
  // Awake (or a nested call) may have changed the state; decide afresh.
  bool run = isActive() && component.m_Enabled;
  // m_Running tells which callback of the pair came last, so repeated or nested calls to Sync do
  // not fire OnEnable twice in a row.
  if (run && !component.m_Running) {
    component.m_Running = true;
    Invoke(component, &Component::OnEnable, "OnEnable");
  } else if (!run && component.m_Running) {
    component.m_Running = false;
    Invoke(component, &Component::OnDisable, "OnDisable");
  }
}

void World::SyncTree(SceneObject& object) {
  if (m_Suspended > 0 || !object.IsAlive()) return;
  auto keep = SharedOf(object);
  auto components = object.m_Components;  // callbacks may add or remove components
  for (const auto& c : components) Sync(*c);
  if (!object.m_Transform) return;
  // Copied because callbacks may move or destroy children; the nested call skips a child that died
  // meanwhile.
  auto children = object.m_Transform->m_Children;
  for (const auto& child : children) SyncTree(*child);
}

void World::LifecycleSuspension::Resume(SceneObject* root) {
  // m_Active keeps the destructor from lowering the count a second time. Under an outer suspension
  // the count is still above zero, so SyncTree returns at once and the callbacks wait for a later
  // sync.
  if (m_Active) {
    m_Active = false;
    --m_World.m_Suspended;
  }
  if (root) m_World.SyncTree(*root);
}

void World::EnsureStarted(Component& component) {
  if (component.m_Started) return;
  component.m_Started = true;
  Invoke(component, &Component::Start, "Start");
}

void World::RunPhase(Callback callback, const char* phase) {
  // The list does not grow during a phase (new components wait in
  // m_Pending) and entries are only removed between frames, so indexes
  // stay valid; the shared_ptr in the list keeps each component alive.
  for (std::size_t i = 0; i < m_Components.size(); ++i) {
    Component& c = *m_Components[i];
    // The flag is read when the index is reached. If the component at index 2 enables the one at
    // index 5, that one still runs in this phase; one at index 1 has to wait for the next phase.
    if (!c.m_Running) continue;
    EnsureStarted(c);
    if (!c.m_Running) continue;  // Start may disable or destroy it
    Invoke(c, callback, phase);
  }
}

void World::MergePending() {
  if (m_Pending.empty()) return;
  std::vector<std::shared_ptr<Component>> pending;
  pending.swap(m_Pending);
  std::erase_if(pending, [](const auto& c) { return !c->IsAlive(); });
  auto before = [](const std::shared_ptr<Component>& a, const std::shared_ptr<Component>& b) {
    return a->m_Order != b->m_Order ? a->m_Order < b->m_Order : a->m_Sequence < b->m_Sequence;
  };
  std::sort(pending.begin(), pending.end(), before);
  std::vector<std::shared_ptr<Component>> merged;
  merged.reserve(m_Components.size() + pending.size());
  // std::merge needs both inputs sorted by the same rule. As (order, sequence), the list (0,1),
  // (10,2) and the pending (-5,6), (0,5) give (-5,6), (0,1), (0,5), (10,2).
  std::merge(m_Components.begin(), m_Components.end(), pending.begin(), pending.end(), std::back_inserter(merged), before);
  m_Components.swap(merged);
}

void World::Compact() {
  // Call this only between frames: erasing entries would shift the indexes RunPhase is using.
  if (!m_HasDead) return;
  m_HasDead = false;
  auto dead = [](const auto& c) { return !c->IsAlive(); };
  std::erase_if(m_Components, dead);
  std::erase_if(m_Pending, dead);
}

void World::Step(double unscaledDelta, std::optional<double> realtime) {
  if (m_InFrame) throw EngineException("Cannot run a frame from inside a frame.");
  double now = realtime ? *realtime : m_Time.RealtimeSinceStartup() + unscaledDelta;
  m_Time.BeginFrame(unscaledDelta, now);
  // Set after BeginFrame, so that if BeginFrame throws, the world is not left marked as inside a
  // frame.
  m_InFrame = true;
  struct FrameGuard {
    World& world;
    ~FrameGuard() {
      // Exceptions that Invoke does not catch leave Step early; the guard then closes the fixed
      // step and the frame so that the next Step can run.
      world.m_Time.EndFixedStep();
      world.m_InFrame = false;
    }
  } guard{*this};

  MergePending();
  // A separate pass, so every component running at this point has had Start before the first
  // FixedUpdate of any of them.
  for (std::size_t i = 0; i < m_Components.size(); ++i) {
    Component& c = *m_Components[i];
    if (c.m_Running) EnsureStarted(c);
  }
  while (m_Time.BeginFixedStep()) {
    RunPhase(&Component::FixedUpdate, "FixedUpdate");
    m_Time.EndFixedStep();
  }
  RunPhase(&Component::Update, "Update");
  RunPhase(&Component::LateUpdate, "LateUpdate");
  ProcessDestroyQueue();
  // Cleared by hand ahead of the guard, because the frame's index loops are over and the lists may
  // now shrink.
  m_InFrame = false;
  Compact();
}

void World::RunFrames(int n, double dt) {
  // The quit flag is read before each frame, so the frame that requests the quit still completes.
  for (int i = 0; i < n && !m_QuitRequested; ++i) Step(dt);
}

// ---- destruction ----

void World::Destroy(SceneObject* object) {
  // m_DestroyQueued makes repeated calls harmless: the target enters the queue once, and the
  // queue's shared pointer keeps it alive until then.
  if (!object || !object->IsAlive() || object->m_DestroyQueued || object->m_BeingDestroyed) return;
  object->m_DestroyQueued = true;
  m_DestroyQueue.push_back(SharedOf(*object));
}

void World::Destroy(Component* component) {
  if (!component || !component->IsAlive() || component->m_DestroyQueued || component->m_BeingDestroyed) return;
  if (dynamic_cast<Transform*>(component)) {
    throw EngineException(fmt::format("Cannot destroy the transform of '{}'; destroy the object instead.",
                                      component->m_Owner ? component->m_Owner->GetName() : ""));
  }
  component->m_DestroyQueued = true;
  m_DestroyQueue.push_back(SharedOf(*component));
}

void World::DestroyImmediate(SceneObject* object) {
  if (!object || !object->IsAlive()) return;
  TeardownObject(*object);
  // During a frame the dead components stay listed, already stopped, until Step compacts at its
  // end.
  if (!m_InFrame) Compact();
}

void World::DestroyImmediate(Component* component) {
  if (!component || !component->IsAlive()) return;
  if (dynamic_cast<Transform*>(component)) {
    throw EngineException(fmt::format("Cannot destroy the transform of '{}'; destroy the object instead.",
                                      component->m_Owner ? component->m_Owner->GetName() : ""));
  }
  TeardownComponent(*component);
  if (!m_InFrame) Compact();
}

void World::ProcessDestroyQueue() {
  // Teardown may queue more; the index loop picks those up too.
  for (std::size_t i = 0; i < m_DestroyQueue.size(); ++i) {
    // Copied out of the vector, since a callback that calls Destroy may reallocate it.
    std::shared_ptr<Object> target = m_DestroyQueue[i];
    // A queued child may have died with its parent earlier in this loop.
    if (!target->IsAlive()) continue;
    if (auto* object = dynamic_cast<SceneObject*>(target.get())) {
      TeardownObject(*object);
    } else {
      TeardownComponent(static_cast<Component&>(*target));
    }
  }
  m_DestroyQueue.clear();
}

void World::TeardownObject(SceneObject& object) {
  if (!object.IsAlive() || object.m_BeingDestroyed) return;
  auto keep = SharedOf(object);
  Transform* parent = object.m_Transform->m_Parent;
  // pins the parent's transform in case a callback destroys the parent too
  std::shared_ptr<SceneObject> keepParent = parent && parent->m_Owner ? SharedOf(*parent->m_Owner) : nullptr;
  // From here on, a nested teardown of the same object returns at its first check.
  object.m_BeingDestroyed = true;
  StopTree(object);
  DestroyTree(object);
  auto& siblings = SiblingsOf(parent);
  std::erase_if(siblings, [&](const auto& o) { return o.get() == &object; });
  object.m_Transform->m_Parent = nullptr;
}

void World::StopTree(SceneObject& object) {
  auto components = object.m_Components;
  for (const auto& c : components) {
    if (c->m_Running) {
      // Cleared first, so a later visit by StopTree or DestroyTree finds the component stopped and
      // does not repeat OnDisable.
      c->m_Running = false;
      Invoke(*c, &Component::OnDisable, "OnDisable");
    }
  }
  auto children = object.m_Transform->m_Children;
  for (const auto& child : children) {
    child->m_BeingDestroyed = true;
    StopTree(*child);
  }
}

void World::DestroyTree(SceneObject& object) {
  if (!object.IsAlive()) return;
  object.m_BeingDestroyed = true;
  auto& children = object.m_Transform->m_Children;
  // a child added by a callback meanwhile is torn down by the same loop
  while (!children.empty()) {
    auto child = children.front();
    if (child->IsAlive()) {
      child->m_BeingDestroyed = true;
      // Does nothing for components the first StopTree pass already stopped; it matters for
      // children that arrived since.
      StopTree(*child);
      DestroyTree(*child);
      child->m_Transform->m_Parent = nullptr;
    }
    // Removed by identity rather than position, because callbacks may have changed the list while
    // the child was torn down.
    std::erase_if(children, [&](const auto& o) { return o == child; });
  }
  auto components = object.m_Components;
  for (const auto& c : components) {
    // A callback may have destroyed this component already, or its own TeardownComponent may be
    // further up the call stack.
    if (!c->IsAlive() || c->m_BeingDestroyed) continue;
    c->m_BeingDestroyed = true;
    if (c->m_Running) {
      c->m_Running = false;
      Invoke(*c, &Component::OnDisable, "OnDisable");
    }
    if (c->m_Awoken) Invoke(*c, &Component::OnDestroy, "OnDestroy");
  }
  if (!object.IsAlive()) return;  // a callback tore it down already
  // Marking waits until every OnDestroy has run, so during those callbacks the components still
  // have their owner. The live list is used here, which includes components added meanwhile.
  for (const auto& c : object.m_Components) {
    c->MarkDead();
    c->m_Owner = nullptr;
  }
  object.MarkDead();
  m_HasDead = true;
}

void World::TeardownComponent(Component& component) {
  if (!component.IsAlive() || component.m_BeingDestroyed) return;
  auto keep = SharedOf(component);
  component.m_BeingDestroyed = true;
  if (component.m_Running) {
    component.m_Running = false;
    Invoke(component, &Component::OnDisable, "OnDisable");
  }
  if (component.m_Awoken) Invoke(component, &Component::OnDestroy, "OnDestroy");
  component.MarkDead();
  // Read again after the callbacks: if one of them destroyed the whole object, DestroyTree has
  // already set m_Owner to null.
  if (SceneObject* owner = component.m_Owner) {
    std::erase_if(owner->m_Components, [&](const auto& c) { return c.get() == &component; });
  }
  component.m_Owner = nullptr;
  m_HasDead = true;
}

}  // namespace engine
