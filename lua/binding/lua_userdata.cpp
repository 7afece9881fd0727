// Class records and the userdata of host instances.
#include "lua/binding/lua_userdata.h"

#include <atomic>
#include <cstring>

#include "lua/binding/lua_invoke.h"

namespace lua {

// Keeps the class records of an environment and carries host instances into Lua and back as tagged
// userdata. Engine objects get weak boxes, cached by address so that a live object keeps its
// identity in Lua, while shared and value boxes are new on each push. On the way back, ToBox
// recognises a box, its class is tested against the wanted one, and the pointer is unwrapped and
// cast up the base chain. Type ids come from one process-wide counter and index each environment's
// class table. A class needs its metatable in the registry before its instances are pushed.
int NextTypeId() {
  static std::atomic<int> next{0};
  return next++;
}

Bindings::Bindings(lua_State* L, std::shared_ptr<StateHandle> handle) : m_Handle(std::move(handle)) {
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "v");
  // Weak values let the cache find a box without keeping it alive; Lua drops the entry when the
  // script no longer holds the userdata.
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  m_ObjectCache = luaL_ref(L, LUA_REGISTRYINDEX);
}

Bindings::~Bindings() = default;

ClassInfo* Bindings::FindDynamic(const std::type_info& type) const {
  auto it = m_ByType.find(std::type_index(type));
  return it == m_ByType.end() ? nullptr : it->second;
}

ClassInfo& Bindings::AddClass(int typeId, const std::type_info& type, const std::string& qualified) {
  if (Find(typeId)) throw std::logic_error("Lua class '" + qualified + "' is registered twice.");
  auto info = std::make_unique<ClassInfo>();
  info->qualified = qualified;
  const size_t dot = qualified.rfind('.');
  // "Game.UI.Button" gives "Button"; a name without a dot is kept whole.
  info->name = dot == std::string::npos ? qualified : qualified.substr(dot + 1);
  info->typeId = typeId;
  info->cppType = &type;
  // Ids are shared across environments, so gaps are normal: with 3 slots and id 7 the table grows
  // to 8, and slots 3 to 6 stay null.
  if (m_ById.size() <= static_cast<size_t>(typeId)) m_ById.resize(static_cast<size_t>(typeId) + 1, nullptr);
  // Raw pointers to the record hold because it lives on the heap; growth of m_Classes moves only
  // the owning pointer.
  m_ById[static_cast<size_t>(typeId)] = info.get();
  m_ByType[std::type_index(type)] = info.get();
  m_Classes.push_back(std::move(info));
  return *m_Classes.back();
}

OverloadSet& Bindings::NewOverloadSet(const std::string& name, const ClassInfo* owner) {
  auto set = std::make_unique<OverloadSet>();
  set->name = name;
  set->owner = owner;
  m_Overloads.push_back(std::move(set));
  return *m_Overloads.back();
}

EnumInfo& Bindings::AddEnum(const std::string& qualified) {
  EnumInfo info;
  info.qualified = qualified;
  m_Enums.push_back(std::move(info));
  return m_Enums.back();
}

const ClassInfo& RequireClass(lua_State*, int, const char* cppName) {
  throw std::logic_error(std::string("C++ type ") + cppName + " is not registered with this Lua environment.");
}

BoxHeader* ToBox(lua_State* L, int idx) {
  // Null for anything but userdata; a light userdata has no length.
  auto* h = static_cast<BoxHeader*>(lua_touserdata(L, idx));
  // The size test must come before the magic is read, or a small userdata from another library
  // would be read past its end.
  if (!h || lua_rawlen(L, idx) < sizeof(BoxHeader)) return nullptr;
  return h->magic == kBoxMagic ? h : nullptr;
}

// Expects the userdata on top of the stack and leaves it there; the pushed metatable is consumed.
void AttachMetatable(lua_State* L, const ClassInfo& cls) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls.metatable);
  lua_setmetatable(L, -2);
}

