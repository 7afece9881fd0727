// Class tables, metatables and member dispatch.
#include "lua/binding/lua_class.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>

namespace lua {
namespace {

MemberDoc NewMemberDoc(std::string kind, std::string name, std::string signature, bool writable) {
  MemberDoc m;
  m.kind = std::move(kind);
  m.name = std::move(name);
  m.signature = std::move(signature);
  m.writable = writable;
  return m;
}

// The registry reference keeps the table alive and lets C++ find it again by number.
int NewRef(lua_State* L) {
  lua_newtable(L);
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

// Runs the property accessor behind a lightuserdata OverloadSet*.
int RunAccessor(lua_State* L, const OverloadSet* set) {
  // AddProperty gives each accessor a fresh set with exactly one overload, so there is nothing to
  // choose between.
  const Overload& o = set->overloads.front();
  return o.invoke(L, o);
}

// Instance __index of classes with properties (upvalue: the index table,
// name -> method closure or lightuserdata getter OverloadSet*).
int InstanceIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA) {
    const auto* set = static_cast<const OverloadSet*>(lua_touserdata(L, -1));
    // Drops the key and the lookup result, so the getter sees only self.
    lua_settop(L, 1);
    return RunAccessor(L, set);
  }
  return 1;  // a method, or nil
}

// Instance __newindex (upvalues: setters, getters, ClassInfo*).
int InstanceNewIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA) {
    const auto* set = static_cast<const OverloadSet*>(lua_touserdata(L, -1));
    // The stack is self, key, value, set. Copying the value over the key and cutting to two leaves
    // the arguments a setter expects.
    lua_copy(L, 3, 2);  // (self, value)
    lua_settop(L, 2);
    RunAccessor(L, set);
    return 0;
  }
  const auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(3)));
  // The type is tested first because lua_tostring would turn a number key into a string in place,
  // and the same slot is looked up again below.
  const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "?";
  lua_pushvalue(L, 2);
  // A name with a getter but no setter is a read-only property; a name in neither table is
  // unknown. The two cases get different messages.
  if (lua_rawget(L, lua_upvalueindex(2)) != LUA_TNIL) {
    return luaL_error(L, "property '%s' of %s is read-only", key, cls->name.c_str());
  }
  return luaL_error(L, "%s has no writable member '%s'", cls->name.c_str(), key);
}

// Class table __index (upvalue: static getters).
int StaticIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA) {
    const auto* set = static_cast<const OverloadSet*>(lua_touserdata(L, -1));
    // A static getter takes no self, so the stack is emptied completely.
    lua_settop(L, 0);
    return RunAccessor(L, set);
  }
  return 0;
}

// Class table __newindex (upvalues: static setters, static getters, ClassInfo*).
// Unknown names are stored, so scripts may extend a class table.
int StaticNewIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA) {
    const auto* set = static_cast<const OverloadSet*>(lua_touserdata(L, -1));
    // Cuts off the set, then removes the class table and the key, leaving the value as the static
    // setter's only argument.
    lua_settop(L, 3);
    lua_remove(L, 1);
    lua_remove(L, 1);
    RunAccessor(L, set);
    return 0;
  }
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(2)) != LUA_TNIL) {
    const auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(3)));
    return luaL_error(L, "static property '%s' of %s is read-only", lua_tostring(L, 2), cls->name.c_str());
  }
  lua_settop(L, 3);
  // A raw store, since an ordinary one would call this function again. Lua calls __newindex only
  // for absent keys, so later writes to the stored name go straight to the table.
  lua_rawset(L, 1);
  return 0;
}

// Class(...) -> Class.New(...)
int CallClass(lua_State* L) {
  // Lua passes the called class table as the first argument; New expects its own arguments from
  // index 1.
  lua_remove(L, 1);
  const auto* set = static_cast<const OverloadSet*>(lua_touserdata(L, lua_upvalueindex(1)));
  return set->Dispatch(L);
}

