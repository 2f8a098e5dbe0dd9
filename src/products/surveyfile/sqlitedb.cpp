/*
 * Wraps an SQLite connection and its prepared statements, turning result codes into true or false
 * and keeping the reason as text. A Statement is prepared on an open Database, bound, stepped and
 * read, then reset for the next round. Its failures are recorded in the Database it refers to, so
 * error() tells of the latest failure on the connection, and the Database must outlive its
 * statements. Columns may be read only while step() has just returned true.
 */
#include "products/surveyfile/sqlitedb.h"

#include <sqlite3.h>

namespace zenitrax::sqlite {

Database::~Database() { close(); }

bool Database::open(const std::string &path, bool create) {
  close();
  error_.clear();
  notadatabase_ = false;
  // NOMUTEX leaves out SQLite's lock on the connection, so only one thread at a time may use it
  // and its statements.
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
  const int code = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (code != SQLITE_OK) {
    // SQLite usually hands back a connection even when opening fails, and it holds the message:
    // fail reads it before close lets it go.
    fail(code, "cannot open");
    close();
    return false;
  }
  // Another program reading or saving the file holds it for a moment only.
  sqlite3_busy_timeout(db_, 5000);
  sqlite3_extended_result_codes(db_, 1);
  return true;
}

void Database::close() {
  if (db_ == nullptr) return;
  // With close_v2 a connection that still has statements lives on until the last of them is
  // finalised.
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

void Database::fail(int code, std::string_view what) {
  // Extended codes keep the primary code in their low byte: 267 (SQLITE_CORRUPT_VTAB) & 0xFF is
  // 11, SQLITE_CORRUPT.
  const int primary = code & 0xFF;
  notadatabase_ = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
  error_ = std::string(what) + ": ";
  // The connection's own message is more exact, but it is used only while it still belongs to this
  // code; otherwise the general text for the code serves.
  error_ += db_ != nullptr && sqlite3_errcode(db_) == code ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
}

bool Database::exec(std::string_view sql) {
  // sqlite3_exec needs a terminating zero, which a string_view does not promise.
  const std::string text(sql);
  const int code = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr);
  if (code == SQLITE_OK) return true;
  fail(code, "cannot run the database's commands");
  return false;
}

bool Database::pragmainteger(std::string_view name, std::int64_t &value) {
  Statement read(*this, "PRAGMA " + std::string(name));
  if (!read.ok() || !read.step()) return false;
  value = read.integer(0);
  return true;
}

std::int64_t Database::lastinsertid() const { return sqlite3_last_insert_rowid(db_); }

Statement::Statement(Database &db, std::string_view sql) : db_(db) {
  const int code = sqlite3_prepare_v2(db.db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (code != SQLITE_OK) {
    db.fail(code, "cannot read the database");
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    // With no statement the binds do nothing and step() returns false; this flag makes run()
    // report the failure too.
    failed_ = true;
  }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

// A failed bind (an index beyond the statement's) is our own mistake and
// shows at the step as a constraint or a missing value; the step's result is
// the one checked.
Statement &Statement::bind(int index, std::int64_t value) {
  if (stmt_ != nullptr) sqlite3_bind_int64(stmt_, index, value);
  return *this;
}

Statement &Statement::bind(int index, double value) {
  if (stmt_ != nullptr) sqlite3_bind_double(stmt_, index, value);
  return *this;
}

Statement &Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text at once, so a temporary string may be bound.
  if (stmt_ != nullptr) sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  return *this;
}

Statement &Statement::bindblob(int index, std::span<const std::uint8_t> bytes) {
  // A zero-length blob, not NULL, for an empty span.
  static constexpr std::uint8_t kNothing = 0;
  if (stmt_ != nullptr)
    sqlite3_bind_blob64(stmt_, index, bytes.empty() ? &kNothing : bytes.data(), bytes.size(), SQLITE_TRANSIENT);
  return *this;
}

Statement &Statement::bindnull(int index) {
  if (stmt_ != nullptr) sqlite3_bind_null(stmt_, index);
  return *this;
}

bool Statement::step() {
  if (stmt_ == nullptr) return false;
  const int code = sqlite3_step(stmt_);
  if (code == SQLITE_ROW) return true;
  // failed_ stays set, through reset() as well, so a later run() of this statement also returns
  // false.
  if (code != SQLITE_DONE) {
    db_.fail(code, "cannot read or write the database");
    failed_ = true;
  }
  return false;
}

bool Statement::run() {
  while (step()) {}
  const bool done = !failed_;
  reset();
  return done;
}

void Statement::reset() {
  if (stmt_ == nullptr) return;
  sqlite3_reset(stmt_);
  // sqlite3_reset keeps the bound values; clearing them stops one row's value from slipping into
  // the next.
  sqlite3_clear_bindings(stmt_);
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::real(int column) const { return sqlite3_column_double(stmt_, column); }

std::string Statement::text(int column) const {
  const auto *bytes = sqlite3_column_text(stmt_, column);
  // Asked after the text, since fetching it may convert the value and change its size.
  const int size = sqlite3_column_bytes(stmt_, column);
  return bytes == nullptr ? std::string()
                          : std::string(reinterpret_cast<const char *>(bytes), static_cast<std::size_t>(size));
}

// The span points into SQLite's memory and holds only until the next step, reset or end of the
// statement. NULL and a zero-length blob both come back empty; isnull tells them apart.
std::span<const std::uint8_t> Statement::blob(int column) const {
  const auto *bytes = static_cast<const std::uint8_t *>(sqlite3_column_blob(stmt_, column));
  const int size = sqlite3_column_bytes(stmt_, column);
  if (bytes == nullptr || size <= 0) return {};
  return {bytes, static_cast<std::size_t>(size)};
}

// Ask this before reading the column by another type, as a conversion leaves the reported type
// undefined.
bool Statement::isnull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

} // namespace zenitrax::sqlite
