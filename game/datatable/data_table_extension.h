// Text-cell parsers of data tables and the operations that create, read and
// destroy a table from its data-table name ("Sound", "RoleOccupation_Story1").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <any>

#include "framework/datatable/data_table_collection.h"
#include "framework/datatable/data_table_manager.h"
#include "game/datatable/data_types.h"

namespace Brackenly {

struct RowSchema;

// What a data-table name denotes: the row class and the optional table name.
struct DataTableNameParts {
  const RowSchema* Schema = nullptr;
  std::optional<std::string> Name;
};

// Every parser takes one cell's text (quotes already trimmed) and throws
// framework::FrameworkException ("Invalid <type> '<text>'; expected ...") when
// the text does not parse. List parsers return nullopt ("absent") for an
// empty cell or "null" in any letter case.
class DataTableExtension {
 public:
  static constexpr std::string_view DataRowClassPrefixName = "Brackenly.DR";
  static constexpr char DataSplitSeparators[] = {'\t'};
  static constexpr char DataTrimSeparators[] = {'"'};
  // Priority of the reads LoadDataTable starts in the data-table manager.
  static constexpr int LoadDataTablePriority = 100;

  // --- single values ---
  // "True"/"False" in any case, surrounding white space allowed.
  static bool ParseBoolean(std::string_view text);
  // Decimal integers with optional sign and surrounding white space, range-checked.
  static std::uint8_t ParseByte(std::string_view text);
  static std::int8_t ParseSByte(std::string_view text);
  static std::int16_t ParseInt16(std::string_view text);
  static std::uint16_t ParseUInt16(std::string_view text);
  static std::int32_t ParseInt32(std::string_view text);
  static std::uint32_t ParseUInt32(std::string_view text);
  static std::int64_t ParseInt64(std::string_view text);
  static std::uint64_t ParseUInt64(std::string_view text);
  // Decimal numbers with '.' as the decimal point; exponent allowed.
  static float ParseSingle(std::string_view text);
  static double ParseDouble(std::string_view text);
  // Decimal number without exponent; at most 28 fractional digits kept.
  static Decimal ParseDecimal(std::string_view text);
  // Exactly one UTF-8 encoded character.
  static char32_t ParseChar(std::string_view text);
  // "yyyy-MM-dd", optionally followed by ' ' or 'T' and "HH:mm", "HH:mm:ss" or "HH:mm:ss.fffffff".
  static DateTime ParseDateTime(std::string_view text);

  // --- lists separated by "," ---
  static std::optional<std::vector<bool>> ParseBooleanArray(std::string_view text);
  static std::optional<std::vector<std::uint8_t>> ParseByteArray(std::string_view text);
  static std::optional<std::vector<std::int8_t>> ParseSByteArray(std::string_view text);
  static std::optional<std::vector<std::int16_t>> ParseInt16Array(std::string_view text);
  static std::optional<std::vector<std::uint16_t>> ParseUInt16Array(std::string_view text);
  static std::optional<std::vector<std::int32_t>> ParseInt32Array(std::string_view text);
  static std::optional<std::vector<std::uint32_t>> ParseUInt32Array(std::string_view text);
  static std::optional<std::vector<std::int64_t>> ParseInt64Array(std::string_view text);
  static std::optional<std::vector<std::uint64_t>> ParseUInt64Array(std::string_view text);
  static std::optional<std::vector<float>> ParseSingleArray(std::string_view text);
  static std::optional<std::vector<double>> ParseDoubleArray(std::string_view text);
  static std::optional<std::vector<Decimal>> ParseDecimalArray(std::string_view text);
  static std::optional<std::vector<char32_t>> ParseCharArray(std::string_view text);
  static std::optional<std::vector<std::string>> ParseStringArray(std::string_view text);
  static std::optional<std::vector<DateTime>> ParseDateTimeArray(std::string_view text);

