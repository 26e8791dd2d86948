// A database file over the SQLite C API: the connection and every statement are owned by RAII
// holders, and every failing call raises EKELOError carrying SQLite's own message.
//
// One object is one connection. It takes no lock of its own: callers on several threads share
// it under a lock of theirs that spans each whole operation (a transaction included).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement; finalized when the holder goes.
class TKELOSQLiteStatement {
 public:
  TKELOSQLiteStatement() noexcept = default;
  explicit TKELOSQLiteStatement(sqlite3_stmt* AHandle) noexcept : FHandle(AHandle) {}
  TKELOSQLiteStatement(TKELOSQLiteStatement&& Other) noexcept;
  TKELOSQLiteStatement& operator=(TKELOSQLiteStatement&& Other) noexcept;
  TKELOSQLiteStatement(const TKELOSQLiteStatement&) = delete;
  TKELOSQLiteStatement& operator=(const TKELOSQLiteStatement&) = delete;
  ~TKELOSQLiteStatement();

  sqlite3_stmt* Handle() const noexcept { return FHandle; }
  explicit operator bool() const noexcept { return FHandle != nullptr; }

 private:
  sqlite3_stmt* FHandle = nullptr;
};

// The rows of a query, read one at a time. It is made positioned on the first row and must be
// freed before the database it came from.
class TKELOSQLiteTable {
 public:
  TKELOSQLiteTable(sqlite3* ADatabase, TKELOSQLiteStatement AStatement) noexcept;

  // Whether the table is past its last row.
  bool Eof() const noexcept { return FEof; }
  // Moves to the next row; raises when SQLite fails.
  void Next();

  // A column of the current row by name, ASCII letters compared without case. NULL reads as
  // empty text; a name the result lacks raises "Field not found: NAME".
  std::u16string FieldAsText(std::string_view AName) const;
  int64_t FieldAsInt64(std::string_view AName) const;

 private:
  int ColumnIndex(std::string_view AName) const;

  sqlite3* FDatabase;
  TKELOSQLiteStatement FStatement;
  bool FEof = true;
};

class TKELOSQLiteDatabase {
 public:
  // How long a statement waits for a lock that another connection holds before it fails.
  static constexpr int BusyTimeoutMilliseconds = 5000;

  // Opens the file, creating it when absent. Nothing is read yet: a file that is no database
  // fails at its first statement.
  explicit TKELOSQLiteDatabase(std::u16string_view AFileName);
  TKELOSQLiteDatabase(const TKELOSQLiteDatabase&) = delete;
  TKELOSQLiteDatabase& operator=(const TKELOSQLiteDatabase&) = delete;
  ~TKELOSQLiteDatabase();

  // Runs every statement of the text; rows they yield are dropped.
  void Execute(std::u16string_view ASQL);

  // The first column of the first row as an integer; 0 when there is no row or it is NULL.
  int64_t ExecuteInt64(std::u16string_view ASQL);

  // Runs a query: its result table on the first row; empty when there is no row.
  std::unique_ptr<TKELOSQLiteTable> Query(std::u16string_view ASQL);

  // Runs ABlock inside one transaction: committed when it returns, rolled back when it (or the
  // commit) raises, and the error passes on.
  void Transaction(const std::function<void()>& ABlock);

  // The text as one complete SQL string literal: single quotes, an embedded quote doubled.
  // SQL text cannot hold U+0000, so a text with one becomes a concatenation of literals and
  // char(0), which stands for the same text wherever a value may stand.
  static std::u16string QuotedStr(std::u16string_view AText);

 private:
  TKELOSQLiteStatement Prepare(std::string_view ASQL, const char** ATail);
  // sqlite3_step; true for a row, false when done, raises otherwise.
  bool Step(const TKELOSQLiteStatement& AStatement);
  [[noreturn]] void RaiseLastError() const;

  struct TCloser {
    void operator()(sqlite3* Database) const noexcept;
  };
  std::unique_ptr<sqlite3, TCloser> FDatabase;
};
