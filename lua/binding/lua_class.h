// The one registration point of a bound class or enumeration:
//
//   lua::ClassBuilder<Widget>(L, "Engine.Widget")
//       .Doc("A box of text on the screen.")
//       .Base<engine::Object>()
//       .Method("SetText", &Widget::SetText)
//       .Doc("Replaces the shown text.", {"text"})
//       .Property("Text", &Widget::GetText, &Widget::SetText)
//       .Doc("The shown text.")
//       .StaticProperty("Count", &Widget::Count)
//       .Doc("How many widgets exist.")
//       .Function("Find", &Widget::Find)
//       .Doc("The widget of that name, or nil.", {"name"})
//       .Method("OnClick", &Widget::OnClick)
//       .Doc("Calls the function at every click.", {"onClick: fun(x: number, y: number)"});
//
// Members are resolved once into the class's tables here; calls look them up
// by name in those tables only. Doc() texts are registration-time data for
// docs/lua-api.md and the editor annotations; calls never read them.
#pragma once

#include <initializer_list>
#include <source_location>
#include <string>
#include <string_view>
#include <typeinfo>

#include "lua/binding/lua_invoke.h"

namespace lua {

// Creates the record and tables of a class; see ClassBuilder.
// `trivialValues`: values of the class need no destructor, so value
// instances get a metatable without a finalizer.
ClassInfo& BeginClass(lua_State* L, int typeId, const std::type_info& type, std::string_view qualified, bool destroyable,
                      bool trivialValues = false);
// Copies the base's members into the class (the base must be complete).
void InheritFrom(lua_State* L, ClassInfo& cls, const ClassInfo& base);
// Adds an instance method (an overload when the name exists in this class).
void AddMethod(lua_State* L, ClassInfo& cls, const std::string& name, Overload o);
// Adds a static or extension function, called with '.'.
void AddFunction(lua_State* L, ClassInfo& cls, const std::string& name, Overload o);
// Adds a property; `setter` may be null for read-only ones.
void AddProperty(lua_State* L, ClassInfo& cls, const std::string& name, Overload getter, const Overload* setter,
                 bool isStatic);
// Makes the value on top a plain field of the class table (pops it).
void AddConstant(lua_State* L, ClassInfo& cls, const std::string& name, std::string signature);
// Makes the class table callable: Class(...) runs its "New" function.
void MakeCallable(lua_State* L, ClassInfo& cls);
// Documents the class itself (`members` empty so far) or its member
// registered last: a one-sentence summary and the Lua parameter names
// (self excluded). A parameter that takes a script function is written
// "name: fun(arg: type, ...)" to say what the function receives. Throws
// std::logic_error when the entry already has a description.
void DocumentClass(ClassInfo& cls, std::string_view summary);
void DocumentMember(ClassInfo& cls, std::string_view summary, std::initializer_list<std::string_view> params);
// Records where the member registered last comes from.
void PlaceLastMember(ClassInfo& cls, const std::source_location& where);

// Sets the value on top at a dotted path of globals and at root.SimpleName (pops it).
void PlaceGlobal(lua_State* L, std::string_view qualified);

template <class T>
class ClassBuilder {
 public:
  // Registers T as `qualified` ("Engine.Vector2", "Brackenly.UI.LuaUGuiForm");
  // the class table is also the field of the root table by its simple name.
  ClassBuilder(lua_State* L, std::string_view qualified,
               const std::source_location& where = std::source_location::current())
      : m_L(L),
        m_Info(&BeginClass(L, TypeIdOf<T>(), typeid(T), qualified, std::is_base_of_v<engine::Object, T>,
                           !std::is_base_of_v<engine::Object, T> && std::is_trivially_destructible_v<T>)) {
    m_Info->place = SourcePlace{where.file_name(), static_cast<int>(where.line())};
    ClassName<T>::value = m_Info->name;
    if constexpr (std::is_base_of_v<engine::Object, T>) {
      m_Info->fromObject = [](engine::Object* o) -> void* { return static_cast<T*>(o); };
    } else if constexpr (std::is_destructible_v<T>) {
      m_Info->destroyValue = [](void* p) { static_cast<T*>(p)->~T(); };
    }
  }

  // Declares the registered base class B: T's userdata answers B's members
  // and passes where a B is expected.
  template <class B>
  ClassBuilder& Base() {
    static_assert(std::is_base_of_v<B, T>, "Base<B>() needs a base class of T");
    const ClassInfo& base = ClassOf<B>(m_L);
    m_Info->upcast = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
    InheritFrom(m_L, *m_Info, base);
    return *this;
  }

  // An instance method called with ':'. `f` is a member function pointer or
  // a callable whose first parameter is the instance (T&, const T&, T*).
  // Registering a name again adds an overload.
  template <class F>
  ClassBuilder& Method(const std::string& name, F f,
                       const std::source_location& where = std::source_location::current()) {
    AddMethod(m_L, *m_Info, name, MakeOverload(AsCallable<T>(f), true));
    return Placed(where);
  }

  // A static or extension function called with '.'; repeated names overload.
  template <class F>
  ClassBuilder& Function(const std::string& name, F f,
                         const std::source_location& where = std::source_location::current()) {
    AddFunction(m_L, *m_Info, name, MakeOverload(f, false));
    return Placed(where);
  }
  // The same for a function known at compile time, Function<&Clamp>("Clamp"):
  // Lua calls it through a plain C function with the call inlined, without
  // reading the function pointer from an upvalue (as do captureless lambdas).
  template <auto Fn>
  ClassBuilder& Function(const std::string& name) {
    AddFunction(m_L, *m_Info, name, MakeOverload(StaticFn<Fn>{}, false));
    return *this;
  }