void AttachValueMetatable(lua_State* L, const ClassInfo& cls) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls.valueMetatable != LUA_NOREF ? cls.valueMetatable : cls.metatable);
  lua_setmetatable(L, -2);
}

namespace {

// Pushes obj's userdata; with `dropCache` false the identity cache stays
// below it.
void PushObjectImpl(lua_State* L, engine::Object* obj, const ClassInfo& cls, bool dropCache) {
  if (!obj) {
    // No cache is pushed on this path, so with dropCache false the stack grows by one here but by
    // two otherwise. Such a caller can rely only on the top value.
    lua_pushnil(L);
    return;
  }
  const Bindings& b = Bindings::Of(L);
  const ClassInfo* use = &cls;
  const std::type_info& type = typeid(*obj);
  // The address test is the quick path; the same type can have several type_info objects across
  // modules, so the full comparison decides.
  if (&type != cls.cppType && type != *cls.cppType) {
    // The object's real class is used only when it is registered and derives from cls; an
    // unregistered subclass appears to scripts as cls.
    if (const ClassInfo* dynamic = b.FindDynamic(type); dynamic && dynamic->IsA(&cls)) use = dynamic;
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, b.ObjectCache());
  if (lua_rawgetp(L, -1, obj) == LUA_TUSERDATA) {
    // Only boxes are stored here; a collected one has lost its magic.
    auto* h = static_cast<BoxHeader*>(lua_touserdata(L, -1));
    auto* box = reinterpret_cast<WeakBox*>(h);
    // The address may have been reused by a new object: a box whose object
    // is still owned names this very object, since two owned objects never
    // share an address.
    if (h->magic == kBoxMagic && h->kind == BoxKind::Weak && box->raw == obj && !box->ref.expired()) {
      // A box first pushed as a base class is upgraded in place when a more derived class is now
      // known, so the script's existing userdata gains its members. It is never downgraded.
      if (use != h->cls && use->IsA(h->cls)) {
        h->cls = use;
        AttachMetatable(L, *use);
      }
      if (dropCache) lua_replace(L, -2);
      return;
    }
  }
  lua_pop(L, 1);
  std::weak_ptr<engine::Object> ref = obj->weak_from_this();
  if (ref.expired()) {
    // Removes the cache table so that the throw leaves the stack as it was on entry.
    lua_pop(L, 1);
    throw std::logic_error("Cannot hand " + use->name + " '" + obj->GetName() +
                           "' to Lua: it is not owned by a std::shared_ptr.");
  }
  void* mem = lua_newuserdatauv(L, sizeof(WeakBox), 0);
  new (mem) WeakBox{BoxHeader{kBoxMagic, use, BoxKind::Weak}, std::move(ref), obj};
  // Attached only once the box is constructed, so no metamethod can meet raw memory.
  AttachMetatable(L, *use);
  lua_pushvalue(L, -1);
  // Pops the duplicate and overwrites any stale entry left by an earlier object at this address.
  lua_rawsetp(L, -3, obj);
  if (dropCache) lua_replace(L, -2);
}

}  // namespace

void PushObject(lua_State* L, engine::Object* obj, const ClassInfo& cls) { PushObjectImpl(L, obj, cls, true); }

void PushObjectResult(lua_State* L, engine::Object* obj, const ClassInfo& cls) { PushObjectImpl(L, obj, cls, false); }

void PushShared(lua_State* L, std::shared_ptr<void> ref, void* raw, const ClassInfo& cls) {
  void* mem = lua_newuserdatauv(L, sizeof(SharedBox), 0);
  new (mem) SharedBox{BoxHeader{kBoxMagic, &cls, BoxKind::Shared}, std::move(ref), raw};
  AttachMetatable(L, cls);
}