// Lua frees the userdata's memory itself, so the finalizer only runs the destructor of what the
// box holds. A value type without a destroyValue function needs nothing.
int BoxGc(lua_State* L) {
  BoxHeader* h = ToBox(L, 1);
  if (!h) return 0;
  switch (h->kind) {
    case BoxKind::Weak: reinterpret_cast<WeakBox*>(h)->~WeakBox(); break;
    case BoxKind::Shared: reinterpret_cast<SharedBox*>(h)->~SharedBox(); break;
    case BoxKind::Value:
      if (h->cls->destroyValue) h->cls->destroyValue(reinterpret_cast<ValueBox*>(h)->raw);
      break;
  }
  h->magic = 0;  // a resurrected userdata is no longer an instance
  return 0;
}

// Weak and shared boxes are identified by the object they point to, so two userdata for one object
// compare equal, even across the two kinds. A value box is identified by its own address, so two
// boxes with equal contents still differ.
const void* Identity(BoxHeader* h) {
  switch (h->kind) {
    case BoxKind::Weak: return reinterpret_cast<WeakBox*>(h)->raw;
    case BoxKind::Shared: return reinterpret_cast<SharedBox*>(h)->raw;
    case BoxKind::Value: return h;
  }
  return h;
}

// A box that ToBox does not recognise equals nothing. Lua asks __eq only when the operands are not
// already the same userdata.
int BoxEq(lua_State* L) {
  BoxHeader* a = ToBox(L, 1);
  BoxHeader* b = ToBox(L, 2);
  lua_pushboolean(L, a && b && Identity(a) == Identity(b));
  return 1;
}

int BoxToString(lua_State* L) {
  BoxHeader* h = ToBox(L, 1);
  if (!h) {
    lua_pushliteral(L, "(released instance)");
    return 1;
  }
  if (h->kind == BoxKind::Weak) {
    auto locked = reinterpret_cast<WeakBox*>(h)->ref.lock();
    // Both tests are needed: the object may still be held by an owner, so that lock() succeeds,
    // while it already reports itself as not alive.
    if (!locked || !locked->IsAlive()) {
      lua_pushfstring(L, "%s (destroyed)", h->cls->name.c_str());
      return 1;
    }
  }
  lua_pushfstring(L, "%s: %p", h->cls->name.c_str(), Identity(h));
  return 1;
}

// Expects the target table on top of the stack. The referenced tables become the upvalues in list
// order and `extra`, when given, the last one: {setters, getters} with a ClassInfo gives upvalues
// 1, 2 and 3, the numbers InstanceNewIndex reads. Changing the order here means changing the
// handlers too.
void SetClosure(lua_State* L, const char* field, lua_CFunction fn, std::initializer_list<int> refs, const void* extra) {
  for (int ref : refs) lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
  int n = static_cast<int>(refs.size());
  if (extra) {
    lua_pushlightuserdata(L, const_cast<void*>(extra));
    ++n;
  }
  lua_pushcclosure(L, fn, n);
  lua_setfield(L, -2, field);
}

// t[name] = value on top, raw; pops the value.
void RawSetRef(lua_State* L, int tableRef, const std::string& name) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, tableRef);
  lua_pushlstring(L, name.data(), name.size());
  lua_pushvalue(L, -3);
  lua_rawset(L, -3);
  lua_pop(L, 2);
}

// Entries already in the target are overwritten. The copy is flat and taken once; later changes to
// the source do not follow.
void CopyTable(lua_State* L, int fromRef, int toRef) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, toRef);
  lua_rawgeti(L, LUA_REGISTRYINDEX, fromRef);
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    // Duplicates the key, because the store consumes one and lua_next needs the other to continue.
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, -5);
  }
  lua_pop(L, 2);
}

// Sets metatable field `field` to the value on top (pops it), in both
// metatables of the class.
void SetMetaField(lua_State* L, const ClassInfo& cls, const char* field) {
  // Only classes with trivial values have a second metatable. It gets a copy of the value, and the
  // main metatable takes the original.
  if (cls.valueMetatable != LUA_NOREF) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls.valueMetatable);
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, field);
    lua_pop(L, 1);
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls.metatable);
  lua_insert(L, -2);
  lua_setfield(L, -2, field);
  lua_pop(L, 1);
}

