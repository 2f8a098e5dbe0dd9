#pragma once
// The few SQLite calls the survey file needs, each checked: a connection and
// prepared statements that finalise themselves, errors as text for the user.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace zenitrax::sqlite {

class Statement;

class Database {
public:
  Database() = default;
  ~Database();
  Database(const Database &) = delete;
  Database &operator=(const Database &) = delete;

  // Opens path read-write; with create, a missing file is made. False and
  // error() when it cannot be opened.
  bool open(const std::string &path, bool create);
  void close();
  bool isopen() const { return db_ != nullptr; }

  // Runs statements that return no rows. False and error() on failure.
  bool exec(std::string_view sql);
  // An integer PRAGMA's value (application_id, user_version); nullopt-like
  // false when it cannot be read.
  bool pragmainteger(std::string_view name, std::int64_t &value);
  std::int64_t lastinsertid() const;

  // The last failure in words, for messages.
  const std::string &error() const { return error_; }
  // Whether the last failure said the file is no database or damaged.
  bool notadatabase() const { return notadatabase_; }

private:
  friend class Statement;
  void fail(int code, std::string_view what);

  sqlite3 *db_ = nullptr;
  std::string error_;
  bool notadatabase_ = false;
};

// One prepared statement. Binds are 1-based as in SQL; columns 0-based.
class Statement {
public:
  Statement(Database &db, std::string_view sql);
  ~Statement();
  Statement(const Statement &) = delete;
  Statement &operator=(const Statement &) = delete;

  bool ok() const { return stmt_ != nullptr; }
  Statement &bind(int index, std::int64_t value);
  Statement &bind(int index, double value);
  Statement &bind(int index, std::string_view text);
  Statement &bindblob(int index, std::span<const std::uint8_t> bytes);
  Statement &bindnull(int index);

  // Steps once: true while a row is there; at the end or on failure false,
  // and failed() tells which.
  bool step();
  // Runs a statement that returns no rows to its end, then resets it for new
  // binds. False on failure.
  bool run();
  bool failed() const { return failed_; }
  void reset();

  std::int64_t integer(int column) const;
  double real(int column) const;
  std::string text(int column) const;
  std::span<const std::uint8_t> blob(int column) const;
  bool isnull(int column) const;

private:
  Database &db_;
  sqlite3_stmt *stmt_ = nullptr;
  bool failed_ = false;
};

} // namespace zenitrax::sqlite
