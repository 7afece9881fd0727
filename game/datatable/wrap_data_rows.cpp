// The binding of the row classes is generated from their schemas: one
// template walks a class's columns and families, and one list of classes
// instantiates it, so adding a column to a schema is all a binding needs.
#include "game/datatable/wrap_data_rows.h"

#include <string>

#include "game/datatable/data_row_registry.h"
#include "game/datatable/rows_economy.h"
#include "game/datatable/rows_family.h"
#include "game/datatable/rows_presentation.h"
#include "game/datatable/rows_role.h"
#include "lua/binding/binding.h"

namespace Brackenly {
namespace {

template <class T>
struct Tag {
  using Type = T;
};

// Calls f(Tag<V>) with the C++ type V of a column type.
template <class F>
void WithValueType(ColumnType type, F&& f) {
  switch (type) {
    case ColumnType::Int: f(Tag<std::int32_t>{}); return;
    case ColumnType::Byte: f(Tag<std::uint8_t>{}); return;
    case ColumnType::Bool: f(Tag<bool>{}); return;
    case ColumnType::Float: f(Tag<float>{}); return;
    case ColumnType::String: f(Tag<std::string>{}); return;
    case ColumnType::IntList: f(Tag<IntList>{}); return;
    case ColumnType::IntListList: f(Tag<IntListList>{}); return;
  }
}

// A read/write property per column. Absent lists read as nil; an absent
// inner list of a list of lists is a nil element.
template <class Row>
void BindColumn(lua::ClassBuilder<Row>& builder, const ColumnSchema& column) {
  const ColumnSchema* c = &column;  // schemas are static: the pointer outlives every environment
  WithValueType(column.Type, [&](auto tag) {
    using V = typename decltype(tag)::Type;
    builder.Property(
        std::string(column.Name), [c](const Row& row) -> const V& { return c->Ref<V>(row); },
        [c](Row& row, V value) { c->Ref<V>(row) = std::move(value); });
  });
}

// <Stem>_Count, Get<Stem>_(id) and Get<Stem>_At(index); bad ids and indices
// raise the family's own messages.
template <class Row>
void BindFamily(lua::ClassBuilder<Row>& builder, const FamilySchema& family) {
  const FamilySchema* f = &family;
  const std::string stem(family.Stem);
  builder.Property(stem + "_Count", [f](const Row& row) { return f->Count(row); });
  WithValueType(family.ValueType, [&](auto tag) {
    using V = typename decltype(tag)::Type;
    builder.Method("Get" + stem + "_",
                   [f](const Row& row, std::int32_t id) -> const V& { return *std::get<const V*>(f->Get(row, id)); });
    builder.Method("Get" + stem + "_At", [f](const Row& row, std::int32_t index) -> const V& {
      return *std::get<const V*>(f->GetAt(row, index));
    });
  });
}

template <class Row>
void BindRowClass(lua_State* L) {
  const RowSchema& schema = Row::StaticSchema();
  lua::ClassBuilder<Row> builder(L, schema.RowType.Name);
  builder.Property("Id", [](const Row& row) { return row.Id(); });
  for (const ColumnSchema& column : schema.Columns) BindColumn(builder, column);
  for (const FamilySchema& family : schema.Families) BindFamily(builder, family);
}

template <class... Rows>
struct RowClassList {
  static void Bind(lua_State* L) { (BindRowClass<Rows>(L), ...); }
  static const std::type_info* TypeOf(const RowSchema& schema) {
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

void RegisterDataRowLuaClasses(lua_State* L) {
  // The list above and the registry must name the same classes.
  for (const RowSchema* schema : DataRowRegistry::All())
    if (!AllRowClasses::TypeOf(*schema))
      throw std::logic_error("Row class '" + std::string(schema->ClassName) + "' has no Lua binding.");
  static_assert(AllRowClasses::Count == 32);
  AllRowClasses::Bind(L);
}

const std::type_info* DataRowClassType(const RowSchema& schema) { return AllRowClasses::TypeOf(schema); }

void PushDataRowClass(lua_State* L, const RowSchema& schema) {
  const std::type_info* type = DataRowClassType(schema);
  const lua::ClassInfo* cls = type ? lua::Bindings::Of(L).FindDynamic(*type) : nullptr;
  if (!cls) {
    luaL_error(L, "row class '%s' is not registered in this Lua environment", std::string(schema.RowType.Name).c_str());
    return;
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls->classTable);
}

}  // namespace Brackenly