// Method calls are the common case: while a class has no instance
// properties its methods table is the instances' __index, so a call finds its
// closure by the VM's own table lookup. The first property switches __index to
// a function reading one table of methods and getters.
void UseIndexFunction(lua_State* L, ClassInfo& cls) {
  // The switch happens once and is never undone. The closure holds the index table itself, so
  // members added to that table afterwards are found without another switch.
  if (cls.hasProperties) return;
  cls.hasProperties = true;
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls.index);
  lua_pushcclosure(L, &InstanceIndex, 1);
  SetMetaField(L, cls, "__index");
}

// The closure of a member: straight to its overload while it has one,
// through the overload choice once it has more.
void PushDispatch(lua_State* L, OverloadSet& set) {
  // Tries the cheapest form first: a plain C function without upvalues, then a closure over the
  // single overload, then one over the whole set. A null result from `light` moves on to the next
  // form.
  if (set.overloads.size() == 1 && set.overloads.front().light) {
    if (lua_CFunction light = set.overloads.front().light(set.overloads.front())) {
      lua_pushcfunction(L, light);
      return;
    }
  }
  if (set.overloads.size() == 1 && set.overloads.front().thunk) {
    // This pointer leads into the overloads vector, which may move its elements when it grows.
    // That is why AddMethod and AddFunction replace the closure at the second overload; from then
    // on it holds the set, and a third overload needs no replacement.
    lua_pushlightuserdata(L, &set.overloads.front());
    lua_pushcclosure(L, set.overloads.front().thunk, 1);
    return;
  }
  lua_pushlightuserdata(L, &set);
  lua_pushcclosure(L, &DispatchThunk, 1);
}

// Copies the base's index entries; a name this class already has as a
// method keeps it (methods come before properties).
void CopyIndex(lua_State* L, int fromRef, int toRef) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, toRef);
  lua_rawgeti(L, LUA_REGISTRYINDEX, fromRef);
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    lua_pushvalue(L, -2);
    // The stack is target, source, key, value, key, so -5 is the target. When it already holds a
    // function, the two pops leave just the key for lua_next.
    if (lua_rawget(L, -5) == LUA_TFUNCTION) {
      lua_pop(L, 2);
      continue;
    }
    lua_pop(L, 1);
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, -5);
  }
  lua_pop(L, 2);
}

std::string ArgTypes(lua_State* L, int first) {
  std::string s;
  for (int i = first; i <= lua_gettop(L); ++i) {
    if (!s.empty()) s += ", ";
    s += TypeNameAt(L, i);
  }
  return s;
}

}  // namespace

// A plain C function carries no upvalue, so its overload data sits in a slot that registrations
// share. The first claim fills the slot; a later one succeeds only with the same name and the same
// method flag, since otherwise errors would quote the wrong member. On false the caller has to use
// another form of call.
bool ClaimLightSlot(Overload& slot, const Overload& o) {
  // Environments may be built on several threads; the names live as long
  // as the process, like the callable types they belong to.
  static std::mutex mutex;
  // A deque leaves existing elements where they are when it grows at the end, so the c_str
  // pointers handed out earlier stay valid. In a vector, short strings would move with their
  // buffers.
  static std::deque<std::string> names;
  std::lock_guard<std::mutex> lock(mutex);
  // A null `light` marks the slot as free.
  if (slot.light == nullptr) {
    slot.name = names.emplace_back(o.name).c_str();
    slot.method = o.method;
    slot.minArgs = o.minArgs;
    slot.maxArgs = o.maxArgs;
    slot.light = o.light;
    return true;
  }
  return slot.method == o.method && std::strcmp(slot.name, o.name) == 0;
}