  // A read-only instance property: a const member function, a data member
  // pointer or a callable taking the instance.
  template <class G>
  ClassBuilder& Property(const std::string& name, G getter,
                         const std::source_location& where = std::source_location::current()) {
    AddProperty(m_L, *m_Info, name, MakeOverload(Getter(getter), true), nullptr, false);
    return Placed(where);
  }
  // A writable instance property.
  template <class G, class S>
  ClassBuilder& Property(const std::string& name, G getter, S setter,
                         const std::source_location& where = std::source_location::current()) {
    Overload set = MakeOverload(Setter(setter), true);
    AddProperty(m_L, *m_Info, name, MakeOverload(Getter(getter), true), &set, false);
    return Placed(where);
  }
  // A read-only static property: a callable without parameters.
  template <class G>
  ClassBuilder& StaticProperty(const std::string& name, G getter,
                               const std::source_location& where = std::source_location::current()) {
    AddProperty(m_L, *m_Info, name, MakeOverload(getter, false), nullptr, true);
    return Placed(where);
  }
  // A writable static property: getter() and setter(value).
  template <class G, class S>
  ClassBuilder& StaticProperty(const std::string& name, G getter, S setter,
                               const std::source_location& where = std::source_location::current()) {
    Overload set = MakeOverload(setter, false);
    AddProperty(m_L, *m_Info, name, MakeOverload(getter, false), &set, true);
    return Placed(where);
  }

  // Class.New(args...) and Class(args...) build a value instance from A...
  template <class... A>
  ClassBuilder& Constructor(const std::source_location& where = std::source_location::current()) {
    static_assert(!std::is_base_of_v<engine::Object, T>, "destroyable objects are made by their owner");
    AddFunction(m_L, *m_Info, "New", MakeOverload(+[](A... a) -> T { return T(std::forward<A>(a)...); }, false));
    MakeCallable(m_L, *m_Info);
    return Placed(where);
  }

  // A constant field of the class table.
  template <class V>
  ClassBuilder& Constant(const std::string& name, const V& value,
                         const std::source_location& where = std::source_location::current()) {
    PushValue(m_L, value);
    AddConstant(m_L, *m_Info, name, Stack<std::decay_t<V>>::Name());
    return Placed(where);
  }

  // Describes the class (before its first member) or the member registered
  // just before: one sentence, and the parameter names in Lua order.
  ClassBuilder& Doc(std::string_view summary, std::initializer_list<std::string_view> params = {}) {
    if (m_Members == 0) {
      if (params.size() != 0)
        throw std::logic_error("Lua class '" + m_Info->qualified + "': a class has no parameters.");
      DocumentClass(*m_Info, summary);
    } else {
      DocumentMember(*m_Info, summary, params);
    }
    return *this;
  }

  const ClassInfo& Info() const { return *m_Info; }

 private:
  ClassBuilder& Placed(const std::source_location& where) {
    PlaceLastMember(*m_Info, where);
    ++m_Members;
    return *this;
  }

  template <class G>
  static auto Getter(G g) {
    if constexpr (std::is_member_object_pointer_v<G>) {
      return [g](const T& self) -> decltype(auto) { return (self.*g); };
    } else {
      return UnpinnedSelf<T>(AsCallable<T>(g));
    }
  }
  template <class D, class C>
  static auto DataSetter(D C::*m) {
    return [m](T& self, D value) { self.*m = std::move(value); };
  }
  template <class S>
  static auto Setter(S s) {
    if constexpr (std::is_member_object_pointer_v<S>) {
      return UnpinnedSelf<T>(DataSetter(s));
    } else {
      return UnpinnedSelf<T>(AsCallable<T>(s));
    }
  }

  lua_State* m_L;
  ClassInfo* m_Info;
  size_t m_Members = 0;  // registered through this builder; Doc() before the first describes the class
};

// Creates and places the table of an enumeration's named integers.
EnumInfo& BeginEnum(lua_State* L, std::string_view qualified);
// Adds one named value to the enumeration's table.
void AddEnumValue(lua_State* L, EnumInfo& info, const std::string& name, long long value);
// Describes the enumeration (no value yet) or its value added last.
void DocumentEnum(EnumInfo& info, std::string_view summary);

// An enumeration as a table of named integers:
//   lua::EnumBuilder<CameraType>(L, "Brackenly.CameraType")
//       .Doc("Which camera of the rig a call means.")
//       .Value("Main", CameraType::Main);
template <class E>
class EnumBuilder {
 public:
  EnumBuilder(lua_State* L, std::string_view qualified,
              const std::source_location& where = std::source_location::current())
      : m_L(L), m_Info(&BeginEnum(L, qualified)) {
    m_Info->place = SourcePlace{where.file_name(), static_cast<int>(where.line())};
  }

  EnumBuilder& Value(const std::string& name, E value) {
    AddEnumValue(m_L, *m_Info, name, static_cast<long long>(value));
    return *this;
  }
  // Describes the enumeration (before its first value; required) or the
  // value added just before (optional).
  EnumBuilder& Doc(std::string_view summary) {
    DocumentEnum(*m_Info, summary);
    return *this;
  }

 private:
  lua_State* m_L;
  EnumInfo* m_Info;
};

}  // namespace lua
