/*
 * Runs SQL on one SQLite connection and hands result rows out through a forward-only table. SQL
 * goes in as UTF-8 made from UTF-16, and text fields are converted back on reading. Query steps to
 * the first row before building the table, so a new table already stands on a row and Next moves
 * on from there. A statement has a single holder, which finalizes it. A table only borrows the
 * connection, so it must be gone before the database object is. Failed prepares and steps are
 * raised as EKELOError with SQLite's message.
 */
#include "runtime/KELO.Runtime.SQLite.h"

#include <sqlite3.h>

#include <limits>
#include <utility>

#include "runtime/KELO.Runtime.Error.h"
#include "runtime/KELO.Runtime.Text.h"

namespace {

bool SameNameASCII(std::string_view A, const char* B) {
  // SQLite returns a null column name when memory runs out; such a column matches nothing.
  if (!B) return false;
  const std::string_view Other(B);
  if (A.size() != Other.size()) return false;
  for (size_t Index = 0; Index < A.size(); ++Index) {
    char Left = A[Index], Right = Other[Index];
    if (Left >= 'a' && Left <= 'z') Left = static_cast<char>(Left - 'a' + 'A');
    if (Right >= 'a' && Right <= 'z') Right = static_cast<char>(Right - 'a' + 'A');
    if (Left != Right) return false;
  }
  return true;
}

[[noreturn]] void RaiseError(sqlite3* Database) {
  // Opening leaves no connection when SQLite cannot allocate one, hence the fixed out-of-memory
  // text. The error copies the message, so it outlives the connection.
  throw EKELOError(Database ? sqlite3_errmsg(Database) : sqlite3_errstr(SQLITE_NOMEM));
}

}  // namespace

// ---- TKELOSQLiteStatement ---------------------------------------------------------------------

TKELOSQLiteStatement::TKELOSQLiteStatement(TKELOSQLiteStatement&& Other) noexcept
    : FHandle(std::exchange(Other.FHandle, nullptr)) {}

TKELOSQLiteStatement& TKELOSQLiteStatement::operator=(TKELOSQLiteStatement&& Other) noexcept {
  // Without this test a self-move would finalize the handle and then keep it.
  if (this != &Other) {
    if (FHandle) sqlite3_finalize(FHandle);
    FHandle = std::exchange(Other.FHandle, nullptr);
  }
  return *this;
}

TKELOSQLiteStatement::~TKELOSQLiteStatement() {
  if (FHandle) sqlite3_finalize(FHandle);
}

// ---- TKELOSQLiteTable -------------------------------------------------------------------------

TKELOSQLiteTable::TKELOSQLiteTable(sqlite3* ADatabase, TKELOSQLiteStatement AStatement) noexcept
    : FDatabase(ADatabase), FStatement(std::move(AStatement)), FEof(!FStatement) {}

void TKELOSQLiteTable::Next() {
  // Stepping a finished statement again would restart the query from its first row.
  if (FEof) return;
  const int Result = sqlite3_step(FStatement.Handle());
  if (Result == SQLITE_ROW) return;
  // Set before raising, so after a failure the table counts as ended and is not stepped again.
  FEof = true;
  if (Result != SQLITE_DONE) RaiseError(FDatabase);
}

int TKELOSQLiteTable::ColumnIndex(std::string_view AName) const {
  if (FEof) throw EKELOError("No current row");
  const int Count = sqlite3_column_count(FStatement.Handle());
  // When several columns share a name, the first one wins.
  for (int Index = 0; Index < Count; ++Index)
    if (SameNameASCII(AName, sqlite3_column_name(FStatement.Handle(), Index))) return Index;
  throw EKELOError("Field not found: " + std::string(AName));
}

std::u16string TKELOSQLiteTable::FieldAsText(std::string_view AName) const {
  const int Index = ColumnIndex(AName);
  // The stored UTF-8, converted here: SQLite's own conversion to UTF-16 turns U+FFFE and U+FFFF
  // into U+FFFD, so a text would not read back as it was stored. The byte count is read after
  // the text, as the API requires, and covers every character (U+0000 included).
  const auto* Chars = reinterpret_cast<const char*>(sqlite3_column_text(FStatement.Handle(), Index));
  // A null pointer means either SQL NULL, which reads as empty text, or a failed conversion, which
  // raises; the column type tells them apart.
  if (!Chars) {
    if (sqlite3_column_type(FStatement.Handle(), Index) != SQLITE_NULL) RaiseError(FDatabase);
    return {};
  }
  const int Bytes = sqlite3_column_bytes(FStatement.Handle(), Index);
  return UTF8ToText(std::string_view(Chars, static_cast<size_t>(Bytes)));
}

int64_t TKELOSQLiteTable::FieldAsInt64(std::string_view AName) const {
  // SQL NULL reads as 0, so a caller cannot tell it from a stored zero.
  return sqlite3_column_int64(FStatement.Handle(), ColumnIndex(AName));
}

// ---- TKELOSQLiteDatabase ----------------------------------------------------------------------

void TKELOSQLiteDatabase::TCloser::operator()(sqlite3* Database) const noexcept {
  // Every statement is finalized by its holder before this runs, so the close succeeds.
  sqlite3_close(Database);
}