  // --- lists separated by "|" ---
  static std::optional<std::vector<std::optional<std::vector<std::int32_t>>>> ParseInt32TwoArray(std::string_view text);
  static std::optional<std::vector<std::optional<std::vector<std::int64_t>>>> ParseInt64TwoArray(std::string_view text);
  static std::optional<std::vector<Vector2>> ParseVector2Array(std::string_view text);
  static std::optional<std::vector<Vector3>> ParseVector3Array(std::string_view text);
  static std::optional<std::vector<Vector4>> ParseVector4Array(std::string_view text);
  static std::optional<std::vector<Quaternion>> ParseQuaternionArray(std::string_view text);
  static std::optional<std::vector<Rect>> ParseRectArray(std::string_view text);
  static std::optional<std::vector<Color>> ParseColorArray(std::string_view text);
  static std::optional<std::vector<Color32>> ParseColor32Array(std::string_view text);

  // --- compound single values: "," parts, at least as many as components, extra parts ignored ---
  static Vector2 ParseVector2(std::string_view text);
  static Vector3 ParseVector3(std::string_view text);
  static Vector4 ParseVector4(std::string_view text);
  static Quaternion ParseQuaternion(std::string_view text);
  static Rect ParseRect(std::string_view text);
  static Color ParseColor(std::string_view text);
  static Color32 ParseColor32(std::string_view text);

  // --- cell helpers ---
  // Strips every leading and trailing double quote.
  static std::string_view TrimQuotes(std::string_view cell);
  // Empty or "null" in any letter case: an absent list.
  static bool IsAbsentList(std::string_view text);

  // --- data-table names ---
  // "Sound" -> (DRSound, no name); "RoleOccupation_Story1" -> (DRRoleOccupation,
  // "Story1"). nullopt for an empty name, more than two "_" parts or an
  // unknown row class.
  static std::optional<DataTableNameParts> ParseDataTableName(std::string_view dataTableName);
  // The data-table name of a row class and optional table name.
  static std::string MakeDataTableName(const RowSchema& schema, const std::optional<std::string>& name);

  // Creates the table `dataTableName` denotes and reads `assetBytes` (the
  // content of `dataTableAssetName`) into it. nullopt, and nothing created,
  // where the name is ignored (see ParseDataTableName). Throws
  // FrameworkException "Already exist data table '{0}'." if it exists.
  static std::optional<framework::DataTableReadResult> LoadDataTable(framework::DataTableCollection& dataTables,
                                                                     std::string_view dataTableName,
                                                                     std::string_view dataTableAssetName,
                                                                     std::string_view assetBytes,
                                                                     const void* userData = nullptr);
  // Creates the empty table `dataTableName` denotes (for loaders that read
  // later); null where the name is ignored.
  static framework::DataTable* CreateDataTable(framework::DataTableCollection& dataTables,
                                               std::string_view dataTableName);
  // Destroys the table `dataTableName` denotes; false if the name is ignored
  // or no such table exists. `dataTableAssetName` is not used.
  static bool DestroyDataTable(framework::DataTableCollection& dataTables, std::string_view dataTableName,
                               std::string_view dataTableAssetName);

  // Creates the table `dataTableName` denotes in the manager and starts the
  // read of `dataTableAssetName` at priority 100; completion is the manager's
  // load-data-table success or failure event carrying `userData`. Does
  // nothing, and reports nothing, where the name is ignored. Throws
  // FrameworkException "Already exist data table '{0}'." if it exists.
  static void LoadDataTable(framework::DataTableManager& dataTableComponent, std::string_view dataTableName,
                            const std::string& dataTableAssetName, std::any userData = {});
  // Destroys the table `dataTableName` denotes; false if the name is ignored
  // or no such table exists. `dataTableAssetName` is not used.
  static bool DestroyDataTable(framework::DataTableManager& dataTableComponent, std::string_view dataTableName,
                               std::string_view dataTableAssetName);
};

}  // namespace Brackenly