// A single overload is invoked without matching, so its own argument check writes the error. With
// several, each is scored against the arguments on the stack and the best one runs.
int OverloadSet::Dispatch(lua_State* L) const {
  if (overloads.size() == 1) return overloads.front().invoke(L, overloads.front());
  const Overload* best = nullptr;
  int bestScore = -1;
  for (const Overload& o : overloads) {
    const int score = o.match(L, o);
    // Starting from -1, a negative score never wins and 0 is enough. The comparison is strict, so
    // a tie goes to the overload registered first: scores -1, 3, 3 pick the second.
    if (score > bestScore) {
      bestScore = score;
      best = &o;
    }
  }
  if (best) return best->invoke(L, *best);
  // No overload fits: when exactly one takes this many arguments, let it
  // report which argument is wrong.
  const int n = lua_gettop(L);
  const Overload* byCount = nullptr;
  int fits = 0;
  for (const Overload& o : overloads) {
    if (n >= o.minArgs && n <= o.maxArgs) {
      byCount = &o;
      ++fits;
    }
  }
  // With one overload for 1 to 2 arguments and one for 4, a call with 2 wrong arguments fits only
  // the first, which then names the bad argument. With no fit, or several, the general message
  // lists the candidates.
  if (fits == 1) return byCount->invoke(L, *byCount);
  std::string candidates;
  for (const Overload& o : overloads) candidates += (candidates.empty() ? "" : ", ") + o.signature;
  // For a method, index 1 is self, so the listed types start at 2.
  const bool method = overloads.front().method;
  return luaL_error(L, "bad arguments to '%s' (no overload takes (%s); candidates: %s)", name.c_str(),
                    ArgTypes(L, method ? 2 : 1).c_str(), candidates.c_str());
}

int DispatchThunk(lua_State* L) {
  const auto* set = static_cast<const OverloadSet*>(lua_touserdata(L, lua_upvalueindex(1)));
  // Matching and argument conversion can meet host errors too (a parameter
  // of a class this environment never registered); they become Lua errors
  // like those of the call itself. Lua's own errors are not std::exception
  // and pass through untouched.
  try {
    return set->Dispatch(L);
  } catch (const std::exception& e) {
    // Only pushes the message. The raise waits until the handler has ended, so the exception
    // object is destroyed before lua_error leaves the function.
    PushHostError(L, e);
  }
  return lua_error(L);
}

// Takes the value on top of the stack and stores it under a dotted name, creating the tables on
// the way. A name of three or more parts is also placed directly under its root: "A.B.C" is
// reachable as A.B.C and as A.C. Two parts need no such alias.
void PlaceGlobal(lua_State* L, std::string_view qualified) {
  BRK_LUA_STACK_CHECK(L, -1);
  const int value = lua_gettop(L);
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t dot = qualified.find('.', start);
    parts.emplace_back(qualified.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  // All parts are checked before a global is touched, so "A..B" or an empty name throws with the
  // tables unchanged.
  for (const std::string& p : parts) {
    if (p.empty()) throw std::logic_error("Invalid Lua name '" + std::string(qualified) + "'; expected Root.Name.");
  }
  lua_pushglobaltable(L);
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    lua_pushlstring(L, parts[i].data(), parts[i].size());
    // Anything but a table under an intermediate name, nil included, is replaced by a new table.
    if (lua_rawget(L, -2) != LUA_TTABLE) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushlstring(L, parts[i].data(), parts[i].size());
      lua_pushvalue(L, -2);
      lua_rawset(L, -4);
    }
    lua_remove(L, -2);
    if (i == 0) {
      lua_pushvalue(L, -1);
      lua_insert(L, value + 1);  // the root stays just above the value
    }
  }
  lua_pushlstring(L, parts.back().data(), parts.back().size());
  lua_pushvalue(L, value);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  if (parts.size() > 2) {
    const int root = value + 1;
    lua_pushlstring(L, parts.back().data(), parts.back().size());
    // Two classes with the same last part under one root, such as A.B.C and A.D.C, would compete
    // for A.C; the second one throws instead of replacing the first.
    if (lua_rawget(L, root) != LUA_TNIL) {
      throw std::logic_error("Lua name '" + parts.front() + "." + parts.back() + "' is already taken; cannot place '" +
                             std::string(qualified) + "'.");
    }
    lua_pop(L, 1);
    lua_pushlstring(L, parts.back().data(), parts.back().size());
    lua_pushvalue(L, value);
    lua_rawset(L, root);
  }
  lua_settop(L, value - 1);
}

