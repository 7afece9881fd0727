// Lua classes of the data rows: every row class DR<Table> as
// Brackenly.DR<Table>, with Id, one property per column and the accessors
// of its numbered column families, all built from the row schemas.
#pragma once

#include <typeinfo>

struct lua_State;

namespace Brackenly {

struct RowSchema;

// Registers the 32 row classes in the environment of L (once per environment).
void RegisterDataRowsLua(lua_State* L);

// Pushes the Lua class table of a row class (Brackenly.DRSound); raises a Lua
// error when the classes are not registered in this environment.
void PushDataRowClass(lua_State* L, const RowSchema& schema);

// The C++ class behind a schema, or null for a schema that is not one of the 32.
const std::type_info* DataRowClassType(const RowSchema& schema);

}  // namespace Brackenly
