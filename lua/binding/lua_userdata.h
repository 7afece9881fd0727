// Host objects in Lua: class records, the userdata layouts of the three
// instance kinds and their Stack<T> traits.
//
// Kinds, chosen by how a value is pushed:
//   Weak   engine::Object subclasses (by T&, T*, shared_ptr<T>): a weak_ptr
//          plus IsAlive(); Lua never keeps them alive.
//   Shared shared_ptr<T> of other classes: Lua shares ownership.
//   Value  other classes by value: copied into the userdata.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "lua/binding/lua_ref.h"
#include "lua/binding/lua_stack.h"

namespace lua {

struct OverloadSet;

// Where a class or member was registered, for messages about its docs.
struct SourcePlace {
  const char* file = nullptr;
  int line = 0;
};

// One documented member of a class, for the generated API list and the
// editor annotations. Registration-time data only: calls never read it.
struct MemberDoc {
  std::string kind;       // "method", "function", "property", "static property", "value"
  std::string name;
  std::string signature;  // "(string, integer) -> boolean"
  bool writable = false;
  std::string summary;  // one sentence for script authors
  // Lua parameter names, self excluded: "name", or "name: fun(a: integer)"
  // for a script function, saying what it receives.
  std::vector<std::string> params;
  bool documented = false;  // Doc() was given (a parameterless member may have no names)
  SourcePlace place;
};

// A registered class in one environment.
struct ClassInfo {
  std::string name;       // simple name, "Widget"
  std::string qualified;  // "Engine.Widget"
  int typeId = -1;
  const std::type_info* cppType = nullptr;
  bool destroyable = false;
  const ClassInfo* base = nullptr;
  void* (*upcast)(void*) = nullptr;                 // pointer as this class -> pointer as base
  void* (*fromObject)(engine::Object*) = nullptr;   // destroyable classes: Object* -> this class
  // fromObject is a static_cast from a non-virtual base, so it adds the same
  // offset for every object: learnt on the first call, then added directly.
  mutable std::ptrdiff_t objectOffset = 0;
  mutable bool objectOffsetKnown = false;
  void (*destroyValue)(void*) = nullptr;            // value instances
  int metatable = LUA_NOREF;
  int valueMetatable = LUA_NOREF;  // trivially destructible values: the same without __gc
  int methods = LUA_NOREF;        // name -> closure; the instances' __index while there are no properties
  int index = LUA_NOREF;          // methods and getters, for the __index function once there are properties
  bool hasProperties = false;     // instance getters (own or inherited): __index is a function
  int getters = LUA_NOREF;        // name -> lightuserdata OverloadSet*
  int setters = LUA_NOREF;
  int classTable = LUA_NOREF;
  int staticGetters = LUA_NOREF;
  int staticSetters = LUA_NOREF;
  std::vector<MemberDoc> members;
  std::string summary;  // one sentence: what the class is for
  SourcePlace place;
  std::unordered_map<std::string, OverloadSet*> ownMethods;    // declared by this class, not inherited
  std::unordered_map<std::string, OverloadSet*> ownFunctions;

  bool IsA(const ClassInfo* other) const {
    for (const ClassInfo* c = this; c; c = c->base) {
      if (c == other) return true;
    }
    return false;
  }
};

// A registered enumeration, for the API list.
struct EnumInfo {
  std::string qualified;
  int table = LUA_NOREF;
  std::vector<std::pair<std::string, long long>> values;
  std::vector<std::string> valueSummaries;  // optional, parallel to values
  std::string summary;
  SourcePlace place;
};

enum class BoxKind : std::uint8_t { Weak, Shared, Value };
inline constexpr std::uint64_t kBoxMagic = 0x42524b4c55414442ull;

struct BoxHeader {
  std::uint64_t magic;
  const ClassInfo* cls;
  BoxKind kind;
};
struct WeakBox {
  BoxHeader h;
  std::weak_ptr<engine::Object> ref;
  engine::Object* raw;
};
struct SharedBox {
  BoxHeader h;
  std::shared_ptr<void> ref;
  void* raw;  // as h.cls's type
};
struct ValueBox {
  BoxHeader h;
  void* raw;  // into the same userdata block
};

// Per-environment registry of bound classes, reachable from any thread of the
// state through its extra space.
class Bindings {
 public:
  Bindings(lua_State* L, std::shared_ptr<StateHandle> handle);
  ~Bindings();
  Bindings(const Bindings&) = delete;
  Bindings& operator=(const Bindings&) = delete;

  static Bindings& Of(lua_State* L) { return **static_cast<Bindings**>(lua_getextraspace(L)); }

  ClassInfo* Find(int typeId) const {
    return typeId >= 0 && static_cast<size_t>(typeId) < m_ById.size() ? m_ById[static_cast<size_t>(typeId)] : nullptr;
  }
  ClassInfo* FindDynamic(const std::type_info& type) const;
  // Creates the record and its Lua tables; throws when the type is registered twice.
  ClassInfo& AddClass(int typeId, const std::type_info& type, const std::string& qualified);
  // Stable storage for a member's overloads.
  OverloadSet& NewOverloadSet(const std::string& name, const ClassInfo* owner);
  EnumInfo& AddEnum(const std::string& qualified);