// Creates the tables and metatables of a class, and must come before any call that adds members,
// since those write through the references stored here. Instances start with the methods table as
// __index, which UseIndexFunction may replace later.
ClassInfo& BeginClass(lua_State* L, int typeId, const std::type_info& type, std::string_view qualified,
                      bool destroyable, bool trivialValues) {
  BRK_LUA_STACK_CHECK(L, 0);
  ClassInfo& cls = Bindings::Of(L).AddClass(typeId, type, std::string(qualified));
  cls.destroyable = destroyable;
  cls.methods = NewRef(L);
  cls.index = NewRef(L);
  cls.getters = NewRef(L);
  cls.setters = NewRef(L);
  cls.staticGetters = NewRef(L);
  cls.staticSetters = NewRef(L);

  lua_newtable(L);
  lua_pushstring(L, cls.name.c_str());
  lua_setfield(L, -2, "__name");
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls.methods);
  lua_setfield(L, -2, "__index");
  // The closure keeps the address of `cls`, so the ClassInfo must stay in place for as long as the
  // Lua state can call it.
  SetClosure(L, "__newindex", &InstanceNewIndex, {cls.setters, cls.getters}, &cls);
  lua_pushcfunction(L, &BoxEq);
  lua_setfield(L, -2, "__eq");
  lua_pushcfunction(L, &BoxToString);
  lua_setfield(L, -2, "__tostring");
  if (!trivialValues) {
    lua_pushcfunction(L, &BoxGc);
    lua_setfield(L, -2, "__gc");
    cls.metatable = luaL_ref(L, LUA_REGISTRYINDEX);
  } else {
    // Shared instances still need the finalizer; values do not.
    lua_pushvalue(L, -1);
    // The metatable built so far, still without __gc, becomes the one for values. Its entries are
    // then copied into a second table that adds the finalizer. Lua marks an object for
    // finalization when its metatable is set, so the separate table spares plain values that cost.
    cls.valueMetatable = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_newtable(L);
    lua_pushnil(L);
    while (lua_next(L, -3)) {
      lua_pushvalue(L, -2);
      lua_insert(L, -2);
      lua_rawset(L, -4);
    }
    lua_pushcfunction(L, &BoxGc);
    lua_setfield(L, -2, "__gc");
    cls.metatable = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pop(L, 1);
  }

  lua_newtable(L);
  lua_newtable(L);
  SetClosure(L, "__index", &StaticIndex, {cls.staticGetters}, nullptr);
  SetClosure(L, "__newindex", &StaticNewIndex, {cls.staticSetters, cls.staticGetters}, &cls);
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
  // The class stays reachable through this reference even if a script overwrites its global name,
  // which PlaceGlobal sets from the other copy.
  cls.classTable = luaL_ref(L, LUA_REGISTRYINDEX);
  PlaceGlobal(L, qualified);
  return cls;
}

// Copies the base's members into the class, so a lookup does not walk up the base chain. The base
// has to be registered completely first, because members it gains later do not reach this class.
// Call this before adding own methods, which the copy would overwrite. Only methods and instance
// properties are inherited; the base's static functions, static properties and constants are not.
void InheritFrom(lua_State* L, ClassInfo& cls, const ClassInfo& base) {
  BRK_LUA_STACK_CHECK(L, 0);
  if (cls.base) throw std::logic_error("Lua class '" + cls.qualified + "' already has a base class.");
  cls.base = &base;
  if (base.hasProperties) UseIndexFunction(L, cls);
  CopyTable(L, base.methods, cls.methods);
  CopyIndex(L, base.index, cls.index);
  CopyTable(L, base.getters, cls.getters);
  CopyTable(L, base.setters, cls.setters);
  // Base methods are callable as Derived.Method(obj) too.
  CopyTable(L, base.methods, cls.classTable);
}

