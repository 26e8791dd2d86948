// The runtime's SQLite database class: quoting, the result table, transactions, failures and
// the busy timeout.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "runtime/KELO.Runtime.Error.h"
#include "runtime/KELO.Runtime.SQLite.h"
#include "tests/support/KeloRaisedMessage.h"
#include "tests/track_names/MetadataTestSupport.h"

namespace {

// GoogleTest builds a new fixture object for each test, so each test has an FFolder of its own.
// Within one test File() keeps giving the same path, which lets a test open one database twice.
class SQLiteTest : public ::testing::Test {
 protected:
  std::u16string File() const { return FFolder.FileText("test.db"); }
  TTempFolder FFolder;
};

TEST_F(SQLiteTest, QuotedTextsComeBackUnchanged) {
  TKELOSQLiteDatabase Database(File());
  // The column shares its name with one of the texts below. Read as a column, sCDDB = sCDDB would
  // hold for all 14 rows, so the count of 1 at the end proves that a string literal was compared.
  Database.Execute(u"CREATE TABLE T (N INTEGER, sCDDB TEXT);");
  // The text with a nul is built with its length, 3 + 1 + 6 = 10 units, since the constructor
  // without a length would stop at the nul and leave only "nul" to test.
  const std::u16string Texts[] = {
      u"",
      u"plain",
      u"it's",
      u"''",
      u"say \"hi\"",
      u"back\\slash\\",
      u"sCDDB",  // a column's name: compared as text, never as the column
      u"日本語のタイトル",
      u"Jörgen Österberg",
      u"emoji \U0001F3B5 pair",
      u"semi; DROP TABLE T; --",
      std::u16string(u"nul\0inside", 10),
      u"line\r\nbreak\ttab",
      u"noncharacters \uFFFE\uFFFF kept",
  };
  for (const std::u16string& Text : Texts)
    Database.Execute(u"INSERT INTO T VALUES(0, " + TKELOSQLiteDatabase::QuotedStr(Text) + u");");

  // In this new table rowids rise with each insert, so ordering by rowid gives the rows in the
  // order of Texts and the loop can compare them pairwise.
  const auto Table = Database.Query(u"SELECT * FROM T ORDER BY rowid;");
  ASSERT_TRUE(Table);
  for (const std::u16string& Text : Texts) {
    // Query already stands on the first row, so Eof() is asked before each read and Next() comes
    // after it. The assertion ends the test before a read past the last row.
    ASSERT_FALSE(Table->Eof());
    EXPECT_EQ(Table->FieldAsText("scddb"), Text);
    Table->Next();
  }
  EXPECT_TRUE(Table->Eof());

  // Matched as text, the column-name identifier finds exactly its own row.
  EXPECT_EQ(Database.ExecuteInt64(u"SELECT COUNT(*) FROM T WHERE sCDDB = " + TKELOSQLiteDatabase::QuotedStr(u"sCDDB") +
                                  u";"),
            1);
}

TEST_F(SQLiteTest, QuotedStrIsTheStandardLiteral) {
  // A single quote inside the text is doubled; a double quote needs no change within single
  // quotes.
  EXPECT_EQ(TKELOSQLiteDatabase::QuotedStr(u"it's"), u"'it''s'");
  EXPECT_EQ(TKELOSQLiteDatabase::QuotedStr(u""), u"''");
  EXPECT_EQ(TKELOSQLiteDatabase::QuotedStr(u"a\"b"), u"'a\"b'");
}

TEST_F(SQLiteTest, ResultTableReadsColumnsByNameWithoutCase) {
  TKELOSQLiteDatabase Database(File());
  Database.Execute(u"CREATE TABLE T (sGenre TEXT, Number INTEGER, Absent TEXT);"
                   u"INSERT INTO T VALUES('Rock', 42, NULL);");
  const auto Table = Database.Query(u"SELECT * FROM T;");
  ASSERT_TRUE(Table);
  EXPECT_EQ(Table->FieldAsText("sGENRE"), u"Rock");
  EXPECT_EQ(Table->FieldAsText("sgenre"), u"Rock");
  EXPECT_EQ(Table->FieldAsInt64("NUMBER"), 42);
  EXPECT_EQ(Table->FieldAsText("Number"), u"42");
  // NULL reads as empty text, so FieldAsText alone cannot tell it from a stored ''.
  EXPECT_EQ(Table->FieldAsText("absent"), u"");
  // One letter more than sGenre is already another name: an unknown column raises instead of
  // answering empty text.
  EXPECT_EQ(RaisedMessage([&] { Table->FieldAsText("sGenres"); }), "Field not found: sGenres");
}

TEST_F(SQLiteTest, QueryAndFirstIntegerWithoutRows) {
  TKELOSQLiteDatabase Database(File());
  Database.Execute(u"CREATE TABLE T (N INTEGER);");
  // Without rows Query answers a null pointer, not an empty table, so a caller must test the
  // pointer before calling Eof().
  EXPECT_EQ(Database.Query(u"SELECT * FROM T;"), nullptr);
  // No row gives 0, the same answer as a stored 0.
  EXPECT_EQ(Database.ExecuteInt64(u"SELECT N FROM T;"), 0);

  Database.Execute(u"INSERT INTO T VALUES(7); INSERT INTO T VALUES(9);");
  // Only the first row counts: of 7 and 9, the descending order puts 9 first.
  EXPECT_EQ(Database.ExecuteInt64(u"SELECT N FROM T ORDER BY N DESC;"), 9);
  EXPECT_EQ(Database.ExecuteInt64(u"SELECT COUNT(*) FROM T;"), 2);
  // All 64 bits.
  EXPECT_EQ(Database.ExecuteInt64(u"SELECT 9007199254740993;"), 9007199254740993LL);
}

TEST_F(SQLiteTest, FailingStatementsRaiseSQLitesMessage) {
  TKELOSQLiteDatabase Database(File());
  EXPECT_EQ(RaisedMessage([&] { Database.Execute(u"SELECT * FROM Nowhere;"); }), "no such table: Nowhere");
  EXPECT_EQ(RaisedMessage([&] { Database.ExecuteInt64(u"SELEKT 1;"); }), "near \"SELEKT\": syntax error");
  EXPECT_EQ(RaisedMessage([&] { Database.Query(u"SELECT * FROM Nowhere;"); }), "no such table: Nowhere");
  Database.Execute(u"CREATE TABLE T (N INTEGER NOT NULL);");
  // This statement is valid SQL and fails only when it runs, unlike the ones above, which fail
  // while being compiled.
  EXPECT_EQ(RaisedMessage([&] { Database.Execute(u"INSERT INTO T VALUES(NULL);"); }), "NOT NULL constraint failed: T.N");
}

TEST_F(SQLiteTest, TransactionCommitsOrRollsBackAndPassesTheFailureOn) {
  TKELOSQLiteDatabase Database(File());
  Database.Execute(u"CREATE TABLE T (N INTEGER);");

  Database.Transaction([&] {
    Database.Execute(u"INSERT INTO T VALUES(1);");
    Database.Execute(u"INSERT INTO T VALUES(2);");
  });
  EXPECT_EQ(Database.ExecuteInt64(u"SELECT COUNT(*) FROM T;"), 2);

  // A failing statement inside the block: nothing of the block stays.
  EXPECT_EQ(RaisedMessage([&] {
              Database.Transaction([&] {
                // This insert succeeds before the next statement fails, so only a rollback can
                // remove the 3 again.
                Database.Execute(u"INSERT INTO T VALUES(3);");
                Database.Execute(u"INSERT INTO Nowhere VALUES(4);");
              });
            }),
            "no such table: Nowhere");
  // Any other error raised by the block, likewise.
  EXPECT_EQ(RaisedMessage([&] {
              Database.Transaction([&] {
                Database.Execute(u"INSERT INTO T VALUES(5);");
                throw EKELOError("block failed");
              });
            }),
            "block failed");
  // Still the two rows committed first: neither 3 nor 5 stayed.
  EXPECT_EQ(Database.ExecuteInt64(u"SELECT COUNT(*) FROM T;"), 2);

  // The connection is usable, and out of the transaction, afterwards.
  Database.Transaction([&] { Database.Execute(u"INSERT INTO T VALUES(6);"); });
  EXPECT_EQ(Database.ExecuteInt64(u"SELECT COUNT(*) FROM T;"), 3);
}

TEST_F(SQLiteTest, RowsSurviveReopening) {
  {
    // The inner scope closes the first connection before the second opens, so the row has to come
    // from the file.
    TKELOSQLiteDatabase Database(File());
    Database.Execute(u"CREATE TABLE T (S TEXT); INSERT INTO T VALUES('kept');");
  }
  TKELOSQLiteDatabase Database(File());
  const auto Table = Database.Query(u"SELECT S FROM T;");
  ASSERT_TRUE(Table);
  EXPECT_EQ(Table->FieldAsText("S"), u"kept");
}

TEST_F(SQLiteTest, FileThatCannotBeOpenedRaises) {
  EXPECT_EQ(RaisedMessage([&] { TKELOSQLiteDatabase(FFolder.FileText("missing/test.db")); }),
            "unable to open database file");
  // Here the parent exists but is a regular file, so the path cannot be opened either.
  WriteFileBytes(FFolder.Path() / "plain", "a file, not a folder");
  EXPECT_EQ(RaisedMessage([&] { TKELOSQLiteDatabase(FFolder.FileText("plain/test.db")); }), "unable to open database file");
}

TEST_F(SQLiteTest, FileThatIsNoDatabaseFailsAtTheSchemaAndStaysAsItWas) {
  const std::string Bytes = "This is a text file, not a database, and it must stay exactly so.\n" + std::string(4096, 'x');
  WriteFileBytes(FFolder.Path() / "test.db", Bytes);
  // SQLite can open a file without reading its header, so foreign contents show up only once a
  // statement needs the schema. The lambda therefore holds both steps.
  EXPECT_EQ(RaisedMessage([&] {
              TKELOSQLiteDatabase Database(File());
              Database.Execute(u"CREATE TABLE IF NOT EXISTS T (N INTEGER);");
            }),
            "file is not a database");
  EXPECT_EQ(ReadFileBytes(FFolder.Path() / "test.db"), Bytes);
  EXPECT_FALSE(std::filesystem::exists(FFolder.Path() / "test.db-journal"));
}

// A second connection holding the write lock makes a write wait, not fail, while it is held
// for less than the busy timeout.
TEST_F(SQLiteTest, WriteWaitsForAnotherConnectionsLock) {
  TKELOSQLiteDatabase Writer(File());
  Writer.Execute(u"CREATE TABLE T (N INTEGER);");
  TKELOSQLiteDatabase Holder(File());

  std::mutex Lock;
  std::condition_variable Changed;
  bool Holding = false;
  std::thread Other([&] {
    // BEGIN EXCLUSIVE takes the lock at once rather than at the first write, so it is surely held
    // when Holding becomes true.
    Holder.Execute(u"BEGIN EXCLUSIVE; INSERT INTO T VALUES(1);");
    {
      const std::lock_guard<std::mutex> Guard(Lock);
      Holding = true;
    }
    Changed.notify_one();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Holder.Execute(u"COMMIT;");
  });
  {
    std::unique_lock<std::mutex> Guard(Lock);
    // The predicate covers a notification sent before this wait began, as well as spurious
    // wake-ups.
    Changed.wait(Guard, [&] { return Holding; });
  }
  const auto Start = std::chrono::steady_clock::now();
  // An expectation, not an assertion: the test must go on to join(), because destroying a thread
  // that is still joinable ends the process.
  EXPECT_NO_THROW(Writer.Execute(u"INSERT INTO T VALUES(2);"));
  const auto Waited = std::chrono::steady_clock::now() - Start;
  Other.join();
  // The clock starts some time after the 300 ms sleep may have begun, so the measured wait can be
  // shorter; 150 ms leaves room for that.
  EXPECT_GE(Waited, std::chrono::milliseconds(150));
  EXPECT_EQ(Writer.ExecuteInt64(u"SELECT COUNT(*) FROM T;"), 2);
}

}  // namespace
