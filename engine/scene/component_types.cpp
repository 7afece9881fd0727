/*
 * Keeps the table that maps a component type's name to its factory and its fields. Register merges
 * the base type's fields into the new entry, so a later FindField sees inherited and own fields in
 * one flat list without walking up the bases. IsA does walk them, following baseName from entry to
 * entry. Because a base has to be registered before the types that name it, registration order
 * matters.
 */
#include "engine/scene/component_types.h"

#include <fmt/format.h>

#include "engine/scene/scene_object.h"

namespace engine {

namespace field_detail {

void ThrowWrongType(std::string_view field, std::string_view expected, std::string_view got) {
  throw EngineException(fmt::format("Field '{}' expects {}, got '{}'.", field, expected, got));
}

}  // namespace field_detail

const char* FieldKindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::Bool: return "boolean";
    case FieldKind::Int: return "integer";
    case FieldKind::Float: return "number";
    case FieldKind::String: return "string";
    case FieldKind::Vector2: return "vector2";
    case FieldKind::Vector3: return "vector3";
    case FieldKind::Vector4: return "vector4";
    case FieldKind::Color: return "color";
    case FieldKind::IntList: return "integer list";
    case FieldKind::FloatList: return "number list";
    case FieldKind::StringList: return "string list";
    case FieldKind::Enum: return "enum";
    case FieldKind::ObjectRef: return "object reference";
    case FieldKind::ComponentRef: return "component reference";
    case FieldKind::AssetRef: return "asset reference";
    case FieldKind::ObjectRefList: return "object reference list";
    case FieldKind::ComponentRefList: return "component reference list";
  }
  // Reached only by a value outside the enumeration; with no default case, compilers can warn when
  // a new kind lacks a name.
  return "?";
}

const FieldDescriptor* ComponentTypeInfo::FindField(std::string_view fieldName) const {
  for (const auto& f : fields) {
    if (f.name == fieldName) return &f;
  }
  return nullptr;
}

// The checks all run before the entry is inserted, so a rejected type leaves the registry as it
// was.
void ComponentTypeRegistry::Register(ComponentTypeInfo info) {
  if (info.name.empty() || !info.create) throw EngineException("Cannot register a component type without a name and factory.");
  if (m_Types.count(info.name)) {
    throw EngineException(fmt::format("Component type '{}' is already registered.", info.name));
  }
  std::vector<FieldDescriptor> fields;
  if (!info.baseName.empty()) {
    const ComponentTypeInfo* base = Find(info.baseName);
    if (!base) {
      throw EngineException(fmt::format("Cannot register component type '{}': base type '{}' is not registered.",
                                        info.name, info.baseName));
    }
    // One level is enough: the base's own list already holds what it inherited.
    fields = base->fields;
  }
  for (auto& f : info.fields) {
    if (f.name == "type" || f.name == "enabled") {
      throw EngineException(fmt::format("Component type '{}' cannot declare the reserved field '{}'.", info.name, f.name));
    }
    // The list holds the inherited fields and the own ones accepted so far, so redeclaring a
    // base's field is refused as well as a repeat within the type.
    for (const auto& existing : fields) {
      if (existing.name == f.name) {
        throw EngineException(fmt::format("Component type '{}' declares field '{}' twice.", info.name, f.name));
      }
    }
    if (!f.get || !f.set) {
      throw EngineException(fmt::format("Field '{}' of component type '{}' needs a getter and a setter.", f.name, info.name));
    }
    fields.push_back(std::move(f));
  }
  info.fields = std::move(fields);
  // Copied first because info is moved from in the same call that needs the key.
  std::string name = info.name;
  m_Types.emplace(std::move(name), std::make_unique<ComponentTypeInfo>(std::move(info)));
}

const ComponentTypeInfo* ComponentTypeRegistry::Find(std::string_view name) const {
  auto it = m_Types.find(name);
  return it == m_Types.end() ? nullptr : it->second.get();
}

// With C based on B and B on A, IsA("C", "A") compares C, B, then A and returns true. The
// comparison comes before the lookup, which is why an unregistered name still matches itself.
bool ComponentTypeRegistry::IsA(std::string_view name, std::string_view base) const {
  // the chain is finite: a base must exist before the type that names it
  while (true) {
    if (name == base) return true;
    const ComponentTypeInfo* info = Find(name);
    if (!info || info->baseName.empty()) return false;
    name = info->baseName;
  }
}

// The map is sorted by name, so the result is alphabetical and does not reflect registration
// order.
std::vector<std::string> ComponentTypeRegistry::Names() const {
  std::vector<std::string> out;
  for (const auto& [name, info] : m_Types) out.push_back(name);
  return out;
}

}  // namespace engine