// Own methods are tracked apart from inherited ones. The first registration of a name therefore
// starts a new set and hides the base's method instead of becoming another overload of it; a
// second one in the same class joins that set.
void AddMethod(lua_State* L, ClassInfo& cls, const std::string& name, Overload o) {
  BRK_LUA_STACK_CHECK(L, 0);
  auto it = cls.ownMethods.find(name);
  OverloadSet* set = it == cls.ownMethods.end() ? nullptr : it->second;
  if (!set) {
    // A new name, or one that hides the inherited member.
    set = &Bindings::Of(L).NewOverloadSet(name, &cls);
    cls.ownMethods[name] = set;
  }
  // Points the name at the set's string, which outlives the caller's argument.
  o.name = set->name.c_str();
  cls.members.push_back(NewMemberDoc("method", name, o.signature, false));
  set->overloads.push_back(std::move(o));
  // (Re)placed for the first and the second overload: the closure changes
  // from the direct call to the overload choice.
  if (set->overloads.size() <= 2) {
    PushDispatch(L, *set);
    lua_pushvalue(L, -1);
    RawSetRef(L, cls.methods, name);
    lua_pushvalue(L, -1);
    RawSetRef(L, cls.index, name);
    // A static function of the same name keeps its place in the class table, whichever of the two
    // is registered first. The method then stays reachable through instances only.
    if (!cls.ownFunctions.count(name)) RawSetRef(L, cls.classTable, name); else lua_pop(L, 1);
  }
}

// Writes to the class table only, so instances do not see the function.
void AddFunction(lua_State* L, ClassInfo& cls, const std::string& name, Overload o) {
  BRK_LUA_STACK_CHECK(L, 0);
  auto it = cls.ownFunctions.find(name);
  OverloadSet* set = it == cls.ownFunctions.end() ? nullptr : it->second;
  if (!set) {
    set = &Bindings::Of(L).NewOverloadSet(name, &cls);
    cls.ownFunctions[name] = set;
  }
  o.name = set->name.c_str();
  cls.members.push_back(NewMemberDoc("function", name, o.signature, false));
  set->overloads.push_back(std::move(o));
  if (set->overloads.size() <= 2) {
    PushDispatch(L, *set);
    RawSetRef(L, cls.classTable, name);
  }
}

void AddProperty(lua_State* L, ClassInfo& cls, const std::string& name, Overload getter, const Overload* setter,
                 bool isStatic) {
  BRK_LUA_STACK_CHECK(L, 0);
  Bindings& b = Bindings::Of(L);
  std::string type = getter.signature;
  const size_t arrow = type.find(" -> ");
  // The property's type is the return part of the getter's signature: "() -> integer" has its
  // arrow at 2, and the text from 6 on is "integer". Without an arrow the type is shown as "?".
  type = arrow == std::string::npos ? "?" : type.substr(arrow + 4);
  OverloadSet& get = b.NewOverloadSet(name, &cls);
  getter.name = get.name.c_str();
  get.overloads.push_back(std::move(getter));
  // A light userdata, not a closure, is how the index functions tell a property from a method.
  lua_pushlightuserdata(L, &get);
  RawSetRef(L, isStatic ? cls.staticGetters : cls.getters, name);
  if (!isStatic) {
    // Methods come before properties of the same name.
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls.index);
    lua_pushlstring(L, name.data(), name.size());
    if (lua_rawget(L, -2) != LUA_TFUNCTION) {
      lua_pushlstring(L, name.data(), name.size());
      lua_pushlightuserdata(L, &get);
      lua_rawset(L, -4);
    }
    lua_pop(L, 2);
    // From here on the methods table alone can no longer serve as __index, because a getter has to
    // be run, not returned.
    UseIndexFunction(L, cls);
  }
  if (setter) {
    OverloadSet& set = b.NewOverloadSet(name, &cls);
    // The setter is copied, so its name pointer must be redirected to the new set's string.
    set.overloads.push_back(*setter);
    set.overloads.back().name = set.name.c_str();
    lua_pushlightuserdata(L, &set);
    RawSetRef(L, isStatic ? cls.staticSetters : cls.setters, name);
  } else if (!isStatic) {
    // A read-only property hides an inherited setter of the same name.
    lua_pushnil(L);
    // Without this, assigning to the property would still run the base's setter that InheritFrom
    // copied. Static setters are not inherited and need no clearing.
    RawSetRef(L, cls.setters, name);
  }
  cls.members.push_back(NewMemberDoc(isStatic ? "static property" : "property", name, type, setter != nullptr));
}

