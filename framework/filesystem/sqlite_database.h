// A thin RAII layer over the SQLite C API for the file-system containers:
// one connection, prepared statements with bound parameters only.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace framework::detail {

// Thrown for any SQLite failure; carries the result code so callers can tell
// "not a database" from "locked" or "disk full".
class SqliteError : public std::exception {
 public:
  SqliteError(int code, std::string message) : m_Code(code), m_Message(std::move(message)) {}
  const char* what() const noexcept override { return m_Message.c_str(); }
  int Code() const { return m_Code; }

 private:
  int m_Code;
  std::string m_Message;
};

class SqliteStatement;

// One open connection; closed by the destructor.
class SqliteDatabase {
 public:
  // Opens `path` with the given SQLITE_OPEN_* flags. Throws SqliteError.
  SqliteDatabase(const std::string& path, int flags);
  ~SqliteDatabase();
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  // Runs SQL text that takes no parameters (fixed pragmas and schema only).
  void Execute(const char* sql);
  // Runs a fixed query and returns its first column of the first row as text.
  std::optional<std::string> QueryText(const char* sql);
  std::int64_t QueryInteger(const char* sql);

  sqlite3* Handle() const { return m_Db; }
  // The connection's latest error text.
  std::string ErrorText() const;
  // Throws SqliteError for `code` unless it is one of the success codes.
  void Check(int code, const char* what) const;

 private:
  sqlite3* m_Db = nullptr;
};

// A prepared statement; parameters are bound, never spliced into the SQL.
class SqliteStatement {
 public:
  SqliteStatement(SqliteDatabase& db, const char* sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  void BindText(int index, std::string_view text);
  void BindBlob(int index, std::string_view bytes);
  void BindInteger(int index, std::int64_t value);

  // Advances to the next row: true for a row, false when done. Throws SqliteError.
  bool Step();
  // Clears bindings and rewinds, so the statement can run again.
  void Reset();

  std::int64_t ColumnInteger(int column) const;
  std::string ColumnText(int column) const;
  // The blob bytes of the column (empty for NULL or an empty blob).
  std::string_view ColumnBlob(int column) const;

 private:
  SqliteDatabase& m_Db;
  sqlite3_stmt* m_Statement = nullptr;
};

// Rewinds a statement on every path out, so a throw leaves it reusable and
// releases its read lock.
class StatementScope {
 public:
  explicit StatementScope(SqliteStatement& statement) : m_Statement(statement) {}
  ~StatementScope() { m_Statement.Reset(); }
  StatementScope(const StatementScope&) = delete;
  StatementScope& operator=(const StatementScope&) = delete;

 private:
  SqliteStatement& m_Statement;
};

}  // namespace framework::detail
