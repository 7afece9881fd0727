// Base of every object kept in an object pool.
#pragma once

#include <string>

namespace framework {

class ObjectPoolBase;

// A pooled object: derive from it, hold the real thing (a scene object
// instance, a buffer...) and override the hooks you need. The pool owns it
// from Register until it is released.
class ObjectBase {
 public:
  explicit ObjectBase(std::string name = std::string()) : m_Name(std::move(name)) {}
  virtual ~ObjectBase() = default;
  ObjectBase(const ObjectBase&) = delete;
  ObjectBase& operator=(const ObjectBase&) = delete;

  // Spawn looks objects up by this name; fixed for the object's life.
  const std::string& Name() const { return m_Name; }
  // The identity the pool knows the object by (UnspawnTarget and friends);
  // the object itself unless a derived class wraps another one.
  virtual const void* Target() const { return this; }

  // A locked object is never released automatically.
  bool Locked() const { return m_Locked; }
  void SetLocked(bool locked) { m_Locked = locked; }
  // Lower priorities are released first when the pool is over capacity.
  int Priority() const { return m_Priority; }
  void SetPriority(int priority) { m_Priority = priority; }
  // Derived classes return false while the object must not be released.
  virtual bool CustomCanReleaseFlag() const { return true; }

  // Seconds on the pool's clock when it was last spawned or unspawned.
  double LastUseTime() const { return m_LastUseTime; }
  // Current spawns; more than 1 only in multi-spawn pools.
  int SpawnCount() const { return m_SpawnCount; }
  bool IsInUse() const { return m_SpawnCount > 0; }

 protected:
  // After every spawn (and at Register with spawned = true).
  virtual void OnSpawn() {}
  // After every unspawn.
  virtual void OnUnspawn() {}
  // Once, after the pool has let go of the object and right before it is
  // deleted; `isShutdown` is true when the whole pool is going away.
  virtual void OnRelease(bool isShutdown) { (void)isShutdown; }

 private:
  friend class ObjectPoolBase;
  std::string m_Name;
  bool m_Locked = false;
  int m_Priority = 0;
  double m_LastUseTime = 0.0;
  int m_SpawnCount = 0;
};

}  // namespace framework