void* NewValueBox(lua_State* L, const ClassInfo& cls, size_t size, size_t align) {
  const size_t total = sizeof(ValueBox) + align + size;
  auto* box = static_cast<ValueBox*>(lua_newuserdatauv(L, total, 0));
  auto addr = reinterpret_cast<std::uintptr_t>(box) + sizeof(ValueBox);
  // Rounds up to the next multiple of align, which moves the address by at most align - 1; the
  // extra align bytes in total cover that. With align 16, 4104 becomes 4119 / 16 * 16 = 4112.
  addr = (addr + align - 1) / align * align;
  new (box) ValueBox{BoxHeader{kBoxMagic, &cls, BoxKind::Value}, reinterpret_cast<void*>(addr)};
  // The storage is returned unconstructed and the userdata has no metatable yet; both are left to
  // the caller.
  return box->raw;
}

void RaiseDestroyed(lua_State* L, const ClassInfo& cls, const char* member) {
  luaL_error(L, "attempt to use a destroyed %s in '%s'", cls.name.c_str(), member);
  std::abort();
}

namespace {

// The first call measures the distance from the engine::Object base to the class pointer and later
// calls just add it. This relies on the distance being the same for every instance of the class.
void* FromObject(const ClassInfo& cls, engine::Object* raw) {
  if (cls.objectOffsetKnown) return reinterpret_cast<char*>(raw) + cls.objectOffset;
  void* p = cls.fromObject(raw);
  cls.objectOffset = static_cast<char*>(p) - reinterpret_cast<char*>(raw);
  cls.objectOffsetKnown = true;
  return p;
}

// The instance as its box class's type, and the owner that pins it.
void* BoxPointer(lua_State* L, BoxHeader* h, const char* member, std::shared_ptr<void>* owner) {
  switch (h->kind) {
    case BoxKind::Weak: {
      auto* box = reinterpret_cast<WeakBox*>(h);
      if (!owner) {
        // One load, no reference count change: nothing can free the object
        // while this caller holds the pointer (see CheckInstance).
        if (box->ref.expired() || !box->raw->IsAlive()) RaiseDestroyed(L, *h->cls, member);
        return FromObject(*h->cls, box->raw);
      }
      std::shared_ptr<engine::Object> locked = box->ref.lock();
      // An object can be marked dead while something still owns it, so holding the lock is not
      // enough.
      if (!locked || !locked->IsAlive()) RaiseDestroyed(L, *h->cls, member);
      *owner = std::move(locked);
      return FromObject(*h->cls, box->raw);
    }
    case BoxKind::Shared: {
      auto* box = reinterpret_cast<SharedBox*>(h);
      // The box itself shares ownership, so there is no expiry to test.
      if (owner) *owner = box->ref;
      return box->raw;
    }
    case BoxKind::Value:
      // The value lives inside the userdata and owner is left untouched, so the pointer lasts only
      // as long as the userdata does.
      return reinterpret_cast<ValueBox*>(h)->raw;
  }
  return nullptr;
}

}  // namespace

void* CheckInstance(lua_State* L, int idx, const ClassInfo& want, const ArgInfo& info, std::shared_ptr<void>* owner) {
  BoxHeader* h = ToBox(L, idx);
  if (!h || !h->cls->IsA(&want)) RaiseTypeError(L, idx, info, want.name);
  void* p = BoxPointer(L, h, info.function, owner);
  // Each step casts to the direct base: a Circle box wanted as Node goes Circle to Shape, then
  // Shape to Node. The IsA test above guarantees that the walk reaches want.
  for (const ClassInfo* c = h->cls; c != &want; c = c->base) p = c->upcast(p);
  return p;
}

int MatchInstance(lua_State* L, int idx, const ClassInfo& want) {
  const BoxHeader* h = ToBox(L, idx);
  if (!h || !h->cls->IsA(&want)) return kNoMatch;
  if (h->kind == BoxKind::Weak) {
    const auto* box = reinterpret_cast<const WeakBox*>(h);
    // A destroyed object counts as no match, so overload choice passes over it instead of having
    // CheckInstance raise later.
    if (box->ref.expired() || !box->raw->IsAlive()) return kNoMatch;
  }
  return h->cls == &want ? kExact : kConvertible;
}

}  // namespace lua
