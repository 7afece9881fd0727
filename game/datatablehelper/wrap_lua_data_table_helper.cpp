// Binding of the data-table helper: the operations, the fifty lookups from
// their list, the two enumerations from the helper's row classes.
#include "game/datatablehelper/wrap_lua_data_table_helper.h"

#include <string>
#include <vector>

#include "game/datatable/data_row_class_ref.h"
#include "game/datatable/wrap_data_rows.h"
#include "game/datatablehelper/lua_data_table_helper.h"
#include "lua/binding/binding.h"

namespace Brackenly {
namespace {

std::vector<DataRowClassRef> ClassRefs(const std::vector<const RowSchema*>& types) {
  std::vector<DataRowClassRef> refs;
  refs.reserve(types.size());
  for (const RowSchema* type : types) refs.push_back(DataRowClassRef{type});
  return refs;
}

// Enumeration names are the data-table names of the row classes, in value order.
template <class E>
void BindLoadedTableEnum(lua_State* L, const char* qualified, const std::vector<const RowSchema*>& types) {
  lua::EnumBuilder<E> builder(L, qualified);
  for (std::size_t v = 0; v < types.size(); ++v)
    builder.Value(std::string(types[v]->TableName()), static_cast<E>(v));
}

}  // namespace

void RegisterLuaDataTableHelperLua(lua_State* L) {
  if (!lua::Bindings::Of(L).FindDynamic(typeid(DRSound))) RegisterDataRowsLua(L);

  BindLoadedTableEnum<LoadedDataTableType>(L, "Brackenly.LoadedDataTableType", LuaDataTableHelper::GlobalRowClasses());
  BindLoadedTableEnum<LoadedStoryDataTableType>(L, "Brackenly.LoadedStoryDataTableType",
                                                LuaDataTableHelper::StoryRowClasses());

  lua::ClassBuilder<LoadedDataTableData>(L, "Brackenly.LoadedDataTableData")
      .Constructor<>()
      .Property("TableDataType", &LoadedDataTableData::TableDataType, &LoadedDataTableData::TableDataType)
      .Property("TableDataId", &LoadedDataTableData::TableDataId, &LoadedDataTableData::TableDataId)
      .Property("FileName", &LoadedDataTableData::FileName, &LoadedDataTableData::FileName);

  using H = LuaDataTableHelper;
  lua::ClassBuilder<H> builder(L, "Brackenly.LuaDataTableHelper");
  builder.Constant("GameDataTablesPath", std::string(H::GameDataTablesPath))
      .Property("LoadedDataTableScript", [](const H& h) { return ClassRefs(h.LoadedDataTableScript()); })
      .Property("LoadedStoryDataTableScript", [](const H& h) { return ClassRefs(h.LoadedStoryDataTableScript()); })
      .Method("Initialize", &H::Initialize)
      .Method("LuaSetInit", &H::LuaSetInit)
      .Method("Shutdown", &H::Shutdown)
      .Method("LoadAllGameDataTable", &H::LoadAllGameDataTable)
      .Method("DestroyAllGameDataTable", &H::DestroyAllGameDataTable)
      .Method("LoadAllGameStoryDataTable", &H::LoadAllGameStoryDataTable)
      .Method("DestroyDataTable", &H::DestroyDataTable)
      .Method("DestroyGameStoryDataTable", &H::DestroyGameStoryDataTable);
#define BRK_BIND_LOOKUP(Stem, Row) \
  builder.Method("Get" #Stem, &H::Get##Stem).Method("GetAll" #Stem, &H::GetAll##Stem);
  BRK_GLOBAL_ROW_LOOKUPS(BRK_BIND_LOOKUP)
  BRK_STORY_ROW_LOOKUPS(BRK_BIND_LOOKUP)
#undef BRK_BIND_LOOKUP
}

}  // namespace Brackenly
