/*
 * Holds rows in reading order beside an index from id to position, and fills both from text or
 * binary assets. Both readers follow the same path for a row: make an empty one, parse into it,
 * then add it under its id. A row that fails to parse or repeats an id is dropped and ends the
 * read with a failure result, while rows added before it stay.
 */
#include "framework/datatable/data_table.h"

#include <exception>
#include <utility>

#include "framework/core/binary_reader.h"
#include "framework/core/exception.h"

namespace framework {

DataTable::DataTable(const DataRowType& rowType, std::optional<std::string> name)
    : m_RowType(&rowType), m_Name(std::move(name)) {}

std::string DataTable::FullName() const {
  std::string full(m_RowType->Name);
  if (m_Name) {
    full += '.';
    full += *m_Name;
  }
  return full;
}

DataTable::RowPtr DataTable::GetDataRow(std::int32_t id) const {
  const std::optional<std::uint32_t> position = m_Index.Find(id);
  return position ? m_Rows[*position] : nullptr;
}

bool DataTable::AddDataRow(RowPtr row) {
  if (!row) return false;
  // The index gets the position the row is about to take, so it must be filled before the push. A
  // duplicate id is refused here, with the row list still untouched.
  if (!m_Index.Insert(row->Id(), static_cast<std::uint32_t>(m_Rows.size()))) return false;
  m_Rows.push_back(std::move(row));
  return true;
}

std::shared_ptr<DataRowBase> DataTable::NewRow() {
  if (m_RowType->Construct == nullptr) return m_RowType->Create();
  // Made on first use, so a table whose row type only has a factory never gets an arena.
  if (!m_Arena) m_Arena = std::make_shared<DataRowArena>(*m_RowType);
  // An alias of the arena: holding the row holds the block it lives in.
  return std::shared_ptr<DataRowBase>(m_Arena, m_Arena->Emplace());
}

void DataTable::DropNewRow() {
  if (m_RowType->Construct != nullptr && m_Arena) m_Arena->DropLast();
}

bool DataTable::AddNewRow(std::shared_ptr<DataRowBase> row) {
  if (AddDataRow(std::move(row))) return true;
  // The refused pointer is already released here. For an arena row that release destroys nothing,
  // so the arena has to destroy the row and free its place; a factory row is gone once its last
  // pointer is.
  DropNewRow();
  return false;
}

std::string DataTable::DuplicateIdMessage(std::int32_t id) const {
  return "Already exist '" + std::to_string(id) + "' in data table '" + FullName() + "'.";
}

DataTableReadResult DataTable::ParseData(std::string_view assetName, std::string_view assetBytes,
                                         const void* userData) {
  constexpr std::string_view kBinarySuffix = ".bytes";
  // The length check comes first because the subtraction would wrap around for a name shorter than
  // the suffix.
  bool binary = assetName.size() >= kBinarySuffix.size() &&
                assetName.substr(assetName.size() - kBinarySuffix.size()) == kBinarySuffix;
  return binary ? ParseBinaryData(assetName, assetBytes, userData) : ParseTextData(assetName, assetBytes, userData);
}

namespace {

DataTableReadResult Failure(const DataTable& table, std::string_view assetName, const std::string& where,
                            const std::string& reason, std::size_t added) {
  DataTableReadResult result;
  result.Ok = false;
  result.RowsAdded = added;
  result.ErrorMessage = "Failed to read data table '" + table.FullName() + "' from asset '" + std::string(assetName) +
                        "' at " + where + ": " + reason;
  return result;
}

}  // namespace

DataTableReadResult DataTable::ParseTextData(std::string_view assetName, std::string_view text,
                                             const void* userData) {
  DataTableReadResult result;
  // A leading UTF-8 byte-order mark is an editor artefact, not cell text.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::size_t lineNumber = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end;
    // CR LF is stepped over as one break, otherwise it would count as two lines. In "a\r\nb" the
    // break is found at 1 and pos moves to 3.
    if (pos < text.size()) pos += (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;
    // Counted before the skip below, so line numbers in messages include blank and comment lines.
    ++lineNumber;
    if (line.empty() || line[0] == '#') continue;

    auto where = [&] { return "line " + std::to_string(lineNumber); };
    std::shared_ptr<DataRowBase> row = NewRow();
    try {
      row->ParseDataRow(line, userData);
    } catch (const std::exception& e) {
      // Let go of the pointer first: DropNewRow destroys the object it refers to when the row
      // lives in the arena.
      row.reset();
      DropNewRow();
      return Failure(*this, assetName, where(), e.what(), result.RowsAdded);
    }
    // Read before the move, since the duplicate message needs the id after the row has been handed
    // over.
    std::int32_t id = row->Id();
    if (!AddNewRow(std::move(row))) return Failure(*this, assetName, where(), DuplicateIdMessage(id), result.RowsAdded);
    ++result.RowsAdded;
  }
  return result;
}

DataTableReadResult DataTable::ParseBinaryData(std::string_view assetName, std::string_view bytes,
                                               const void* userData) {
  DataTableReadResult result;
  BinaryReader reader(bytes);
  const auto* base = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t record = 0;
  // After a first sample of records, the rest of the asset is assumed to
  // hold records of the same average size: the index, the row list and the
  // row blocks are sized once for all of them instead of growing.
  constexpr std::size_t kSample = 64;
  while (!reader.AtEnd()) {
    ++record;
    std::size_t offset = reader.Position();
    if (record == kSample + 1 && offset > 0) {
      // The average size is taken one byte high and an eighth is added as headroom. With 640 bytes
      // read and 6400 left, the average is 640 / 64 + 1 = 11, giving 581 records, 653 with
      // headroom, and 64 + 653 = 717 expected.
      const std::size_t expected = record - 1 + (reader.Remaining() / (offset / kSample + 1)) * 9 / 8;
      m_Index.Reserve(m_Rows.size() + expected);
      m_Rows.reserve(m_Rows.size() + expected);
      if (m_Arena) m_Arena->ReserveMore(expected);
    }
    // Built only on failure: the loop must not allocate per record for it.
    auto where = [&] { return "record " + std::to_string(record) + " (byte offset " + std::to_string(offset) + ")"; };
    std::shared_ptr<DataRowBase> row;
    try {
      std::int32_t length = reader.Read7BitEncodedInt();
      if (length < 0 || static_cast<std::size_t>(length) > reader.Remaining())
        throw FrameworkException("Invalid record length " + std::to_string(length) + "; expected 0 to " +
                                 std::to_string(reader.Remaining()) + " (the bytes left).");
      std::size_t start = reader.Position();
      // The reader moves past the record before it is parsed, so the next record starts where the
      // length says, however many bytes the row uses.
      reader.Seek(start + static_cast<std::size_t>(length));
      row = NewRow();
      row->ParseDataRow(base, start, static_cast<std::size_t>(length), userData);
    } catch (const std::exception& e) {
      // A bad length fails before NewRow has run. Dropping then would destroy the last good row,
      // which the table still lists.
      if (row) {
        row.reset();
        DropNewRow();
      }
      return Failure(*this, assetName, where(), e.what(), result.RowsAdded);
    }
    std::int32_t id = row->Id();
    if (!AddNewRow(std::move(row))) return Failure(*this, assetName, where(), DuplicateIdMessage(id), result.RowsAdded);
    ++result.RowsAdded;
  }
  return result;
}

}  // namespace framework
