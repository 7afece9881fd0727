// The logic of a shown entity: a component on the root of the entity's
// instance that the entity manager drives through the entity life cycle.
#pragma once

#include <any>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/component_types.h"

namespace engine {
class Transform;
}

namespace framework {

class EntityGroup;
class EntityInstance;
class EntityManager;

// Life cycle, all driven by the entity manager on the main thread:
//   OnInit        once per logic component, at its first show;
//   OnShow        at every show, after the object is active again;
//   OnUpdate      every manager update while shown;
//   OnHide        at every hide (children hidden and the entity detached first);
//   OnRecycle     right after OnHide, when the instance goes back to its pool;
//   OnAttached / OnDetached       on the parent, for each child attached / detached;
//   OnAttachTo / OnDetachFrom     on the child.
// Every hook is optional. A std::exception thrown by a hook is logged with the
// entity id and the life cycle goes on as if the hook had returned.
class Entity : public engine::Component {
 public:
  const char* TypeName() const override { return "Entity"; }
  static engine::ComponentTypeInfo TypeInfo();

  // The id of the current (or last) show; chosen by the caller of ShowEntity.
  int Id() const { return m_Id; }
  // The template asset the instance was built from.
  const std::string& EntityAssetName() const { return m_EntityAssetName; }
  // The group the instance belongs to; null before the first show and once
  // the manager has let the instance go.
  framework::EntityGroup* EntityGroup() const { return m_Group; }
  // True between OnShow and OnHide.
  bool Available() const { return m_Available; }
  // Whether the instance's object is active; only a shown entity can be made
  // visible. Hiding the object does not stop OnUpdate.
  bool Visible() const { return m_Available && m_Visible; }
  void SetVisible(bool visible);
  // The transform of the instance root.
  engine::Transform* CachedTransform() const { return GetTransform(); }

 protected:
  virtual void OnInit(const std::any& userData) { (void)userData; }
  virtual void OnRecycle() {}
  virtual void OnShow(const std::any& userData) { (void)userData; }
  virtual void OnHide(bool isShutdown, const std::any& userData) {
    (void)isShutdown;
    (void)userData;
  }
  virtual void OnAttached(Entity& childEntity, engine::Transform* parentTransform, const std::any& userData) {
    (void)childEntity;
    (void)parentTransform;
    (void)userData;
  }
  virtual void OnDetached(Entity& childEntity, const std::any& userData) {
    (void)childEntity;
    (void)userData;
  }
  virtual void OnAttachTo(Entity& parentEntity, engine::Transform* parentTransform, const std::any& userData) {
    (void)parentEntity;
    (void)parentTransform;
    (void)userData;
  }
  virtual void OnDetachFrom(Entity& parentEntity, const std::any& userData) {
    (void)parentEntity;
    (void)userData;
  }
  virtual void OnUpdate(float elapseSeconds, float realElapseSeconds) {
    (void)elapseSeconds;
    (void)realElapseSeconds;
  }

  // Tells the manager that the instance is gone, so it keeps no pointer to it.
  void OnDestroy() override;

 private:
  friend class EntityManager;
  friend class EntityInstance;
  friend class EntityGroup;

  // Cuts every link to the manager; after this the component is on its own.
  void Unbind();

  EntityManager* m_Manager = nullptr;    // set while an instance of that manager
  EntityInstance* m_Instance = nullptr;  // pool record of the instance; same lifetime as m_Manager
  framework::EntityGroup* m_Group = nullptr;
  std::string m_EntityAssetName;
  int m_Id = 0;
  bool m_Initialized = false;  // OnInit ran
  bool m_Available = false;
  bool m_Visible = false;
};

}  // namespace framework