TKELOSQLiteDatabase::TKELOSQLiteDatabase(std::u16string_view AFileName) {
  const std::string FileName = TextToUTF8(AFileName);
  sqlite3* Handle = nullptr;
  const int Result = sqlite3_open_v2(FileName.c_str(), &Handle,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  // SQLite makes a connection even when opening fails; it is closed by its holder either way.
  FDatabase.reset(Handle);
  if (Result != SQLITE_OK) RaiseError(Handle);
  sqlite3_extended_result_codes(Handle, 1);
  // While another connection holds a lock, SQLite retries for this long before a call fails as
  // busy.
  sqlite3_busy_timeout(Handle, BusyTimeoutMilliseconds);
}

TKELOSQLiteDatabase::~TKELOSQLiteDatabase() = default;

void TKELOSQLiteDatabase::RaiseLastError() const { RaiseError(FDatabase.get()); }

TKELOSQLiteStatement TKELOSQLiteDatabase::Prepare(std::string_view ASQL, const char** ATail) {
  // The length is passed as an int; a larger one could turn negative, which makes SQLite read on
  // to a zero byte that a view need not have.
  if (ASQL.size() > static_cast<size_t>(std::numeric_limits<int>::max())) throw EKELOError("Statement is too long");
  sqlite3_stmt* Handle = nullptr;
  const int Result =
      sqlite3_prepare_v2(FDatabase.get(), ASQL.data(), static_cast<int>(ASQL.size()), &Handle, ATail);
  TKELOSQLiteStatement Statement(Handle);
  if (Result != SQLITE_OK) RaiseLastError();
  // SQL with nothing but blanks or comments prepares without error and gives an empty statement,
  // so callers test for that before stepping.
  return Statement;
}

bool TKELOSQLiteDatabase::Step(const TKELOSQLiteStatement& AStatement) {
  const int Result = sqlite3_step(AStatement.Handle());
  if (Result == SQLITE_ROW) return true;
  if (Result == SQLITE_DONE) return false;
  RaiseLastError();
}

void TKELOSQLiteDatabase::Execute(std::u16string_view ASQL) {
  const std::string SQL = TextToUTF8(ASQL);
  std::string_view Rest(SQL);
  while (!Rest.empty()) {
    const char* Tail = nullptr;
    // Each statement is prepared only after the one before it has run, so it can use a table that
    // one created. If a later one fails, the earlier ones stay done unless a transaction undoes
    // them.
    const TKELOSQLiteStatement Statement = Prepare(Rest, &Tail);
    // Tail points into the same buffer, just past the prepared statement: "BEGIN;COMMIT;" uses 6
    // bytes first and leaves 7.
    const size_t Used = Tail ? static_cast<size_t>(Tail - Rest.data()) : Rest.size();
    Rest.remove_prefix(Used);
    if (!Statement) {  // only blanks or a comment were left
      // With nothing consumed, the loop would never end.
      if (Used == 0) break;
      continue;
    }
    // Rows are discarded, but stepping to the end is what completes the statement.
    while (Step(Statement)) {
    }
  }
}

int64_t TKELOSQLiteDatabase::ExecuteInt64(std::u16string_view ASQL) {
  const std::string SQL = TextToUTF8(ASQL);
  // No tail is asked for, so only the first statement in the text runs.
  const TKELOSQLiteStatement Statement = Prepare(SQL, nullptr);
  // No row gives 0, the same answer as a stored zero or NULL.
  if (!Statement || !Step(Statement)) return 0;
  return sqlite3_column_int64(Statement.Handle(), 0);
}

std::unique_ptr<TKELOSQLiteTable> TKELOSQLiteDatabase::Query(std::u16string_view ASQL) {
  const std::string SQL = TextToUTF8(ASQL);
  TKELOSQLiteStatement Statement = Prepare(SQL, nullptr);
  // An empty result is a null pointer, not an empty table, so callers must test it before reading.
  if (!Statement || !Step(Statement)) return nullptr;
  return std::make_unique<TKELOSQLiteTable>(FDatabase.get(), std::move(Statement));
}

void TKELOSQLiteDatabase::Transaction(const std::function<void()>& ABlock) {
  // Stands outside the try: SQLite refuses a BEGIN inside an open transaction, and that failure
  // must not roll back the outer one from here. Calls therefore cannot be nested.
  Execute(u"BEGIN;");
  try {
    ABlock();
    // Inside the try, because a commit that fails as busy leaves the transaction open and it has
    // to be rolled back.
    Execute(u"COMMIT;");
  } catch (...) {
    // Some failures end the transaction by themselves; roll back only what is still open, and
    // let the first failure be the one reported.
    if (!sqlite3_get_autocommit(FDatabase.get())) {
      try {
        Execute(u"ROLLBACK;");
      } catch (...) {
      }
    }
    throw;
  }
}

std::u16string TKELOSQLiteDatabase::QuotedStr(std::u16string_view AText) {
  std::u16string Result;
  Result.reserve(AText.size() + 2);
  bool Concatenated = false;
  Result += u'\'';
  for (const char16_t Character : AText) {
    if (Character == u'\'') {
      Result += u"''";
    } else if (Character == 0) {
      // SQLite stops reading SQL at a zero character, so it is spelled as a call: a, zero, b
      // becomes ('a'||char(0)||'b').
      Result += u"'||char(0)||'";
      Concatenated = true;
    } else {
      Result += Character;
    }
  }
  Result += u'\'';
  // The parentheses keep the joined pieces a single operand wherever the caller places them in an
  // expression.
  if (Concatenated) Result = u"(" + Result + u")";
  return Result;
}
