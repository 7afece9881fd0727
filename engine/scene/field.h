// Configured fields of component types: what templates set and what
// instantiation copies. One descriptor per field: name, kind, get, set.
#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/asset.h"
#include "engine/core/color.h"
#include "engine/core/exception.h"
#include "engine/scene/component.h"

namespace engine {

class SceneObject;

enum class FieldKind {
  Bool,
  Int,
  Float,
  String,
  Vector2,
  Vector3,
  Vector4,
  Color,
  IntList,
  FloatList,
  StringList,
  Enum,          // held as int; named by FieldDescriptor::enumValues
  ObjectRef,     // std::weak_ptr<SceneObject>
  ComponentRef,  // std::weak_ptr<T>, T a Component
  AssetRef,      // std::shared_ptr<A>, A an Asset
  ObjectRefList,
  ComponentRefList,
};

// Name of a kind for messages ("integer", "object reference", ...).
const char* FieldKindName(FieldKind kind);

using ObjectRefList = std::vector<std::weak_ptr<SceneObject>>;
using ComponentRefList = std::vector<std::weak_ptr<Component>>;

// A field value; which alternative is held follows the field's kind
// (Enum holds int).
using FieldValue = std::variant<bool, int, float, std::string, glm::vec2, glm::vec3, glm::vec4, Color,
                                std::vector<int>, std::vector<float>, std::vector<std::string>,
                                std::weak_ptr<SceneObject>, std::weak_ptr<Component>, std::shared_ptr<Asset>,
                                ObjectRefList, ComponentRefList>;

struct EnumEntry {
  std::string name;
  int value;
};

struct FieldDescriptor {
  std::string name;
  FieldKind kind = FieldKind::Int;
  std::vector<EnumEntry> enumValues;  // Enum only
  std::function<FieldValue(const Component&)> get;
  // Throws EngineException when the value does not fit (e.g. a component or
  // asset of the wrong C++ type).
  std::function<void(Component&, const FieldValue&)> set;
  // AssetRef only: whether an asset fits the member, so loaders can refuse
  // a wrong asset type before anything is built.
  std::function<bool(const Asset&)> acceptsAsset;
};
// Descriptors for values that need code on write are written by hand:
// {name, kind, {}, get, set}.

namespace field_detail {

template <class T>
struct IsWeak : std::false_type {};
template <class T>
struct IsWeak<std::weak_ptr<T>> : std::true_type {
  using Element = T;
};
template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<T>> : std::true_type {
  using Element = T;
};
template <class T>
struct IsWeakList : std::false_type {};
template <class T>
struct IsWeakList<std::vector<std::weak_ptr<T>>> : std::true_type {
  using Element = T;
};

[[noreturn]] void ThrowWrongType(std::string_view field, std::string_view expected, std::string_view got);

template <class T>
std::weak_ptr<T> CastComponent(std::string_view field, const std::weak_ptr<Component>& ref) {
  auto locked = ref.lock();
  if (!locked) return {};
  auto cast = std::dynamic_pointer_cast<T>(locked);
  if (!cast) ThrowWrongType(field, "a component of the field's type", locked->TypeName());
  return cast;
}

template <class V>
constexpr FieldKind PlainKind() {
  if constexpr (std::is_same_v<V, bool>) return FieldKind::Bool;
  else if constexpr (std::is_same_v<V, int>) return FieldKind::Int;
  else if constexpr (std::is_same_v<V, float>) return FieldKind::Float;
  else if constexpr (std::is_same_v<V, std::string>) return FieldKind::String;
  else if constexpr (std::is_same_v<V, glm::vec2>) return FieldKind::Vector2;
  else if constexpr (std::is_same_v<V, glm::vec3>) return FieldKind::Vector3;
  else if constexpr (std::is_same_v<V, glm::vec4>) return FieldKind::Vector4;
  else if constexpr (std::is_same_v<V, Color>) return FieldKind::Color;
  else if constexpr (std::is_same_v<V, std::vector<int>>) return FieldKind::IntList;
  else if constexpr (std::is_same_v<V, std::vector<float>>) return FieldKind::FloatList;
  else if constexpr (std::is_same_v<V, std::vector<std::string>>) return FieldKind::StringList;
  else static_assert(sizeof(V) == 0, "unsupported field member type");
}

}  // namespace field_detail

// Field(name, &Class::m_Member): the kind follows the member's type — bool,
// int, float, std::string, glm::vec2/3/4, Color, std::vector<int/float/
// std::string>, std::weak_ptr<SceneObject> (object reference),
// std::weak_ptr<T> for a component type T (component reference),
// std::shared_ptr<A> for an asset type A (asset reference), and vectors of
// object or component weak references.
template <class C, class V>
FieldDescriptor Field(std::string name, V C::*member) {
  FieldDescriptor d;
  d.name = std::move(name);
  if constexpr (std::is_same_v<V, std::weak_ptr<SceneObject>> || std::is_same_v<V, ObjectRefList>) {
    d.kind = std::is_same_v<V, ObjectRefList> ? FieldKind::ObjectRefList : FieldKind::ObjectRef;
    d.get = [member](const Component& c) -> FieldValue { return static_cast<const C&>(c).*member; };
    d.set = [member](Component& c, const FieldValue& v) { static_cast<C&>(c).*member = std::get<V>(v); };
  } else if constexpr (field_detail::IsWeak<V>::value) {
    static_assert(std::derived_from<typename field_detail::IsWeak<V>::Element, Component>,
                  "weak_ptr fields must hold a scene object or a component type");
    using T = typename field_detail::IsWeak<V>::Element;
    d.kind = FieldKind::ComponentRef;
    d.get = [member](const Component& c) -> FieldValue {
      const std::weak_ptr<T>& ref = static_cast<const C&>(c).*member;
      return std::weak_ptr<Component>(ref.lock());
    };
    d.set = [member, field = d.name](Component& c, const FieldValue& v) {
      static_cast<C&>(c).*member = field_detail::CastComponent<T>(field, std::get<std::weak_ptr<Component>>(v));
    };
  } else if constexpr (field_detail::IsWeakList<V>::value) {
    using T = typename field_detail::IsWeakList<V>::Element;
    d.kind = FieldKind::ComponentRefList;
    d.get = [member](const Component& c) -> FieldValue {
      ComponentRefList out;
      for (const auto& ref : static_cast<const C&>(c).*member) out.emplace_back(ref.lock());
      return out;
    };
    d.set = [member, field = d.name](Component& c, const FieldValue& v) {
      V out;
      for (const auto& ref : std::get<ComponentRefList>(v)) out.push_back(field_detail::CastComponent<T>(field, ref));
      static_cast<C&>(c).*member = std::move(out);
    };
  } else if constexpr (field_detail::IsShared<V>::value) {
    using A = typename field_detail::IsShared<V>::Element;
    static_assert(std::derived_from<A, Asset>, "shared_ptr fields must hold an asset type");
    d.kind = FieldKind::AssetRef;
    d.acceptsAsset = [](const Asset& asset) { return dynamic_cast<const A*>(&asset) != nullptr; };
    d.get = [member](const Component& c) -> FieldValue {
      return std::shared_ptr<Asset>(static_cast<const C&>(c).*member);
    };
    d.set = [member, field = d.name](Component& c, const FieldValue& v) {
      const auto& asset = std::get<std::shared_ptr<Asset>>(v);
      auto cast = std::dynamic_pointer_cast<A>(asset);
      if (asset && !cast) field_detail::ThrowWrongType(field, "an asset of the field's type", asset->TypeName());
      static_cast<C&>(c).*member = std::move(cast);
    };
  } else {
    d.kind = field_detail::PlainKind<V>();
    d.get = [member](const Component& c) -> FieldValue { return static_cast<const C&>(c).*member; };
    d.set = [member](Component& c, const FieldValue& v) { static_cast<C&>(c).*member = std::get<V>(v); };
  }
  return d;
}

// EnumField(name, &Class::m_Member, {{"A", 0}, {"B", 1}}): an enumeration
// (or int) member set by name or by one of the listed numbers.
template <class C, class E>
FieldDescriptor EnumField(std::string name, E C::*member, std::vector<EnumEntry> values) {
  static_assert(std::is_enum_v<E> || std::is_same_v<E, int>, "EnumField needs an enum or int member");
  FieldDescriptor d;
  d.name = std::move(name);
  d.kind = FieldKind::Enum;
  d.enumValues = std::move(values);
  d.get = [member](const Component& c) -> FieldValue { return static_cast<int>(static_cast<const C&>(c).*member); };
  d.set = [member](Component& c, const FieldValue& v) { static_cast<C&>(c).*member = static_cast<E>(std::get<int>(v)); };
  return d;
}

}  // namespace engine
