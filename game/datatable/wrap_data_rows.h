// Lua classes of the data rows: every row class DR<Table> as
// Brackenly.DR<Table>, with Id, one property per column and the accessors
// of its numbered column families, all built from the row schemas.
#pragma once

#include <string>
#include <typeinfo>

#include "lua/binding/lua_stack.h"

namespace Brackenly {

struct RowSchema;

// Registers the 32 row classes in the environment of L (once per environment).
void RegisterDataRowLuaClasses(lua_State* L);

// Pushes the Lua class table of a row class (Brackenly.DRSound); raises a Lua
// error when the classes are not registered in this environment.
void PushDataRowClass(lua_State* L, const RowSchema& schema);

// The C++ class behind a schema, or null for a schema that is not one of the 32.
const std::type_info* DataRowClassType(const RowSchema& schema);

// A row class as a value for scripts: pushed as its Lua class table.
struct DataRowClassRef {
  const RowSchema* Schema = nullptr;
};

}  // namespace Brackenly

namespace lua {
template <>
struct Stack<Brackenly::DataRowClassRef> {
  using Storage = Brackenly::DataRowClassRef;
  static constexpr bool kIsValue = false;
  static void Push(lua_State* L, const Brackenly::DataRowClassRef& v) { Brackenly::PushDataRowClass(L, *v.Schema); }
  // Row classes only travel from the host to the scripts.
  static Storage Check(lua_State* L, int idx, const ArgInfo& info) { RaiseTypeError(L, idx, info, Name()); }
  static int Match(lua_State*, int) { return kNoMatch; }
  static std::string Name() { return "row class"; }
};
}  // namespace lua
