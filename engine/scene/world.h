// The world (the scene): owns the root objects, runs the frame and the
// component life cycle, and tears destroyed objects down.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/component_types.h"
#include "engine/scene/scene_object.h"
#include "engine/time/frame_loop.h"
#include "engine/time/time.h"

namespace engine {

// Frame order (Step): Time advances; components created since the last
// frame join the update list; Start runs for components about to run for
// the first time; fixed steps (FixedUpdate, as many as the accumulated
// scaled time allows); Update; LateUpdate; then the end-of-frame teardown
// of everything Destroy marked. Within a phase components run by
// (ExecutionOrder, creation order).
//
// Teardown of an object: its whole subtree stops running (OnDisable, parent
// first), then OnDestroy runs children first (within an object, in component
// order), every object and component is marked destroyed and the subtree
// leaves the tree.
class World : public FrameTarget {
 public:
  explicit World(std::shared_ptr<ComponentTypeRegistry> types = std::make_shared<ComponentTypeRegistry>());
  // Tears every object down (OnDisable/OnDestroy run).
  ~World() override;
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Creates an active object under `parent` (null: a root object) with a
  // plain or a rect transform. Throws EngineException when parent is dead or
  // from another world.
  SceneObject* CreateObject(std::string name, Transform* parent = nullptr, TransformKind kind = TransformKind::Plain);

  // Marks an object (with its subtree) or a component for teardown at the
  // end of the frame (at once outside a frame: at the end of the next Step).
  // Null and already destroyed targets are ignored. The transform cannot be
  // destroyed alone (EngineException).
  void Destroy(SceneObject* object);
  void Destroy(Component* component);
  // Tears down now (tests and shutdown). Safe during a frame: a component
  // torn down mid-phase is skipped for the rest of the frame.
  void DestroyImmediate(SceneObject* object);
  void DestroyImmediate(Component* component);

  // Runs one frame of `unscaledDelta` seconds; realtime defaults to the last
  // reading plus the delta. Throws EngineException when called from inside a
  // frame or with a negative delta.
  void Step(double unscaledDelta, std::optional<double> realtime = std::nullopt);
  // Runs n frames of dt seconds each (or fewer if a quit is requested).
  void RunFrames(int n, double dt);
  void RunFrame(double unscaledDelta, double realtime) override { Step(unscaledDelta, realtime); }

  // Asks the frame loop to stop after the current frame.
  void RequestQuit() { m_QuitRequested = true; }
  bool QuitRequested() const override { return m_QuitRequested; }

  Time& GetTime() { return m_Time; }
  const Time& GetTime() const { return m_Time; }
  ComponentTypeRegistry& Types() { return *m_Types; }
  const ComponentTypeRegistry& Types() const { return *m_Types; }
  const std::shared_ptr<ComponentTypeRegistry>& TypesPtr() const { return m_Types; }

  // Root objects in order.
  const std::vector<std::shared_ptr<SceneObject>>& Roots() const { return m_Roots; }
  // First root object with that name (active or not), or null.
  SceneObject* FindRoot(std::string_view name) const;
  // Object by slash path from the roots ("Root/Child"), or null.
  SceneObject* FindObject(std::string_view path) const;

  // While suspended, added components get no callbacks; Resume brings the
  // subtree of `root` up to date. Used by instantiation so fields and
  // references are set before any Awake.
  class LifecycleSuspension {
   public:
    explicit LifecycleSuspension(World& world) : m_World(world) { ++m_World.m_Suspended; }
    ~LifecycleSuspension() {
      if (m_Active) --m_World.m_Suspended;
    }
    LifecycleSuspension(const LifecycleSuspension&) = delete;
    LifecycleSuspension& operator=(const LifecycleSuspension&) = delete;
    // Ends the suspension and runs the due callbacks of root's subtree.
    void Resume(SceneObject* root);

   private:
    World& m_World;
    bool m_Active = true;
  };

 private:
  friend class SceneObject;
  friend class Transform;
  friend class Component;

  // Callbacks run through one place so an exception is logged with context.
  using Callback = void (Component::*)();
  void Invoke(Component& component, Callback callback, const char* phase);

  void AddToWorld(Component& component);
  // Brings the component's Awake/OnEnable/OnDisable state in line with its
  // object and flag.
  void Sync(Component& component);
  void SyncTree(SceneObject& object);
  void EnsureStarted(Component& component);
  void RunPhase(Callback callback, const char* phase);
  void MergePending();
  void Compact();
  void ProcessDestroyQueue();

  void TeardownObject(SceneObject& object);
  void StopTree(SceneObject& object);
  void DestroyTree(SceneObject& object);
  void TeardownComponent(Component& component);

  std::vector<std::shared_ptr<SceneObject>>& SiblingsOf(Transform* parent);
  // Moves an object (already validated) to the end of parent's children.
  void Relink(SceneObject& object, Transform* parent);

  std::shared_ptr<ComponentTypeRegistry> m_Types;
  Time m_Time;
  std::vector<std::shared_ptr<SceneObject>> m_Roots;
  std::vector<std::shared_ptr<Component>> m_Components;  // sorted by (order, sequence)
  std::vector<std::shared_ptr<Component>> m_Pending;     // created since the last merge
  std::vector<std::shared_ptr<Object>> m_DestroyQueue;   // objects and components
  std::uint64_t m_NextSequence = 1;
  int m_Suspended = 0;
  bool m_InFrame = false;
  bool m_QuitRequested = false;
  bool m_ShuttingDown = false;
  bool m_HasDead = false;  // a component died since the last compaction
};

}  // namespace engine