  const std::vector<std::unique_ptr<ClassInfo>>& Classes() const { return m_Classes; }
  const std::vector<EnumInfo>& Enums() const { return m_Enums; }
  const std::shared_ptr<StateHandle>& Handle() const { return m_Handle; }
  int ObjectCache() const { return m_ObjectCache; }

 private:
  std::shared_ptr<StateHandle> m_Handle;
  int m_ObjectCache = LUA_NOREF;  // weak-valued: Object* -> its userdata
  std::vector<std::unique_ptr<ClassInfo>> m_Classes;
  std::vector<ClassInfo*> m_ById;
  std::unordered_map<std::type_index, ClassInfo*> m_ByType;
  std::vector<std::unique_ptr<OverloadSet>> m_Overloads;
  std::vector<EnumInfo> m_Enums;
};

// Process-wide small integer per C++ type (indexes Bindings' table).
int NextTypeId();
template <class T>
int TypeIdOf() {
  static const int id = NextTypeId();
  return id;
}

// Documentation name of a bound class, set when it is registered.
template <class T>
struct ClassName {
  static inline std::string value;
};

// The record of T in L's environment; throws std::logic_error when T was not registered.
const ClassInfo& RequireClass(lua_State* L, int typeId, const char* cppName);
// Inlined: object pushes and instance checks run it on every call.
template <class T>
[[gnu::always_inline]] inline const ClassInfo& ClassOf(lua_State* L) {
  if (const ClassInfo* c = Bindings::Of(L).Find(TypeIdOf<T>())) return *c;
  return RequireClass(L, TypeIdOf<T>(), typeid(T).name());
}

// Our userdata at idx, or null for any other value.
BoxHeader* ToBox(lua_State* L, int idx);
// Pushes a destroyable object (its cached userdata when it has one). The
// userdata gets the most derived registered class of the object.
void PushObject(lua_State* L, engine::Object* obj, const ClassInfo& cls);
// The same for the sole result of a bound call: the value is on top, with
// the environment's identity cache possibly left below it (a C function
// returns its top values, so it saves taking the cache off the stack).
void PushObjectResult(lua_State* L, engine::Object* obj, const ClassInfo& cls);
// Pushes a shared instance.
void PushShared(lua_State* L, std::shared_ptr<void> ref, void* raw, const ClassInfo& cls);
// Allocates a value userdata (no metatable yet) and returns its storage.
void* NewValueBox(lua_State* L, const ClassInfo& cls, size_t size, size_t align);
// Gives the userdata on top its class metatable (after its value is built).
void AttachMetatable(lua_State* L, const ClassInfo& cls);
// Gives the value userdata on top its metatable: without a finalizer when
// the class's values need no destructor (collecting them then costs nothing).
void AttachValueMetatable(lua_State* L, const ClassInfo& cls);
// The instance at idx as `want`'s type, or a Lua error naming the argument.
// `owner` receives what keeps it alive during the call; with a null `owner`
// the liveness is checked without taking a reference (the caller vouches the
// object cannot die before it is done with the pointer).
void* CheckInstance(lua_State* L, int idx, const ClassInfo& want, const ArgInfo& info, std::shared_ptr<void>* owner);
// Match score of the value at idx for `want` (dead objects never match).
int MatchInstance(lua_State* L, int idx, const ClassInfo& want);
// Raises "attempt to use a destroyed <Type> in '<member>'".
[[noreturn]] void RaiseDestroyed(lua_State* L, const ClassInfo& cls, const char* member);

// An instance argument during a call: the pointer and what keeps it alive.
template <class T>
struct Held {
  T* ptr = nullptr;
  std::shared_ptr<void> owner;
};

template <class T>
struct ClassStack {
  using Storage = Held<T>;
  static constexpr bool kIsValue = false;

