// The binding of the row classes is read from their schemas at run time:
// every column and family member is one accessor that switches on the
// column's type, so no code is generated per column, and adding a column to
// a schema is all a binding needs. Per row class only its type and the cast
// to SchemaDataRow are compiled.
#include "game/datatable/wrap_data_rows.h"

#include <exception>
#include <memory>
#include <string>

#include "game/datatable/data_row_registry.h"
#include "game/datatable/rows_economy.h"
#include "game/datatable/rows_family.h"
#include "game/datatable/rows_presentation.h"
#include "game/datatable/rows_role.h"
#include "lua/binding/binding.h"

namespace Brackenly {
namespace {

// What one accessor reads: its class, the row cast and its column or family.
struct RowMember {
  // The class that argument 1 is checked against. The pointer is kept by each accessor, so the
  // ClassInfo must stay at its address while accessors can be called.
  const lua::ClassInfo* Class = nullptr;
  // Turns the untyped instance pointer into the row base; RegisterRowClass supplies one for each
  // row class.
  SchemaDataRow* (*ToRow)(void*) = nullptr;
  // Set for column accessors only; null for Id and the family accessors.
  const ColumnSchema* Column = nullptr;
  // Set for family accessors only; null for Id and the columns.
  const FamilySchema* Family = nullptr;
};

// The cast is unchecked: it holds only for overloads built by Accessor, which stores a RowMember
// in callable.
const RowMember& MemberOf(const lua::Overload& o) { return *static_cast<const RowMember*>(o.callable.get()); }

// The row at argument 1 (self), or a Lua error naming the member.
SchemaDataRow& SelfRow(lua_State* L, const lua::Overload& o) {
  // Lua stack index 1 is reported as argument 0, so a value at stack index 2 is argument 1 in the
  // accessors below.
  const RowMember& m = MemberOf(o);
  return *m.ToRow(lua::CheckInstance(L, 1, *m.Class, lua::ArgInfo{o.name, 0}, nullptr));
}

// Gives the Lua-facing name used in signatures and member descriptions. IntListList breaks out to
// the last return, so the function ends in a return whatever the value.
std::string TypeName(ColumnType type) {
  switch (type) {
    case ColumnType::Int: return lua::Stack<std::int32_t>::Name();
    case ColumnType::Byte: return lua::Stack<std::uint8_t>::Name();
    case ColumnType::Bool: return lua::Stack<bool>::Name();
    case ColumnType::Float: return lua::Stack<float>::Name();
    case ColumnType::String: return lua::Stack<std::string>::Name();
    case ColumnType::IntList: return lua::Stack<IntList>::Name();
    case ColumnType::IntListList: break;
  }
  return lua::Stack<IntListList>::Name();
}

// Absent lists push nil; an absent inner list of a list of lists is a nil element.
void PushColumnValue(lua_State* L, const ColumnValueRef& value) {
  // The variant's index is taken as the ColumnType, so the alternatives of ColumnValueRef must
  // stand in the enumeration's order. If the two drift apart, std::get meets an alternative that
  // is not active and throws std::bad_variant_access.
  switch (static_cast<ColumnType>(value.index())) {
    case ColumnType::Int: lua::Stack<std::int32_t>::Push(L, *std::get<const std::int32_t*>(value)); return;
    case ColumnType::Byte: lua::Stack<std::uint8_t>::Push(L, *std::get<const std::uint8_t*>(value)); return;
    case ColumnType::Bool: lua::Stack<bool>::Push(L, *std::get<const bool*>(value)); return;
    case ColumnType::Float: lua::Stack<float>::Push(L, *std::get<const float*>(value)); return;
    case ColumnType::String: lua::Stack<std::string>::Push(L, *std::get<const std::string*>(value)); return;
    case ColumnType::IntList: lua::Stack<IntList>::Push(L, *std::get<const IntList*>(value)); return;
    case ColumnType::IntListList: break;
  }
  lua::Stack<IntListList>::Push(L, *std::get<const IntListList*>(value));
}

// Reads the value at idx into the column's storage, or raises naming the argument.
void CheckColumnValue(lua_State* L, int idx, const lua::ArgInfo& info, ColumnType type, void* field) {
  // `field` carries no type of its own: `type` alone picks the cast, so both must come from the
  // same ColumnSchema. A mismatch would write through a pointer of the wrong type.
  switch (type) {
    case ColumnType::Int: *static_cast<std::int32_t*>(field) = lua::Stack<std::int32_t>::Check(L, idx, info); return;
    case ColumnType::Byte: *static_cast<std::uint8_t*>(field) = lua::Stack<std::uint8_t>::Check(L, idx, info); return;
    case ColumnType::Bool: *static_cast<bool*>(field) = lua::Stack<bool>::Check(L, idx, info); return;
    case ColumnType::Float: *static_cast<float*>(field) = lua::Stack<float>::Check(L, idx, info); return;
    case ColumnType::String: *static_cast<std::string*>(field) = lua::Stack<std::string>::Check(L, idx, info); return;
    case ColumnType::IntList: *static_cast<IntList*>(field) = lua::Stack<IntList>::Check(L, idx, info); return;
    case ColumnType::IntListList: break;
  }
  *static_cast<IntListList*>(field) = lua::Stack<IntListList>::Check(L, idx, info);
}

int GetId(lua_State* L, const lua::Overload& o) {
  lua_pushinteger(L, SelfRow(L, o).Id());
  return 1;
}

int GetColumn(lua_State* L, const lua::Overload& o) {
  // Get hands back a pointer to the value inside the row, so a script sees what an earlier
  // assignment through SetColumn stored.
  PushColumnValue(L, MemberOf(o).Column->Get(SelfRow(L, o)));
  return 1;
}

// A bad value raises before anything is stored: the row stays as it was.
int SetColumn(lua_State* L, const lua::Overload& o) {
  const ColumnSchema& column = *MemberOf(o).Column;
  SchemaDataRow& row = SelfRow(L, o);
  CheckColumnValue(L, 2, lua::ArgInfo{o.name, 1}, column.Type, column.Field(row));
  return 0;
}

int GetFamilyCount(lua_State* L, const lua::Overload& o) {
  lua_pushinteger(L, MemberOf(o).Family->Count(SelfRow(L, o)));
  return 1;
}

// Get<Stem>_(id) and Get<Stem>_At(index): the family's own messages become Lua errors.
template <bool kByIndex>
int GetFamilyValue(lua_State* L, const lua::Overload& o) {
  // One template serves both lookups, which differ only in how the key is read. For a family
  // numbered 2 and 5, key 5 by number and key 1 by index reach the same column.
  const FamilySchema& family = *MemberOf(o).Family;
  const SchemaDataRow& row = SelfRow(L, o);
  // Checked outside the try block: a wrong argument type raises its own Lua error and is not one
  // of the family's messages.
  const std::int32_t key = lua::Stack<std::int32_t>::Check(L, 2, lua::ArgInfo{o.name, 1});
  try {
    PushColumnValue(L, kByIndex ? family.GetAt(row, key) : family.Get(row, key));
    return 1;
  } catch (const std::exception& e) {
    // Only the message is pushed here. lua_error does not return, so it is called after the
    // handler has ended and the C++ exception object has been destroyed.
    lua::PushHostError(L, e);
  }
  return lua_error(L);
}

// Scores how well a call fits an accessor; -1 means it does not fit. The argument count includes
// self, so a family getter, made with 2, rejects a call that passes only the row. With the count
// right, its score is the match of self plus the match of the int32 key, and a failure of either
// gives -1.
int MatchSelf(lua_State* L, const lua::Overload& o) {
  if (lua_gettop(L) < o.minArgs || lua_gettop(L) > o.maxArgs) return -1;
  const int self = lua::MatchInstance(L, 1, *MemberOf(o).Class);
  if (self == lua::kNoMatch) return -1;
  if (o.maxArgs < 2) return self;
  const int key = lua::Stack<std::int32_t>::Match(L, 2);
  return key == lua::kNoMatch ? -1 : self + key;
}

// Builds the overload shared by all member kinds. `args` counts self and becomes both minimum and
// maximum, so a getter takes exactly 1 and a setter or keyed lookup exactly 2.
lua::Overload Accessor(const RowMember& member, int (*invoke)(lua_State*, const lua::Overload&), int args,
                       std::string signature) {
  lua::Overload o;
  o.invoke = invoke;
  o.match = &MatchSelf;
  // The member is copied to the heap under shared ownership, since callers pass locals of
  // BindRowClass that are gone when a script calls the accessor.
  o.callable = std::make_shared<RowMember>(member);
  o.method = true;
  o.minArgs = args;
  o.maxArgs = args;
  o.signature = std::move(signature);
  return o;
}

// Walks the schema once and adds Id, then the columns, then the families. Each member starts from
// a copy of `base` and sets just the pointer it needs, so GetColumn finds a Column and
// GetFamilyValue a Family.
void BindRowClass(lua_State* L, const RowSchema& schema, lua::ClassInfo& cls, SchemaDataRow* (*toRow)(void*)) {
  const RowMember base{&cls, toRow, nullptr, nullptr};
  // Descriptions come from the schema, like the members themselves.
  const std::string table(schema.TableName());
  lua::DocumentClass(cls, "One row of the " + table + " data table (Assets/GameMain/DataTables/.../" + table +
                              ".bytes); read it from the data-table helper's lookups.");
  // The null setter is what makes Id read-only to scripts, unlike the columns below, which each
  // get one.
  lua::AddProperty(L, cls, "Id", Accessor(base, &GetId, 1, "() -> " + lua::Stack<std::int32_t>::Name()), nullptr,
                   false);
  lua::DocumentMember(cls, "The row's id: text cell 1 of its line, the key the table's lookups take.", {});
  for (const ColumnSchema& column : schema.Columns) {
    RowMember m = base;
    m.Column = &column;  // schemas are static: the pointer outlives every environment
    const std::string type = TypeName(column.Type);
    // Two arguments: the row itself and the new value. The signature names only the value, as self
    // is implied.
    const lua::Overload set = Accessor(m, &SetColumn, 2, "(" + type + ")");
    lua::AddProperty(L, cls, std::string(column.Name), Accessor(m, &GetColumn, 1, "() -> " + type), &set, false);
    lua::DocumentMember(cls,
                        "Text cell " + std::to_string(column.Cell) + " of the row's line, as " + type +
                            "; assigning changes only this loaded row.",
                        {});
  }
  for (const FamilySchema& family : schema.Families) {
    RowMember m = base;
    m.Family = &family;
    const std::string stem(family.Stem);
    const std::string type = TypeName(family.ValueType);
    const std::string keyed = "(" + lua::Stack<std::int32_t>::Name() + ") -> " + type;
    std::string numbers;
    // Builds the list for the description: stem Item with numbers 1 and 2 gives "Item_1, Item_2".
    // The comma is left out while the string is still empty.
    for (const FamilyMember& member : family.Members) {
      numbers += (numbers.empty() ? "" : ", ") + stem + "_" + std::to_string(member.Number);
    }
    // For a stem Item the scripts get Item_Count, GetItem_(number) and GetItem_At(index), next to
    // the column properties added above.
    lua::AddProperty(L, cls, stem + "_Count",
                     Accessor(m, &GetFamilyCount, 1, "() -> " + lua::Stack<std::int32_t>::Name()), nullptr, false);
    lua::DocumentMember(cls, "How many of the numbered columns " + numbers + " this row holds.", {});
    lua::AddMethod(L, cls, "Get" + stem + "_", Accessor(m, &GetFamilyValue<false>, 2, keyed));
    lua::DocumentMember(cls,
                        "The value of column " + stem + "_<number>; raises \"Get" + stem +
                            "_ with invalid id '<number>'.\" for a number the row lacks.",
                        {"number"});
    lua::AddMethod(L, cls, "Get" + stem + "_At", Accessor(m, &GetFamilyValue<true>, 2, keyed));
    lua::DocumentMember(cls, "The value of the row's " + stem + " columns at a zero-based index, in number order.",
                        {"index"});
  }
}

// The only code per row class: its identity and the cast of its instances.
template <class Row>
void RegisterRowClass(lua_State* L) {
  const RowSchema& schema = Row::StaticSchema();
  lua::ClassInfo& cls = lua::BeginClass(L, lua::TypeIdOf<Row>(), typeid(Row), schema.RowType.Name, false);
  lua::ClassName<Row>::value = cls.name;
  // The lambda captures nothing, so it converts to the plain function pointer BindRowClass takes.
  // It casts to Row first and lets the return convert to the base; going straight from void* to
  // SchemaDataRow would skip any pointer adjustment between the two.
  BindRowClass(L, schema, cls, [](void* p) -> SchemaDataRow* { return static_cast<Row*>(p); });
}

// Holds the row classes as a compile-time list, so that binding, lookup by schema and counting all
// expand from the same names.
template <class... Rows>
struct RowClassList {
  // The comma fold runs strictly left to right, so classes are registered in list order.
  static void Bind(lua_State* L) { (RegisterRowClass<Rows>(L), ...); }
  static const std::type_info* TypeOf(const RowSchema& schema) {
    // Schemas are compared by address, not content: only the object returned by StaticSchema() is
    // recognised, and a copy of it gives null. The fold over || stops at the first match, which
    // also sets `found`.
    const std::type_info* found = nullptr;
    (void)((&Rows::StaticSchema() == &schema ? (found = &typeid(Rows), true) : false) || ...);
    return found;
  }
  static constexpr std::size_t Count = sizeof...(Rows);
};

// Every row class, in the registry's order.
using AllRowClasses = RowClassList<
    DRGameRoleNecessarilyEvent, DRGameRoleRandomEventBase, DRGameRoleRandomEvent, DRGameRoleRandomEventOptionInfo,
    DRRoleOccupation, DRRoleSchoolAssociation, DRGameRolePetInfo, DRGameFamilyNecessarilyEvent,
    DRGameFamilyRandomEventBase, DRGameFamilyRandomEvent, DRGameFamilyRandomEventOptionInfo, DRFamilyHeirloomItemInfo,
    DRGameInvestSceneData, DRGameInvestHouseInfo, DRGameInvestBusinessInfo, DRGameInvestRoleOccupation,
    DRGameInvestBusinessServantInfo, DRGameBuffInfo, DRGameActivityInfo, DRGameAchievementInfo,
    DRGameLifeTreeGiftItemInfo, DRGameLifeTreeSystemPanelInfo, DRUIForm, DRSound, DRMusic, DRUISound, DRSystemSound,
    DRScene, DRModel, DREntity, DRRoleHeadInfo, DRSelectRoleInfo>;

}  // namespace

// The check comes before Bind, so a registry class absent from the list throws std::logic_error
// before any row class has been registered.
void RegisterDataRowsLua(lua_State* L) {
  // The list above and the registry must name the same classes.
  for (const RowSchema* schema : DataRowRegistry::All())
    if (!AllRowClasses::TypeOf(*schema))
      throw std::logic_error("Row class '" + std::string(schema->ClassName) + "' has no Lua binding.");
  static_assert(AllRowClasses::Count == 32);
  AllRowClasses::Bind(L);
}

// The result is the key PushDataRowClass uses to find the class in an environment.
const std::type_info* DataRowClassType(const RowSchema& schema) { return AllRowClasses::TypeOf(schema); }

void PushDataRowClass(lua_State* L, const RowSchema& schema) {
  const std::type_info* type = DataRowClassType(schema);
  // An unknown schema and a class not yet registered in this environment both end as a null `cls`,
  // and so raise the same error.
  const lua::ClassInfo* cls = type ? lua::Bindings::Of(L).FindDynamic(*type) : nullptr;
  if (!cls) {
    luaL_error(L, "row class '%s' is not registered in this Lua environment", std::string(schema.RowType.Name).c_str());
    return;
  }
  // classTable is a reference into the Lua registry; exactly one value is left on the stack.
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls->classTable);
}

}  // namespace Brackenly
