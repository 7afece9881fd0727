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

// Converts raw schema pointers into DataRowClassRef values, the form in which the two Script
// properties below hand row classes to Lua. Order and length follow the input, so the type at
// index 2 stays at index 2 of the result.
std::vector<DataRowClassRef> ClassRefs(const std::vector<const RowSchema*>& types) {
  std::vector<DataRowClassRef> refs;
  refs.reserve(types.size());
  for (const RowSchema* type : types) refs.push_back(DataRowClassRef{type});
  return refs;
}

// Enumeration names are the data-table names of the row classes, in value order.
template <class E>
void BindLoadedTableEnum(lua_State* L, const char* qualified, const char* summary,
                         const std::vector<const RowSchema*>& types) {
  // One instantiation binds one C++ enumeration. Its values are not checked against the list, so E
  // has to declare its members in the order of the row classes.
  lua::EnumBuilder<E> builder(L, qualified);
  builder.Doc(summary);
  // The value of a name is its index: the first table becomes 0, the second 1, and so on.
  // Inserting a class in the middle of the list therefore renumbers every table after it, for
  // scripts and for C++ alike.
  for (std::size_t v = 0; v < types.size(); ++v)
    builder.Value(std::string(types[v]->TableName()), static_cast<E>(v));
}

}  // namespace

void RegisterLuaDataTableHelperLua(lua_State* L) {
  // DRSound stands for the whole set of row classes: if this Lua state knows it, the others are
  // taken as registered too and the step is skipped.
  if (!lua::Bindings::Of(L).FindDynamic(typeid(DRSound))) RegisterDataRowsLua(L);

  // The names come from the helper's own list, so a table added there shows up in Lua without an
  // edit here.
  BindLoadedTableEnum<LoadedDataTableType>(
      L, "Brackenly.LoadedDataTableType",
      "The global tables by data-table name, as the data-table helper's functions report them.",
      LuaDataTableHelper::GlobalRowClasses());
  // Story tables are numbered from 0 again, so a type value alone does not identify a table. Value
  // 0 with TableDataId 1 is the first global table; with TableDataId 2 it is the first story
  // table.
  BindLoadedTableEnum<LoadedStoryDataTableType>(
      L, "Brackenly.LoadedStoryDataTableType",
      "A story's tables by data-table name, as the data-table helper's functions report them.",
      LuaDataTableHelper::StoryRowClasses());

  // Each Doc text belongs to the entry added just before it, the first one to the class itself, so
  // an entry moved within the chain has to take its Doc along.
  lua::ClassBuilder<LoadedDataTableData>(L, "Brackenly.LoadedDataTableData")
      .Doc("What one table load reports: its type, whether global or story, and its data-table name.")
      .Constructor<>()
      .Doc("Makes an empty record.")
      .Property("TableDataType", &LoadedDataTableData::TableDataType, &LoadedDataTableData::TableDataType)
      .Doc("The table's LoadedDataTableType or LoadedStoryDataTableType value.")
      .Property("TableDataId", &LoadedDataTableData::TableDataId, &LoadedDataTableData::TableDataId)
      .Doc("1 for a global table, 2 for a story table.")
      .Property("FileName", &LoadedDataTableData::FileName, &LoadedDataTableData::FileName)
      .Doc("The data-table name loaded, such as \"RoleOccupation_Story1\".");

  using H = LuaDataTableHelper;
  // Kept in a named variable because the lookup macros further down go on adding methods to it. No
  // constructor is bound, so this registration gives scripts no way to create a helper of their
  // own.
  lua::ClassBuilder<H> builder(L, "Brackenly.LuaDataTableHelper");
  builder.Doc("Loads the game's global and story data tables and reads their rows by id.");
  // The two Script properties go through lambdas because the helper returns schema pointers that
  // ClassRefs has to convert first. The list is built anew at each read, so a script that loops
  // over it does better to fetch it once.
  builder.Constant("GameDataTablesPath", std::string(H::GameDataTablesPath))
      .Doc("The folder of the global tables (\"GameInternal\").")
      .Property("LoadedDataTableScript", [](const H& h) { return ClassRefs(h.LoadedDataTableScript()); })
      .Doc("The global tables' row classes, in LoadedDataTableType order.")
      .Property("LoadedStoryDataTableScript", [](const H& h) { return ClassRefs(h.LoadedStoryDataTableScript()); })
      .Doc("A story's tables' row classes, in LoadedStoryDataTableType order.")
      .Method("Initialize", &H::Initialize)
      .Doc("Subscribes to the table-load events; LuaMgr:StartUpLuaDataTableHelper() calls it once for you.")
      .Method("LuaSetInit", &H::LuaSetInit)
      .Doc("Sets the functions told about each table load.",
           {"onLoaded: fun(tableType: integer, tableId: integer, fileName: string)",
            "onFailed: fun(tableType: integer, tableId: integer, fileName: string)"})
      .Method("Shutdown", &H::Shutdown)
      .Doc("Forgets both functions.")
      .Method("LoadAllGameDataTable", &H::LoadAllGameDataTable)
      .Doc("Loads the global tables from \"GameInternal\", in LoadedDataTableType order.")
      .Method("DestroyAllGameDataTable", &H::DestroyAllGameDataTable)
      .Doc("Destroys every loaded global table.")
      .Method("LoadAllGameStoryDataTable", &H::LoadAllGameStoryDataTable)
      .Doc("Loads every table of a story from the folder of that name.", {"storyName"})
      .Method("DestroyDataTable", &H::DestroyDataTable)
      .Doc("Destroys the table of that data-table name.", {"directoryPath", "fileName"})
      .Method("DestroyGameStoryDataTable", &H::DestroyGameStoryDataTable)
      .Doc("Destroys the story table \"<fileName>_<storyName>\" (fileName: a LoadedStoryDataTableType name).",
           {"storyName", "fileName"});
// For a stem X this binds "GetX" to H::GetX and "GetAllX" to H::GetAllX, so the helper must
// declare both or the build fails. Row is used only in the Doc texts, and the macro brings its own
// closing semicolon.
#define BRK_BIND_GLOBAL_LOOKUP(Stem, Row)                                                  \
  builder.Method("Get" #Stem, &H::Get##Stem)                                               \
      .Doc("The " #Row " row of that id from the loaded global table, or nil.", {"rowId"}) \
      .Method("GetAll" #Stem, &H::GetAll##Stem)                                            \
      .Doc("Every " #Row " row of the loaded global table in file order, or nil when it is not loaded.");
// The story counterpart: both methods take the story name, and the single-row lookup takes it
// before the row id.
#define BRK_BIND_STORY_LOOKUP(Stem, Row)                                                                  \
  builder.Method("Get" #Stem, &H::Get##Stem)                                                              \
      .Doc("The " #Row " row of that id from the story's loaded table, or nil.", {"storyName", "rowId"})  \
      .Method("GetAll" #Stem, &H::GetAll##Stem)                                                           \
      .Doc("Every " #Row " row of the story's loaded table in file order, or nil when it is not loaded.", \
           {"storyName"});
  // Each list macro applies the macro it is given to its entries, so a lookup added to a list
  // reaches Lua from here. The expansion has to stay inside this function, as it refers to the
  // local names builder and H.
  BRK_GLOBAL_ROW_LOOKUPS(BRK_BIND_GLOBAL_LOOKUP)
  BRK_STORY_ROW_LOOKUPS(BRK_BIND_STORY_LOOKUP)
#undef BRK_BIND_GLOBAL_LOOKUP
#undef BRK_BIND_STORY_LOOKUP
}

}  // namespace Brackenly
