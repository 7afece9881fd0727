/*
 * Keeps one process-wide map from a dynamic type to a weakly held object and answers registrations
 * and lookups from it. The header's templates reduce a component to its type, its most-derived
 * address and, if it has one, its engine object; the Impl functions work on those alone.
 * Registering and looking up both judge an entry through LockLive, so a dead entry counts as
 * absent. It stays in the map until a lookup, an unregistration or a new registration of its type
 * removes or replaces it.
 */
#include "framework/registry/component_registry.h"

#include <unordered_map>

#include "framework/core/exception.h"
#include "framework/core/type_name.h"

namespace framework {
namespace {

struct Entry {
  std::weak_ptr<void> object;                        // points at the most-derived object
  std::weak_ptr<const engine::Object> engineObject;  // set for engine objects: IsAlive check
  bool isEngineObject = false;
};

// The registry's only static.
std::unordered_map<std::type_index, Entry>& Entries() {
  static std::unordered_map<std::type_index, Entry> entries;
  return entries;
}

// The entry's object when it is still alive.
std::shared_ptr<void> LockLive(const Entry& entry) {
  std::shared_ptr<void> object = entry.object.lock();
  if (!object) return nullptr;
  // Shared ownership can outlast the destruction of an engine object, so a successful lock alone
  // does not make the entry live.
  if (entry.isEngineObject) {
    auto engineObject = entry.engineObject.lock();
    if (!engineObject || !engineObject->IsAlive()) return nullptr;
  }
  return object;
}

}  // namespace

void ComponentRegistry::RegisterImpl(std::type_index type, const std::shared_ptr<void>& object,
                                     const std::shared_ptr<const engine::Object>& engineObject) {
  auto& entries = Entries();
  auto it = entries.find(type);
  if (it != entries.end()) {
    std::shared_ptr<void> existing = LockLive(it->second);
    if (existing && existing.get() == object.get()) return;
    if (existing) throw FrameworkException("Framework component type '" + TypeName(type) + "' is already registered.");
  }
  // Reached for a new type or a dead entry, which is overwritten.
  entries[type] = Entry{object, engineObject, engineObject != nullptr};
}

bool ComponentRegistry::UnregisterImpl(std::type_index type, const void* object) {
  auto& entries = Entries();
  auto it = entries.find(type);
  if (it == entries.end()) return false;
  // Compare addresses without locking: an expired entry of this object counts too.
  std::shared_ptr<void> current = it->second.object.lock();
  // An expired entry passes whatever `object` is and is erased, but the call then returns false.
  if (current && current.get() != object) return false;
  entries.erase(it);
  return current != nullptr;
}

std::shared_ptr<void> ComponentRegistry::GetImpl(std::type_index type) {
  auto& entries = Entries();
  auto it = entries.find(type);
  if (it == entries.end()) return nullptr;
  std::shared_ptr<void> object = LockLive(it->second);
  if (!object) entries.erase(it);  // freed or destroyed: forget it for good
  return object;
}

int ComponentRegistry::Count() {
  int count = 0;
  for (const auto& [type, entry] : Entries()) {
    if (LockLive(entry)) ++count;
  }
  return count;
}

void ComponentRegistry::ResetForTests() { Entries().clear(); }

}  // namespace framework
