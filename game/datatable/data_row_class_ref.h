// A row class as a value the host hands to scripts: pushed as its Lua class
// table (Brackenly.DRSound), see PushDataRowClass.
#pragma once

#include <string>

#include "game/datatable/wrap_data_rows.h"
#include "lua/binding/lua_stack.h"

namespace Brackenly {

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