  static void Push(lua_State* L, const T& v) {
    const ClassInfo& cls = ClassOf<T>(L);
    if constexpr (std::is_base_of_v<engine::Object, T>) {
      PushObject(L, const_cast<T*>(&v), cls);
    } else {
      static_assert(std::is_copy_constructible_v<T>, "values pushed to Lua are copied");
      void* mem = NewValueBox(L, cls, sizeof(T), alignof(T));
      new (mem) T(v);
      AttachValueMetatable(L, cls);
    }
  }
  static void Push(lua_State* L, T&& v) {
    if constexpr (std::is_base_of_v<engine::Object, T> || !std::is_move_constructible_v<T>) {
      Push(L, static_cast<const T&>(v));
    } else {
      const ClassInfo& cls = ClassOf<T>(L);
      void* mem = NewValueBox(L, cls, sizeof(T), alignof(T));
      new (mem) T(std::move(v));
      AttachValueMetatable(L, cls);
    }
  }
  static Held<T> Check(lua_State* L, int idx, const ArgInfo& info) {
    Held<T> held;
    held.ptr = static_cast<T*>(CheckInstance(L, idx, ClassOf<T>(L), info, &held.owner));
    return held;
  }
  // For const parameters: checks liveness without pinning the object.
  static Held<T> CheckUnpinned(lua_State* L, int idx, const ArgInfo& info) {
    return Held<T>{static_cast<T*>(CheckInstance(L, idx, ClassOf<T>(L), info, nullptr)), nullptr};
  }
  // A class this environment never registered matches nothing, so the other
  // overloads can still be chosen.
  static int Match(lua_State* L, int idx) {
    const ClassInfo* cls = Bindings::Of(L).Find(TypeIdOf<T>());
    return cls ? MatchInstance(L, idx, *cls) : kNoMatch;
  }
  static std::string Name() { return ClassName<T>::value.empty() ? "userdata" : ClassName<T>::value; }
};

// Raw pointers: nil is null. Non-object classes are copied on push.
template <class T>
struct Stack<T*, std::enable_if_t<std::is_class_v<T>>> {
  using Storage = Held<T>;
  static constexpr bool kIsValue = false;
  static void Push(lua_State* L, const T* v) {
    if (!v) lua_pushnil(L); else ClassStack<T>::Push(L, *v);
  }
  static Held<T> Check(lua_State* L, int idx, const ArgInfo& info) {
    if (lua_isnoneornil(L, idx)) return Held<T>{};
    return ClassStack<T>::Check(L, idx, info);
  }
  static Held<T> CheckUnpinned(lua_State* L, int idx, const ArgInfo& info) {
    if (lua_isnoneornil(L, idx)) return Held<T>{};
    return ClassStack<T>::CheckUnpinned(L, idx, info);
  }
  static int Match(lua_State* L, int idx) {
    return lua_isnoneornil(L, idx) ? kConvertible : ClassStack<T>::Match(L, idx);
  }
  static std::string Name() { return ClassStack<T>::Name() + "?"; }
};

template <class T>
struct Stack<std::shared_ptr<T>> {
  using Storage = Held<T>;
  static constexpr bool kIsValue = false;
  static void Push(lua_State* L, const std::shared_ptr<T>& v) {
    if (!v) {
      lua_pushnil(L);
    } else if constexpr (std::is_base_of_v<engine::Object, T>) {
      PushObject(L, v.get(), ClassOf<T>(L));
    } else {
      PushShared(L, std::const_pointer_cast<std::remove_const_t<T>>(v), const_cast<std::remove_const_t<T>*>(v.get()),
                 ClassOf<std::remove_const_t<T>>(L));
    }
  }
  static Held<T> Check(lua_State* L, int idx, const ArgInfo& info) {
    if (lua_isnoneornil(L, idx)) return Held<T>{};
    return ClassStack<std::remove_const_t<T>>::Check(L, idx, info);
  }
  static int Match(lua_State* L, int idx) {
    return lua_isnoneornil(L, idx) ? kConvertible : ClassStack<std::remove_const_t<T>>::Match(L, idx);
  }
  static std::string Name() { return ClassStack<std::remove_const_t<T>>::Name() + "?"; }
};

template <class T>
struct Stack<std::weak_ptr<T>> {
  using Storage = Held<T>;
  static constexpr bool kIsValue = false;
  static void Push(lua_State* L, const std::weak_ptr<T>& v) { Stack<std::shared_ptr<T>>::Push(L, v.lock()); }
  static Held<T> Check(lua_State* L, int idx, const ArgInfo& info) { return Stack<std::shared_ptr<T>>::Check(L, idx, info); }
  static int Match(lua_State* L, int idx) { return Stack<std::shared_ptr<T>>::Match(L, idx); }
  static std::string Name() { return Stack<std::shared_ptr<T>>::Name(); }
};

template <class S>
struct IsHeld : std::false_type {};
template <class T>
struct IsHeld<Held<T>> : std::true_type {};
template <class S>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
template <class S>
struct IsWeakPtr : std::false_type {};
template <class T>
struct IsWeakPtr<std::weak_ptr<T>> : std::true_type {};

// Shared ownership of a held instance; value instances are copied, since the
// userdata may be collected while the host keeps the pointer.
template <class T>
std::shared_ptr<T> ToShared(const Held<T>& held) {
  if (!held.ptr) return nullptr;
  if (held.owner) return std::shared_ptr<T>(held.owner, held.ptr);
  if constexpr (std::is_copy_constructible_v<T>) {
    return std::make_shared<T>(*held.ptr);
  } else {
    throw std::logic_error("value instance cannot be shared");
  }
}

template <class T, class U>
struct ElementFrom<T, Held<U>> {
  static T Get(Held<U>&& held) {
    if constexpr (std::is_pointer_v<T>) {
      return held.ptr;
    } else if constexpr (IsSharedPtr<T>::value) {
      return ToShared(held);
    } else if constexpr (IsWeakPtr<T>::value) {
      return T(ToShared(held));
    } else {
      return T(*held.ptr);
    }
  }
};

}  // namespace lua
