// The registry of component types: name -> factory and field descriptors.
// Templates create components through it; instantiation copies their fields.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/field.h"
#include "engine/scene/scene_object.h"

namespace engine {

struct ComponentTypeInfo {
  std::string name;      // == the component's TypeName()
  std::string baseName;  // registered base type whose fields are inherited; "" for none
  std::function<Component*(SceneObject&)> create;
  std::vector<FieldDescriptor> fields;  // base fields first once registered

  // Field by name, or null.
  const FieldDescriptor* FindField(std::string_view fieldName) const;
};

// Builds the entry for component type T:
//   static ComponentTypeInfo TypeInfo() {
//     return DescribeComponent<MyButton>("MyButton", {Field("label", &MyButton::m_Label)});
//   }
// T must be default-constructible and return `name` from TypeName().
template <class T>
ComponentTypeInfo DescribeComponent(std::string name, std::vector<FieldDescriptor> fields,
                                    std::string baseName = {}) {
  ComponentTypeInfo info;
  info.name = std::move(name);
  info.baseName = std::move(baseName);
  info.create = [](SceneObject& object) -> Component* { return object.AddComponent<T>(); };
  info.fields = std::move(fields);
  return info;
}

class ComponentTypeRegistry {
 public:
  // Adds a type. A base type must be registered first; its fields are
  // prepended. Throws EngineException on a duplicate or unknown base name,
  // a duplicate field name, or the reserved field names "type" and "enabled".
  void Register(ComponentTypeInfo info);
  // Register(T::TypeInfo()).
  template <class T>
  void Register() {
    Register(T::TypeInfo());
  }

  // The type of that name, or null.
  const ComponentTypeInfo* Find(std::string_view name) const;
  // True when type `name` is `base` or registered as derived from it. An
  // unregistered name is only itself.
  bool IsA(std::string_view name, std::string_view base) const;
  // Registered names in order.
  std::vector<std::string> Names() const;

 private:
  std::map<std::string, std::unique_ptr<ComponentTypeInfo>, std::less<>> m_Types;
};

}  // namespace engine