// Expects the value on top of the stack and consumes it. The raw store does not pass through
// StaticNewIndex.
void AddConstant(lua_State* L, ClassInfo& cls, const std::string& name, std::string signature) {
  BRK_LUA_STACK_CHECK(L, -1);
  RawSetRef(L, cls.classTable, name);
  cls.members.push_back(NewMemberDoc("value", name, std::move(signature), false));
}

// Needs New to be registered already. The closure holds the overload set, so overloads of New
// added afterwards are also considered when the class is called.
void MakeCallable(lua_State* L, ClassInfo& cls) {
  BRK_LUA_STACK_CHECK(L, 0);
  auto it = cls.ownFunctions.find("New");
  if (it == cls.ownFunctions.end()) throw std::logic_error("Lua class '" + cls.qualified + "' has no New function.");
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls.classTable);
  lua_getmetatable(L, -1);
  lua_pushlightuserdata(L, it->second);
  lua_pushcclosure(L, &CallClass, 1);
  lua_setfield(L, -2, "__call");
  lua_pop(L, 2);
}

void DocumentClass(ClassInfo& cls, std::string_view summary) {
  if (!cls.summary.empty()) throw std::logic_error("Lua class '" + cls.qualified + "' is described twice.");
  cls.summary = std::string(summary);
}

// Describes the newest member. Each overload has its own entry, so overloads are described one by
// one. The flag, not the text, marks a member as described, so even an empty summary counts.
void DocumentMember(ClassInfo& cls, std::string_view summary, std::initializer_list<std::string_view> params) {
  if (cls.members.empty()) throw std::logic_error("Lua class '" + cls.qualified + "': no member to describe yet.");
  MemberDoc& m = cls.members.back();
  if (m.documented) {
    throw std::logic_error("Lua member '" + cls.qualified + "." + m.name +
                           "' is described twice; each Doc() follows the registration it describes.");
  }
  m.documented = true;
  m.summary = std::string(summary);
  m.params.assign(params.begin(), params.end());
}

// Does nothing while the class has no members, so a call that registers none is harmless here.
void PlaceLastMember(ClassInfo& cls, const std::source_location& where) {
  if (!cls.members.empty()) cls.members.back().place = SourcePlace{where.file_name(), static_cast<int>(where.line())};
}

// Before the first value the text describes the enumeration; afterwards it describes the newest
// value.
void DocumentEnum(EnumInfo& info, std::string_view summary) {
  if (info.values.empty()) {
    if (!info.summary.empty()) throw std::logic_error("Lua enumeration '" + info.qualified + "' is described twice.");
    info.summary = std::string(summary);
    return;
  }
  // Keeps the summaries parallel to the values: if only the third of three is described, the first
  // two get empty strings.
  info.valueSummaries.resize(info.values.size());
  info.valueSummaries.back() = std::string(summary);
}

// The table is plain, without a metatable, and is held by a reference as well as by its global
// name.
EnumInfo& BeginEnum(lua_State* L, std::string_view qualified) {
  BRK_LUA_STACK_CHECK(L, 0);
  EnumInfo& info = Bindings::Of(L).AddEnum(std::string(qualified));
  lua_newtable(L);
  lua_pushvalue(L, -1);
  info.table = luaL_ref(L, LUA_REGISTRYINDEX);
  PlaceGlobal(L, qualified);
  return info;
}

// The values keep their registration order, on which DocumentEnum relies to find the newest one.
void AddEnumValue(lua_State* L, EnumInfo& info, const std::string& name, long long value) {
  BRK_LUA_STACK_CHECK(L, 0);
  lua_pushinteger(L, static_cast<lua_Integer>(value));
  RawSetRef(L, info.table, name);
  info.values.emplace_back(name, value);
}

}  // namespace lua
