/*
 * Wraps a SQLite connection and its prepared statements, turning failing result codes into
 * SqliteError with the connection's message. A statement is prepared on a connection, bound,
 * stepped row by row, read by column and reset before its next run. Statements refer to their
 * database for error text, so it must outlive their use. Parameter indexes start at 1, column
 * indexes at 0.
 */
#include "framework/filesystem/sqlite_database.h"

namespace framework::detail {

SqliteDatabase::SqliteDatabase(const std::string& path, int flags) {
  const int code = sqlite3_open_v2(path.c_str(), &m_Db, flags, nullptr);
  if (code != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails. Its message belongs to that
    // handle, so it is copied before the close, which must happen here because the destructor does
    // not run after a throwing constructor.
    std::string text = m_Db != nullptr ? sqlite3_errmsg(m_Db) : sqlite3_errstr(code);
    sqlite3_close_v2(m_Db);
    m_Db = nullptr;
    throw SqliteError(code, "can not open it: " + text);
  }
  // Later codes may carry detail in their upper bits; the primary code is the low byte.
  sqlite3_extended_result_codes(m_Db, 1);
}

SqliteDatabase::~SqliteDatabase() {
  // close_v2 defers the close until every statement is finalized, so the
  // order of member destruction does not matter.
  sqlite3_close_v2(m_Db);
}

void SqliteDatabase::Execute(const char* sql) {
  char* error = nullptr;
  const int code = sqlite3_exec(m_Db, sql, nullptr, nullptr, &error);
  if (code != SQLITE_OK) {
    // The message is allocated by SQLite and copied before being freed; freeing null does nothing.
    std::string text = error != nullptr ? error : sqlite3_errstr(code);
    sqlite3_free(error);
    throw SqliteError(code, text);
  }
}

// Nothing means no row came back; a row holding NULL gives an empty string.
std::optional<std::string> SqliteDatabase::QueryText(const char* sql) {
  SqliteStatement statement(*this, sql);
  if (!statement.Step()) return std::nullopt;
  return statement.ColumnText(0);
}

std::int64_t SqliteDatabase::QueryInteger(const char* sql) {
  SqliteStatement statement(*this, sql);
  if (!statement.Step()) throw SqliteError(SQLITE_ERROR, std::string("no result for: ") + sql);
  return statement.ColumnInteger(0);
}

std::string SqliteDatabase::ErrorText() const { return sqlite3_errmsg(m_Db); }

void SqliteDatabase::Check(int code, const char* what) const {
  if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) return;
  throw SqliteError(code, std::string(what) + ": " + ErrorText());
}

SqliteStatement::SqliteStatement(SqliteDatabase& db, const char* sql) : m_Db(db) {
  m_Db.Check(sqlite3_prepare_v2(db.Handle(), sql, -1, &m_Statement, nullptr), "can not prepare a statement");
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(m_Statement); }

// SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's view need not live until Step.
void SqliteStatement::BindText(int index, std::string_view text) {
  m_Db.Check(sqlite3_bind_text64(m_Statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8),
             "can not bind a name");
}

void SqliteStatement::BindBlob(int index, std::string_view bytes) {
  // A zero-length blob, not NULL, for an empty record.
  if (bytes.empty()) {
    m_Db.Check(sqlite3_bind_zeroblob(m_Statement, index, 0), "can not bind a body");
    return;
  }
  m_Db.Check(sqlite3_bind_blob64(m_Statement, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT),
             "can not bind a body");
}

void SqliteStatement::BindInteger(int index, std::int64_t value) {
  m_Db.Check(sqlite3_bind_int64(m_Statement, index, value), "can not bind a number");
}

bool SqliteStatement::Step() {
  const int code = sqlite3_step(m_Statement);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  throw SqliteError(code, m_Db.ErrorText());
}

// The result of sqlite3_reset is not checked: it repeats the failure of the last step, which Step
// has already thrown. Bindings survive a reset, so they are cleared separately.
void SqliteStatement::Reset() {
  sqlite3_reset(m_Statement);
  sqlite3_clear_bindings(m_Statement);
}

std::int64_t SqliteStatement::ColumnInteger(int column) const { return sqlite3_column_int64(m_Statement, column); }

std::string SqliteStatement::ColumnText(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_Statement, column));
  if (text == nullptr) return std::string();
  // The size is asked for after the text, since fetching the text may convert the value and change
  // its length. Using it keeps embedded NUL bytes.
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(m_Statement, column)));
}

// The view points into SQLite's own memory: copy it before the next Step, Reset or destruction of
// the statement.
std::string_view SqliteStatement::ColumnBlob(int column) const {
  const void* data = sqlite3_column_blob(m_Statement, column);
  const int size = sqlite3_column_bytes(m_Statement, column);
  if (data == nullptr || size <= 0) return std::string_view();
  return std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace framework::detail
