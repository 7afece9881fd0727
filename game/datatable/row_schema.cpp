/*
 * Turns the type-erased column and family tables of a row class into typed access to a row, and
 * builds and checks those tables. A column or family holds a ColumnType and a function returning a
 * void pointer into the row; DispatchType maps the ColumnType back to a C++ type, and the
 * accessors cast the pointer with it. These casts are unchecked, so the tables have to be right:
 * MakeRowSchema computes the cell count without judging the cells, and ValidateRowSchema tests
 * them, relying on that count.
 */
#include "game/datatable/row_schema.h"

#include <algorithm>
#include <vector>

#include "framework/core/exception.h"
#include "game/datatable/schema_data_row.h"

namespace Brackenly {
namespace {

// Carries a type as a value, so that a generic lambda can learn T without a T being built.
template <class T>
struct Tag {
  using Type = T;
};

// Calls f(Tag<T>) for the C++ type of a column type.
template <class F>
decltype(auto) DispatchType(ColumnType type, F&& f) {
  switch (type) {
    case ColumnType::Int: return f(Tag<std::int32_t>{});
    case ColumnType::Byte: return f(Tag<std::uint8_t>{});
    case ColumnType::Bool: return f(Tag<bool>{});
    case ColumnType::Float: return f(Tag<float>{});
    case ColumnType::String: return f(Tag<std::string>{});
    case ColumnType::IntList: return f(Tag<IntList>{});
    case ColumnType::IntListList: break;
  }
  // IntListList, and a value without a case above, ends here. The calls of f must agree on one
  // return type, which is why the lambdas that yield a T pointer spell out ColumnValueRef.
  return f(Tag<IntListList>{});
}

}  // namespace

std::string_view ColumnTypeName(ColumnType type) {
  switch (type) {
    case ColumnType::Int: return "int";
    case ColumnType::Byte: return "byte";
    case ColumnType::Bool: return "bool";
    case ColumnType::Float: return "float";
    case ColumnType::String: return "string";
    case ColumnType::IntList: return "int list";
    case ColumnType::IntListList: break;
  }
  return "int list of lists";
}

ColumnValueRef ColumnSchema::Get(const SchemaDataRow& row) const {
  return DispatchType(Type, [&](auto tag) -> ColumnValueRef {
    using T = typename decltype(tag)::Type;
    return &Ref<T>(row);
  });
}

void ColumnSchema::Set(SchemaDataRow& row, ColumnValue value) const {
  // The index serves as type check because the alternatives follow ColumnType order: std::uint8_t
  // has index 1, as Byte does. Nothing is converted, so an std::int32_t is refused for a Byte
  // column, and the row is still unchanged when this throws.
  if (value.index() != static_cast<std::size_t>(Type))
    throw framework::FrameworkException("Invalid value for column '" + std::string(Name) + "'; expected " +
                                        std::string(ColumnTypeName(Type)) + ".");
  DispatchType(Type, [&](auto tag) {
    using T = typename decltype(tag)::Type;
    Ref<T>(row) = std::move(std::get<T>(value));
  });
}

std::int32_t FamilySchema::Count(const SchemaDataRow& row) const {
  return DispatchType(ValueType, [&](auto tag) {
    using T = typename decltype(tag)::Type;
    // Array takes a mutable row, hence the const_cast; casting the result to a const array keeps
    // the access read-only.
    return static_cast<const PropertyArray<T>*>(Array(const_cast<SchemaDataRow&>(row)))->Count();
  });
}

// Here id is the number from the column name, so Condition_2 is asked for with 2; GetAt takes a
// position instead.
ColumnValueRef FamilySchema::Get(const SchemaDataRow& row, std::int32_t id) const {
  return DispatchType(ValueType, [&](auto tag) -> ColumnValueRef {
    using T = typename decltype(tag)::Type;
    return &static_cast<const PropertyArray<T>*>(Array(const_cast<SchemaDataRow&>(row)))->Get(id);
  });
}

ColumnValueRef FamilySchema::GetAt(const SchemaDataRow& row, std::int32_t index) const {
  return DispatchType(ValueType, [&](auto tag) -> ColumnValueRef {
    using T = typename decltype(tag)::Type;
    return &static_cast<const PropertyArray<T>*>(Array(const_cast<SchemaDataRow&>(row)))->GetAt(index);
  });
}

void FamilySchema::Generate(SchemaDataRow& row, std::span<const ColumnSchema> columns) const {
  DispatchType(ValueType, [&](auto tag) {
    using T = typename decltype(tag)::Type;
    auto* array = static_cast<PropertyArray<T>*>(Array(row));
    // Without this, a second Generate on the same row would add its pairs to the old ones.
    array->Clear();
    // ColumnIndex is used without a bounds check, so columns must be the Columns of the schema
    // that owns this family.
    for (const FamilyMember& member : Members)
      array->Add(member.Number, columns[static_cast<std::size_t>(member.ColumnIndex)].Ref<T>(row));
  });
}

// Exact, case-sensitive match. Returns null for an unknown name and also for "Id", which has no
// entry in Columns.
const ColumnSchema* RowSchema::FindColumn(std::string_view name) const {
  for (const ColumnSchema& column : Columns)
    if (column.Name == name) return &column;
  return nullptr;
}

std::shared_ptr<SchemaDataRow> RowSchema::CreateRow() const {
  return std::static_pointer_cast<SchemaDataRow>(RowType.Create());
}

RowSchema MakeRowSchema(std::string_view className, std::string_view fullName,
                        std::shared_ptr<framework::DataRowBase> (*create)(), std::span<const ColumnSchema> columns,
                        std::span<const int> unreadCells, std::span<const FamilySchema> families) {
  // Starting at 1 gives even a schema without columns two cells. Unread cells count as well; a
  // highest cell of 9 gives a count of 10.
  int last = 1;  // Id
  for (const ColumnSchema& column : columns) last = std::max(last, column.Cell);
  for (int cell : unreadCells) last = std::max(last, cell);
  return RowSchema{className, framework::DataRowType{fullName, create}, columns, unreadCells, families, last + 1};
}

std::string ValidateRowSchema(const RowSchema& schema) {
  std::string where = std::string(schema.ClassName) + ": ";
  if (schema.MinCellCount > kMaxSchemaCells) return where + "too many cells";
  std::vector<int> uses(static_cast<std::size_t>(schema.MinCellCount), 0);
  uses[0] = uses[1] = 1;
  int previous = 1;
  for (const ColumnSchema& column : schema.Columns) {
    // Strictly ascending from 1, so a duplicate, reserved or negative cell is refused before it is
    // used as an index.
    if (column.Cell <= previous) return where + "column '" + std::string(column.Name) + "' is not after the one before";
    previous = column.Cell;
    ++uses[static_cast<std::size_t>(column.Cell)];
  }
  for (int cell : schema.UnreadCells) {
    if (cell < 2) return where + "unread cell " + std::to_string(cell) + " is cell 0 or Id";
    ++uses[static_cast<std::size_t>(cell)];
  }
  // A count of 0 is a gap, 2 or more a cell claimed twice. Dropping 14 from the unread cells of
  // DRGameBuffInfo would give "cell 14 is used 0 times".
  for (std::size_t cell = 0; cell < uses.size(); ++cell)
    if (uses[cell] != 1) return where + "cell " + std::to_string(cell) + " is used " + std::to_string(uses[cell]) + " times";
  for (const FamilySchema& family : schema.Families) {
    // Restarts for each family; the first number must be at least 1.
    std::int32_t previousNumber = 0;
    for (const FamilyMember& member : family.Members) {
      if (member.ColumnIndex < 0 || static_cast<std::size_t>(member.ColumnIndex) >= schema.Columns.size())
        return where + "family '" + std::string(family.Stem) + "' names a missing column";
      const ColumnSchema& column = schema.Columns[static_cast<std::size_t>(member.ColumnIndex)];
      std::string expected = std::string(family.Stem) + "_" + std::to_string(member.Number);
      // A wrong name, type or order gives the same message, so the two names in it can be equal.
      if (column.Name != expected || column.Type != family.ValueType || member.Number <= previousNumber)
        return where + "family member '" + std::string(column.Name) + "' does not match '" + expected + "'";
      previousNumber = member.Number;
    }
  }
  return {};
}

}  // namespace Brackenly
