/*
 * Keeps objects for reuse in three views that must agree: a map from target to object that owns
 * it, a list in registration order, and lists by name. Spawning and unspawning change a use count
 * and a time stamp on the pool's own clock, which Update advances; idle objects stay until a
 * release pass drops them. Passes come from Update, from a changed capacity or expire time, and
 * from registering or unspawning over capacity. Their candidates go through a filter to
 * ReleaseChosen, which takes them out of the three views before running their hooks.
 */
#include "framework/objectpool/object_pool.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <unordered_set>

#include "engine/core/log.h"
#include "framework/core/exception.h"
#include "framework/core/type_name.h"

namespace framework {

ObjectPoolBase::ObjectPoolBase(std::string name, std::type_index objectType, bool allowMultiSpawn, int capacity,
                               float expireTime, int priority)
    : m_Name(std::move(name)),
      m_ObjectType(objectType),
      m_AllowMultiSpawn(allowMultiSpawn),
      m_Capacity(0),
      m_ExpireTime(0),
      m_AutoReleaseInterval(0),
      m_Priority(priority) {
  if (capacity < 0) {
    throw FrameworkException(fmt::format("Invalid capacity {} for object pool '{}'; expected 0 or more.", capacity,
                                         FullName()));
  }
  // Written this way round so that NaN is refused as well.
  if (!(expireTime >= 0.0F)) {
    throw FrameworkException(fmt::format("Invalid expire time {} for object pool '{}'; expected 0 or more seconds.",
                                         expireTime, FullName()));
  }
  m_Capacity = capacity;
  m_ExpireTime = expireTime;
  // Copied once: a later SetExpireTime leaves the interval as it is.
  m_AutoReleaseInterval = expireTime;
}

ObjectPoolBase::~ObjectPoolBase() {
  try {
    Shutdown();
  } catch (const std::exception& e) {
    engine::LogError("Object pool '{}' failed to release its objects: {}", FullName(), e.what());
  }
}

std::string ObjectPoolBase::FullName() const {
  const std::string type = TypeName(m_ObjectType);
  return m_Name.empty() ? type : type + "." + m_Name;
}

void ObjectPoolBase::SetAutoReleaseInterval(float seconds) {
  if (!(seconds >= 0.0F)) {
    throw FrameworkException(fmt::format(
        "Invalid auto-release interval {} for object pool '{}'; expected 0 or more seconds.", seconds, FullName()));
  }
  // The time already counted stays, so a shorter interval can trigger a release on the next
  // Update. With an infinite interval Update releases nothing.
  m_AutoReleaseInterval = seconds;
}

void ObjectPoolBase::SetCapacity(int capacity) {
  if (capacity < 0) {
    throw FrameworkException(fmt::format("Invalid capacity {} for object pool '{}'; expected 0 or more.", capacity,
                                         FullName()));
  }
  if (capacity == m_Capacity) return;
  m_Capacity = capacity;
  // Cutting the capacity from 10 to 4 with 7 objects asks for 3 to go; the pool stays over
  // capacity if fewer can be released.
  Release();
}

void ObjectPoolBase::SetExpireTime(float seconds) {
  if (!(seconds >= 0.0F)) {
    throw FrameworkException(fmt::format("Invalid expire time {} for object pool '{}'; expected 0 or more seconds.",
                                         seconds, FullName()));
  }
  if (seconds == m_ExpireTime) return;
  m_ExpireTime = seconds;
  Release();
}

void ObjectPoolBase::RunHook(ObjectBase& object, void (ObjectBase::*hook)()) { (object.*hook)(); }

ObjectBase* ObjectPoolBase::Find(const void* target) const {
  auto it = m_Objects.find(target);
  return it == m_Objects.end() ? nullptr : it->second.get();
}

// The operation is a verb phrase that completes the message after "Failed to".
ObjectBase& ObjectPoolBase::Require(const void* target, const char* operation) const {
  if (target == nullptr) throw FrameworkException(fmt::format("Failed to {} in object pool '{}': the object is null.", operation, FullName()));
  ObjectBase* object = Find(target);
  if (object == nullptr) {
    throw FrameworkException(
        fmt::format("Failed to {} in object pool '{}': the object is not in this pool.", operation, FullName()));
  }
  return *object;
}

ObjectBase* ObjectPoolBase::RegisterObject(std::unique_ptr<ObjectBase> object, bool spawned) {
  if (!object) throw FrameworkException(fmt::format("Failed to register in object pool '{}': the object is null.", FullName()));
  // The target becomes the key, and ReleaseChosen looks the object up through Target() again, so
  // it must not change while the object is registered.
  const void* target = object->Target();
  if (target == nullptr || m_Objects.count(target) != 0) {
    throw FrameworkException(fmt::format("Failed to register object '{}' in object pool '{}': {}.", object->Name(),
                                         FullName(), target == nullptr ? "its target is null" : "it is already there"));
  }
  ObjectBase* raw = object.get();
  raw->m_LastUseTime = m_Now;
  raw->m_SpawnCount = spawned ? 1 : 0;
  m_Objects.emplace(target, std::move(object));
  m_Order.push_back(raw);
  m_ByName[raw->Name()].push_back(raw);
  if (spawned) {
    try {
      RunHook(*raw, &ObjectBase::OnSpawn);
    } catch (...) {
      // The caller never got the object: take it back out, then let the error go on.
      auto& named = m_ByName[raw->Name()];
      named.erase(std::find(named.begin(), named.end(), raw));
      if (named.empty()) m_ByName.erase(raw->Name());
      m_Order.erase(std::find(m_Order.begin(), m_Order.end(), raw));
      // Goes last, as it destroys the object whose name the lines above still read.
      m_Objects.erase(target);
      throw;
    }
  }
  if (Count() > m_Capacity) Release();
  return raw;
}

ObjectBase* ObjectPoolBase::FindSpawnable(std::string_view name) const {
  auto it = m_ByName.find(name);
  if (it == m_ByName.end()) return nullptr;
  // Objects are tried in registration order. A single-spawn pool skips those in use; a multi-spawn
  // pool returns the first one even while it is in use.
  for (ObjectBase* object : it->second) {
    if (m_AllowMultiSpawn || !object->IsInUse()) return object;
  }
  return nullptr;
}

bool ObjectPoolBase::CanSpawnObject(std::string_view name) const { return FindSpawnable(name) != nullptr; }

ObjectBase* ObjectPoolBase::SpawnObject(std::string_view name) {
  ObjectBase* object = FindSpawnable(name);
  if (object == nullptr) return nullptr;
  // Counted before the hook, so the object already shows as in use and a release triggered from
  // OnSpawn can not pick it.
  ++object->m_SpawnCount;
  object->m_LastUseTime = m_Now;
  try {
    RunHook(*object, &ObjectBase::OnSpawn);
  } catch (...) {
    --object->m_SpawnCount;  // the caller never got it
    throw;
  }
  return object;
}

void ObjectPoolBase::UnspawnObject(const void* target) {
  ObjectBase& object = Require(target, "unspawn");
  if (object.m_SpawnCount <= 0) {
    throw FrameworkException(fmt::format("Failed to unspawn object '{}' in object pool '{}': it is not spawned.",
                                         object.Name(), FullName()));
  }
  --object.m_SpawnCount;
  object.m_LastUseTime = m_Now;
  // The count is already lowered when the hook runs. The release waits until after it, because
  // that release may delete this very object.
  RunHook(object, &ObjectBase::OnUnspawn);
  if (Count() > m_Capacity && !object.IsInUse()) Release();
}

void ObjectPoolBase::SetObjectLocked(const void* target, bool locked) { Require(target, "lock").SetLocked(locked); }

void ObjectPoolBase::SetObjectPriority(const void* target, int priority) {
  Require(target, "set the priority").SetPriority(priority);
}

bool ObjectPoolBase::ReleaseObject(const void* target) {
  ObjectBase* object = target != nullptr ? Find(target) : nullptr;
  // Refusal is a false result here, even for a null or unknown target, where the methods using
  // Require throw. Capacity and expire time play no part.
  if (object == nullptr || object->IsInUse() || object->Locked() || !object->CustomCanReleaseFlag()) return false;
  ReleaseChosen({object}, false);
  return true;
}

int ObjectPoolBase::CanReleaseCount() const { return static_cast<int>(CanReleaseObjects().size()); }

std::vector<ObjectBase*> ObjectPoolBase::CanReleaseObjects() const {
  std::vector<ObjectBase*> candidates;
  for (ObjectBase* object : m_Order) {
    if (!object->IsInUse() && !object->Locked() && object->CustomCanReleaseFlag()) candidates.push_back(object);
  }
  return candidates;
}

// Expired objects all go, even beyond the count asked for; others fill up what is missing. With
// the clock at 100 and an expire time of 60 the boundary is 40: for last uses of 30, 40, 70 and 90
// and a count of 3, the first two are expired and one more is taken. At equal priority that is 70,
// but 90 goes instead if its priority is lower.
std::vector<ObjectBase*> ObjectPoolBase::DefaultReleaseFilter(const std::vector<ObjectBase*>& candidates,
                                                              int toReleaseCount, double expireTimeBoundary) {
  std::vector<ObjectBase*> chosen;
  std::vector<ObjectBase*> rest;
  for (ObjectBase* object : candidates) {
    (object->LastUseTime() <= expireTimeBoundary ? chosen : rest).push_back(object);
  }
  const int more = toReleaseCount - static_cast<int>(chosen.size());
  if (more <= 0) return chosen;
  // Lowest priority first, then the least recently used; stable keeps registration order on ties.
  std::stable_sort(rest.begin(), rest.end(), [](const ObjectBase* a, const ObjectBase* b) {
    if (a->Priority() != b->Priority()) return a->Priority() < b->Priority();
    return a->LastUseTime() < b->LastUseTime();
  });
  const std::size_t take = std::min(rest.size(), static_cast<std::size_t>(more));
  chosen.insert(chosen.end(), rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(take));
  return chosen;
}

// Below capacity the count is negative and is later raised to 0, so the default filter picks just
// the expired objects.
void ObjectPoolBase::Release() { Release(Count() - m_Capacity); }

void ObjectPoolBase::Release(int toReleaseCount) { Release(toReleaseCount, &DefaultReleaseFilter); }

void ObjectPoolBase::Release(int toReleaseCount, const ReleaseObjectFilterCallback& filter) {
  if (!filter) throw FrameworkException(fmt::format("Failed to release in object pool '{}': the filter is empty.", FullName()));
  // Reset even when nothing can be released, so a manual pass also puts off the next automatic one
  // by a full interval.
  m_AutoReleaseTime = 0.0;
  const std::vector<ObjectBase*> candidates = CanReleaseObjects();
  if (candidates.empty()) return;
  // An infinite expire time gives -inf: nothing expires.
  const double boundary = m_Now - static_cast<double>(m_ExpireTime);
  std::vector<ObjectBase*> chosen = filter(candidates, std::max(toReleaseCount, 0), boundary);
  const std::unordered_set<ObjectBase*> allowed(candidates.begin(), candidates.end());
  std::unordered_set<ObjectBase*> seen;
  for (ObjectBase* object : chosen) {
    // The whole choice is checked before the pool is changed, so a bad filter releases nothing.
    // Duplicates are refused too, since the second lookup in ReleaseChosen would find the object
    // gone.
    if (allowed.count(object) == 0 || !seen.insert(object).second) {
      throw FrameworkException(fmt::format(
          "Failed to release in object pool '{}': the filter chose an object that is not a release candidate.",
          FullName()));
    }
  }
  ReleaseChosen(chosen, false);
}

void ObjectPoolBase::ReleaseAllUnused() { ReleaseChosen(CanReleaseObjects(), false); }

// Callers pass distinct objects of this pool. Use and lock are not checked here, which lets
// Shutdown release everything.
void ObjectPoolBase::ReleaseChosen(const std::vector<ObjectBase*>& chosen, bool isShutdown) {
  if (chosen.empty()) return;
  // Take every chosen object out first, so hooks see a consistent pool.
  std::vector<std::unique_ptr<ObjectBase>> released;
  released.reserve(chosen.size());
  const std::unordered_set<ObjectBase*> leaving(chosen.begin(), chosen.end());
  for (ObjectBase* object : chosen) {
    auto node = m_Objects.extract(object->Target());
    released.push_back(std::move(node.mapped()));
    auto named = m_ByName.find(object->Name());
    std::erase(named->second, object);
    if (named->second.empty()) m_ByName.erase(named);
  }
  std::erase_if(m_Order, [&leaving](ObjectBase* object) { return leaving.count(object) != 0; });

  std::exception_ptr pending;
  for (auto& object : released) {
    try {
      object->OnRelease(isShutdown);
    } catch (const std::exception& e) {
      engine::LogError("Object '{}' of object pool '{}' failed to release: {}", object->Name(), FullName(), e.what());
    } catch (...) {
      // Not ours to swallow (a script error on its way out): free the rest, then pass it on.
      if (!pending) pending = std::current_exception();
    }
    object.reset();
  }
  if (pending) std::rethrow_exception(pending);
}

std::vector<ObjectInfo> ObjectPoolBase::GetAllObjectInfos() const {
  std::vector<ObjectInfo> infos;
  infos.reserve(m_Order.size());
  for (const ObjectBase* object : m_Order) {
    infos.push_back(ObjectInfo{object->Name(), object->Locked(), object->CustomCanReleaseFlag(), object->Priority(),
                               object->LastUseTime(), object->SpawnCount()});
  }
  return infos;
}

void ObjectPoolBase::Update(float elapseSeconds, float realElapseSeconds) {
  (void)elapseSeconds;
  // The real time step drives the clock. A NaN, negative or infinite step is ignored, since it
  // could move the clock back or spoil it for good.
  if (realElapseSeconds > 0.0F && std::isfinite(realElapseSeconds)) {
    m_Now += realElapseSeconds;
    m_AutoReleaseTime += realElapseSeconds;
  }
  // An interval of 0 gives a release pass on each Update.
  if (m_AutoReleaseTime < static_cast<double>(m_AutoReleaseInterval)) return;
  Release();
}

void ObjectPoolBase::Shutdown() {
  // Objects in use or locked go too, without OnUnspawn. A second call, such as the destructor's
  // after an explicit Shutdown, does nothing if the pool is still empty.
  std::vector<ObjectBase*> all = m_Order;
  ReleaseChosen(all, true);
}

}  // namespace framework
