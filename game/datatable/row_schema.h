// The declarative column schema of a row class: one static table per class
// lists every column (name, text cell, type, field), the text cells the row
// does not read, and its numbered column families. The text and binary
// parsers, the text and binary writers, the table tool and the Lua binding
// all work from it.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "framework/datatable/data_row_base.h"
#include "game/datatable/data_types.h"
#include "game/datatable/property_array.h"

namespace Brackenly {

class SchemaDataRow;

// The seven column types of data rows.
enum class ColumnType : std::uint8_t { Int, Byte, Bool, Float, String, IntList, IntListList };

// "int", "byte", "bool", "float", "string", "int list", "int list of lists".
std::string_view ColumnTypeName(ColumnType type);

template <class T>
struct ColumnTypeOf;
template <> struct ColumnTypeOf<std::int32_t> { static constexpr ColumnType Value = ColumnType::Int; };
template <> struct ColumnTypeOf<std::uint8_t> { static constexpr ColumnType Value = ColumnType::Byte; };
template <> struct ColumnTypeOf<bool> { static constexpr ColumnType Value = ColumnType::Bool; };
template <> struct ColumnTypeOf<float> { static constexpr ColumnType Value = ColumnType::Float; };
template <> struct ColumnTypeOf<std::string> { static constexpr ColumnType Value = ColumnType::String; };
template <> struct ColumnTypeOf<IntList> { static constexpr ColumnType Value = ColumnType::IntList; };
template <> struct ColumnTypeOf<IntListList> { static constexpr ColumnType Value = ColumnType::IntListList; };

// A read-only view of one column value of a row; alternatives in ColumnType order.
using ColumnValueRef = std::variant<const std::int32_t*, const std::uint8_t*, const bool*, const float*,
                                    const std::string*, const IntList*, const IntListList*>;
// An owned column value, for setters; alternatives in ColumnType order.
using ColumnValue = std::variant<std::int32_t, std::uint8_t, bool, float, std::string, IntList, IntListList>;

struct ColumnSchema {
  std::string_view Name;  // the property name, e.g. "AssetName"
  int Cell;               // text cell index
  ColumnType Type;
  void* (*Field)(SchemaDataRow& row);  // the property's storage in a row of this class

  template <class T>
  T& Ref(SchemaDataRow& row) const {
    return *static_cast<T*>(Field(row));
  }
  template <class T>
  const T& Ref(const SchemaDataRow& row) const {
    return *static_cast<const T*>(Field(const_cast<SchemaDataRow&>(row)));
  }
  // The value, by reference, for readers such as the Lua binding.
  ColumnValueRef Get(const SchemaDataRow& row) const;
  // Assigns the value; throws FrameworkException if its type is not this column's.
  void Set(SchemaDataRow& row, ColumnValue value) const;
};

// One numbered column of a family: its number and its index in Columns.
struct FamilyMember {
  std::int32_t Number;
  int ColumnIndex;
};

// A numbered column family (stem "Condition": Condition_Count,
// GetCondition_, GetCondition_At).
struct FamilySchema {
  std::string_view Stem;
  ColumnType ValueType;
  std::span<const FamilyMember> Members;  // ascending numbers
  void* (*Array)(SchemaDataRow& row);     // the row's PropertyArray<value type>

  std::int32_t Count(const SchemaDataRow& row) const;
  // Get<Stem>_(id) and Get<Stem>_At(index), with their exact error messages.
  ColumnValueRef Get(const SchemaDataRow& row, std::int32_t id) const;
  ColumnValueRef GetAt(const SchemaDataRow& row, std::int32_t index) const;
  // Rebuilds the row's pairs from the numbered properties.
  void Generate(SchemaDataRow& row, std::span<const ColumnSchema> columns) const;
};

struct RowSchema {
  std::string_view ClassName;  // "DRSound"
  framework::DataRowType RowType;  // full name "Brackenly.DRSound" and factory
  std::span<const ColumnSchema> Columns;  // every column but Id, in binary order
  std::span<const int> UnreadCells;       // text cells after cell 1 that are not read
  std::span<const FamilySchema> Families;
  int MinCellCount;  // cells a text row needs: last used cell + 1

  // The data-table name of an unnamed table: ClassName without "DR".
  std::string_view TableName() const { return ClassName.substr(2); }
  const ColumnSchema* FindColumn(std::string_view name) const;
  // Makes an empty row of this class.
  std::shared_ptr<SchemaDataRow> CreateRow() const;
};

// Field accessor for member `Member` of row class `Row`.
template <class Row, auto Member>
void* FieldOf(SchemaDataRow& row) {
  return &(static_cast<Row&>(row).*Member);
}

template <class Row, auto Member>
constexpr ColumnSchema MakeColumn(std::string_view name, int cell) {
  using T = std::remove_cvref_t<decltype(std::declval<Row&>().*Member)>;
  return ColumnSchema{name, cell, ColumnTypeOf<T>::Value, &FieldOf<Row, Member>};
}

template <class Row, auto Member, class T>
constexpr FamilySchema MakeFamily(std::string_view stem, std::span<const FamilyMember> members) {
  return FamilySchema{stem, ColumnTypeOf<T>::Value, members, &FieldOf<Row, Member>};
}

template <class Row>
std::shared_ptr<framework::DataRowBase> CreateRowOf() {
  return std::make_shared<Row>();
}

// Lets tables make rows of class `Row` in their own blocks.
template <class Row>
RowSchema WithPlacement(RowSchema schema) {
  schema.RowType.Size = sizeof(Row);
  schema.RowType.Align = alignof(Row);
  schema.RowType.Construct = [](void* storage) -> framework::DataRowBase* { return new (storage) Row(); };
  schema.RowType.Destroy = [](void* storage) { static_cast<Row*>(storage)->~Row(); };
  return schema;
}

// Builds a schema and derives MinCellCount from its cells.
RowSchema MakeRowSchema(std::string_view className, std::string_view fullName,
                        std::shared_ptr<framework::DataRowBase> (*create)(), std::span<const ColumnSchema> columns,
                        std::span<const int> unreadCells, std::span<const FamilySchema> families = {});

}  // namespace Brackenly

// Inside a schema function with `using Row = <class>;`: a column whose
// property name is the member's name, so the two cannot drift apart.
#define BRK_COLUMN(member, cell) ::Brackenly::MakeColumn<Row, &Row::member>(#member, cell)
// The schema of row class `cls` (a static local of its Schema function).
#define BRK_ROW_SCHEMA(cls, columns, unread, ...)                                                   \
  ::Brackenly::WithPlacement<cls>(::Brackenly::MakeRowSchema(#cls, "Brackenly." #cls, &::Brackenly::CreateRowOf<cls>, \
                                                             columns, unread __VA_OPT__(, ) __VA_ARGS__))

namespace Brackenly {
// The most text cells a schema may use (the text parser keeps them on the stack).
inline constexpr int kMaxSchemaCells = 64;
// Checks a schema's invariants: columns in ascending cells (binary order is
// text order), every cell from 0 to the last used one either read once or
// listed as unread, family members named "<Stem>_<n>" of the family's type.
// Returns the first problem found, or an empty string.
std::string ValidateRowSchema(const RowSchema& schema);
}  // namespace Brackenly
