// The framework's component registry: one instance per dynamic type, found
// by that type. Managers and components register themselves when created.
#pragma once

#include <memory>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include "engine/core/object.h"
#include "framework/core/exception.h"

namespace framework {

// All state is static (one registry for the process, see component_registry.cpp)
// and main-thread only. Entries hold weak pointers: the registry never keeps
// a component alive, and an instance that was freed, or an engine::Object that
// was destroyed, is never returned — a raw pointer could not tell either.
class ComponentRegistry {
 public:
  ComponentRegistry() = delete;

  // Registers `component` under its dynamic type. Registering the same
  // object again does nothing; another live instance of the same type throws
  // FrameworkException naming the type.
  template <class T>
  static void Register(const std::shared_ptr<T>& component) {
    static_assert(std::is_polymorphic_v<T>, "registered types must be polymorphic");
    if (!component) throw FrameworkException("Framework component is invalid.");
    const void* mostDerived = dynamic_cast<const void*>(component.get());
    std::shared_ptr<void> object(component, const_cast<void*>(mostDerived));
    std::shared_ptr<const engine::Object> engineObject;
    if constexpr (std::is_base_of_v<engine::Object, T>) {
      engineObject = component;
    } else if (auto* asObject = dynamic_cast<const engine::Object*>(component.get())) {
      engineObject = std::shared_ptr<const engine::Object>(component, asObject);
    }
    RegisterImpl(typeid(*component), object, engineObject);
  }

  // Removes `component` if it is the registered instance of its type.
  template <class T>
  static bool Unregister(const std::shared_ptr<T>& component) {
    if (!component) return false;
    return UnregisterImpl(typeid(*component), dynamic_cast<const void*>(component.get()));
  }

  // The registered live instance whose dynamic type is exactly T, or null.
  template <class T>
  static std::shared_ptr<T> Get() {
    std::shared_ptr<void> object = GetImpl(typeid(T));
    return object ? std::shared_ptr<T>(object, static_cast<T*>(object.get())) : nullptr;
  }

  // Number of live registered instances.
  static int Count();

  // Tests only: forgets every registration.
  static void ResetForTests();

 private:
  static void RegisterImpl(std::type_index type, const std::shared_ptr<void>& object,
                           const std::shared_ptr<const engine::Object>& engineObject);
  static bool UnregisterImpl(std::type_index type, const void* object);
  static std::shared_ptr<void> GetImpl(std::type_index type);
};

}  // namespace framework
