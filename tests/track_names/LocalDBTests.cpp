// The local disc cache "CDDB.db": its schema, what it stores and reads back, the duplicate-disc
// behaviours, and failures inside Add.
#include <gtest/gtest.h>

#include <vector>

#include "cdda/KELO.CDDA.DiskInfo.LocalDB.h"
#include "runtime/KELO.Runtime.Error.h"
#include "runtime/KELO.Runtime.Text.h"
#include "tests/support/KeloRaisedMessage.h"
#include "tests/track_names/LocalDBTestSupport.h"
#include "tests/track_names/MetadataTestSupport.h"

namespace {

// Every test gets a fixture object of its own and with it its own folder. Calling Open again
// within a test opens the same path, which is how the tests play a restart of the program.
class LocalDBTest : public ::testing::Test {
 protected:
  std::unique_ptr<TKELOLocalCDDB> Open() { return std::make_unique<TKELOLocalCDDB>(FFolder.FileText("CDDB.db")); }
  TTempFolder FFolder;
};

// SQLite keeps the text of a CREATE statement as it was written, so even a changed space or column
// order fails here. Ordering by rowid lists the entries as they were created: the tables first,
// then their indexes.
TEST_F(LocalDBTest, NewFileHasExactlyTheSchemaAndIndexes) {
  const auto Cache = Open();
  const std::vector<std::vector<std::u16string>> Expected = {
      {u"table", u"DISCS",
       u"CREATE TABLE DISCS (ID INTEGER PRIMARY KEY, sCDDB TEXT, sALBUMARTIST TEXT, sALBUM TEXT, sYEAR TEXT, "
       u"sGenre TEXT)"},
      {u"table", u"TRACKS", u"CREATE TABLE TRACKS (DISKID INTEGER, sTRACK INTEGER, sARTIST TEXT, sTITLE TEXT)"},
      {u"table", u"UNKNOWNS", u"CREATE TABLE UNKNOWNS (ID INTEGER PRIMARY KEY, sCDDB TEXT)"},
      {u"index", u"IDX_DISCS_CDDB", u"CREATE INDEX IDX_DISCS_CDDB ON DISCS (sCDDB)"},
      {u"index", u"IDX_TRACKS_DISKID_TRACK", u"CREATE INDEX IDX_TRACKS_DISKID_TRACK ON TRACKS (DISKID, sTRACK)"},
      {u"index", u"IDX_UNKNOWNS_CDDB", u"CREATE INDEX IDX_UNKNOWNS_CDDB ON UNKNOWNS (sCDDB)"},
  };
  EXPECT_EQ(
      Rows(Cache->Connection(), u"SELECT type, name, sql FROM sqlite_master ORDER BY rowid;", {"type", "name", "sql"}),
      Expected);
  // Opening it again changes nothing.
  const auto Again = Open();
  // The first connection is still open at this point, so this is a second one on the same file. It
  // must find the tables and indexes in place and add no further entries.
  EXPECT_EQ(
      Rows(Again->Connection(), u"SELECT type, name, sql FROM sqlite_master ORDER BY rowid;", {"type", "name", "sql"}),
      Expected);
}

// Compares the statements as texts, without opening a file. A single quote inside a value is
// doubled, so it's becomes 'it''s', while double quotes pass through unchanged. The second half of
// the identifier, "mb", appears in none of them: the cache knows a disc by its CDDB identifier
// alone.
TEST_F(LocalDBTest, StatementTexts) {
  const TKELOCompactDiskID ID{u"it's", u"mb"};
  EXPECT_EQ(TKELOLocalCDDBQueryBuilder::GetDiskIDByCDDB(ID), u"SELECT ID FROM DISCS WHERE (sCDDB = 'it''s') LIMIT 1;");
  // The disc row and the track row are joined through DISKID, so one result row carries the
  // album's fields and the track's. The track number is the zero-based index and stands without
  // quotes, as a number.
  EXPECT_EQ(TKELOLocalCDDBQueryBuilder::GetTrackInfo(ID, 3),
            u"SELECT * FROM DISCS d, TRACKS t WHERE (d.sCDDB = 'it''s') AND (t.DISKID = d.ID) AND (t.sTRACK = 3) "
            u"LIMIT 1;");
  EXPECT_EQ(TKELOLocalCDDBQueryBuilder::GetUnknownCount(ID), u"SELECT COUNT(*) FROM UNKNOWNS WHERE (sCDDB = 'it''s');");
  EXPECT_EQ(TKELOLocalCDDBQueryBuilder::InsertDisk(ID, u"A", u"B'", u"1999", u""),
            u"INSERT INTO DISCS (ID, sCDDB, sALBUMARTIST, sALBUM, sYEAR, sGenre) VALUES(NULL, 'it''s', 'A', 'B''', "
            u"'1999', '');");
  // 12 is the ID of the disc row the track belongs to, and 0 is the first track.
  EXPECT_EQ(TKELOLocalCDDBQueryBuilder::InsertTrack(12, 0, u"\"x\"", u"y"),
            u"INSERT INTO TRACKS (DISKID, sTRACK, sARTIST, sTITLE) VALUES(12, 0, '\"x\"', 'y');");
  EXPECT_EQ(TKELOLocalCDDBQueryBuilder::InsertUnknownDisk(ID),
            u"INSERT INTO UNKNOWNS (ID, sCDDB) VALUES (NULL, 'it''s');");
  // The condition 1 holds for every row, so each of these three statements empties its table.
  EXPECT_EQ(TKELOLocalCDDBQueryBuilder::DeleteDisks, u"DELETE FROM DISCS WHERE 1;");
  EXPECT_EQ(TKELOLocalCDDBQueryBuilder::DeleteTracks, u"DELETE FROM TRACKS WHERE 1;");
  EXPECT_EQ(TKELOLocalCDDBQueryBuilder::DeleteUnknowns, u"DELETE FROM UNKNOWNS WHERE 1;");
}

// Checks the stored rows first and the lookups after them, so that a failure tells writing from
// reading.
TEST_F(LocalDBTest, StoredDiscIsReadBackPerTrack) {
  const auto Cache = Open();
  // In a new file the disc gets ID 1, and its tracks are numbered from 0 in list order. The empty
  // artist of the first track is stored empty; the disc's artist is filled in only when the track
  // is read back.
  Cache->Add(*MakeDisc(u"b10b7b0d", u"The Artist", u"The Album", u"2004-06-09", {{u"", u"One"}, {u"Guest", u"Two"}}));
  EXPECT_EQ(
      Rows(Cache->Connection(), u"SELECT * FROM DISCS;", {"ID", "sCDDB", "sALBUMARTIST", "sALBUM", "sYEAR", "sGenre"}),
      (TRows{{u"1", u"b10b7b0d", u"The Artist", u"The Album", u"2004-06-09", u""}}));
  EXPECT_EQ(
      Rows(Cache->Connection(), u"SELECT * FROM TRACKS ORDER BY rowid;", {"DISKID", "sTRACK", "sARTIST", "sTITLE"}),
      (TRows{{u"1", u"0", u"", u"One"}, {u"1", u"1", u"Guest", u"Two"}}));
  // The comparisons above see every value as text and can't tell the number 0 from the text '0'.
  // This one asks SQLite for the type it really stored.
  EXPECT_EQ(Cache->Connection().ExecuteInt64(
                u"SELECT typeof(sTRACK) = 'integer' AND typeof(DISKID) = 'integer' FROM TRACKS;"),
            1);

  const auto First = Cache->GetTrackInfo({u"b10b7b0d", u""}, 0);
  ASSERT_TRUE(First);
  EXPECT_EQ(First->Album, u"The Album");
  EXPECT_EQ(First->AlbumArtist, u"The Artist");
  EXPECT_EQ(First->Artist, u"The Artist");  // an empty track artist is the disc's
  EXPECT_EQ(First->Date, u"2004-06-09");
  EXPECT_EQ(First->Genre, u"");
  EXPECT_EQ(First->Title, u"One");
  const auto Second = Cache->GetTrackInfo({u"b10b7b0d", u""}, 1);
  ASSERT_TRUE(Second);
  EXPECT_EQ(Second->Artist, u"Guest");
  EXPECT_EQ(Second->Title, u"Two");

  // The disc has tracks 0 and 1. One past the end, a negative number and a far too large one all
  // give an empty answer, not an exception.
  for (const int32_t Track : {2, -1, 1000}) EXPECT_FALSE(Cache->GetTrackInfo({u"b10b7b0d", u""}, Track)) << Track;
  EXPECT_FALSE(Cache->GetTrackInfo({u"00000000", u""}, 0));
  EXPECT_FALSE(Cache->IsUnknownDisk({u"b10b7b0d", u""}));
}

// A disc without tracks leaves only its identifier in UNKNOWNS. Its artist and album are dropped,
// and neither DISCS nor TRACKS gets a row.
TEST_F(LocalDBTest, DiscWithoutTracksIsMarkedUnknownAcrossRestarts) {
  {
    // This connection is closed at the end of the block, so the mark found after it can only come
    // from the file.
    const auto Cache = Open();
    Cache->Add(*MakeDisc(u"deadbeef", u"Ignored", u"Ignored", u"", {}));
    // The second half of the identifier, "any", plays no part in the match, but the CDDB half must
    // match in full: "deadbee", one letter shorter, is not found.
    EXPECT_TRUE(Cache->IsUnknownDisk({u"deadbeef", u"any"}));
    EXPECT_FALSE(Cache->IsUnknownDisk({u"deadbee", u""}));
    EXPECT_EQ(Cache->Connection().ExecuteInt64(u"SELECT COUNT(*) FROM DISCS;"), 0);
    EXPECT_EQ(Cache->Connection().ExecuteInt64(u"SELECT COUNT(*) FROM TRACKS;"), 0);
  }
  const auto Cache = Open();
  EXPECT_TRUE(Cache->IsUnknownDisk({u"deadbeef", u""}));
  EXPECT_EQ(Rows(Cache->Connection(), u"SELECT * FROM UNKNOWNS;", {"ID", "sCDDB"}), (TRows{{u"1", u"deadbeef"}}));
}

TEST_F(LocalDBTest, AwkwardTextsRoundTrip) {
  const auto Cache = Open();
  // An apostrophe, double quotes, backslashes, text beyond ASCII and a piece of SQL that would end
  // the literal early. Each must come back character for character, as artist and as title.
  const std::u16string Texts[] = {u"it's", u"\"quoted\"", u"C:\\back\\slash\\", u"蜃気楼 第二章", u"Jörgen Österberg",
                                  u"'); DROP TABLE DISCS; --"};
  // A column's name as the CDDB identifier, stored after another disc: it must compare as text.
  Cache->Add(*MakeDisc(u"abc", u"Other", u"Other", u"", {{u"", u"Other"}}));
  // SQLite takes a double-quoted word for a column when one has that name. A condition written as
  // sCDDB = "sCDDB" would compare the column with itself, hold for every row and answer with the
  // disc "Other", which was stored first.
  for (const char16_t* CDDB : {u"sCDDB", u"ID", u"DISKID", u"it's \"id\""}) {
    SCOPED_TRACE(TextToUTF8(CDDB));
    std::vector<std::pair<std::u16string, std::u16string>> Tracks;
    for (const std::u16string& Text : Texts) Tracks.emplace_back(Text, Text + u" title");
    Cache->Add(*MakeDisc(CDDB, Texts[0], Texts[3], Texts[2], Tracks));
    for (int32_t Index = 0; Index < static_cast<int32_t>(std::size(Texts)); ++Index) {
      const auto Info = Cache->GetTrackInfo({CDDB, u""}, Index);
      ASSERT_TRUE(Info);
      EXPECT_EQ(Info->Artist, Texts[Index]);
      EXPECT_EQ(Info->Title, Texts[Index] + u" title");
      EXPECT_EQ(Info->AlbumArtist, Texts[0]);
      EXPECT_EQ(Info->Album, Texts[3]);
      EXPECT_EQ(Info->Date, Texts[2]);
    }
    EXPECT_FALSE(Cache->IsUnknownDisk({CDDB, u""}));
  }
  // An identifier with both kinds of quote, this time for the unknown mark. The disc "sCDDB",
  // which differs by just those quotes, must not count as marked.
  Cache->Add(*MakeDisc(u"sCDDB\"'", u"", u"", u"", {}));
  EXPECT_TRUE(Cache->IsUnknownDisk({u"sCDDB\"'", u""}));
  EXPECT_FALSE(Cache->IsUnknownDisk({u"sCDDB", u""}));
  // "Other" and the four discs of the loop; the disc without tracks has no row here.
  EXPECT_EQ(Cache->Connection().ExecuteInt64(u"SELECT COUNT(*) FROM DISCS;"), 5);
}

// Adding a disc again, or another disc under the same identifier, attaches the new tracks to
// the oldest row; lookups answer from the first disc stored, with and without the indexes.
TEST_F(LocalDBTest, DuplicateDiscs) {
  const auto Cache = Open();
  Cache->Add(*MakeDisc(u"cafe0003", u"First", u"First album", u"", {{u"", u"A1"}, {u"", u"A2"}}));
  // This disc gets a row of its own, ID 2, but its three tracks are stored under DISKID 1, the
  // oldest row with that identifier. Row 2 stays without tracks.
  Cache->Add(*MakeDisc(u"cafe0003", u"Second", u"Second album", u"", {{u"", u"B1"}, {u"", u"B2"}, {u"", u"B3"}}));
  EXPECT_EQ(Rows(Cache->Connection(), u"SELECT ID, sALBUM FROM DISCS ORDER BY ID;", {"ID", "sALBUM"}),
            (TRows{{u"1", u"First album"}, {u"2", u"Second album"}}));
  EXPECT_EQ(
      Rows(Cache->Connection(), u"SELECT DISKID, sTRACK, sTITLE FROM TRACKS ORDER BY rowid;",
           {"DISKID", "sTRACK", "sTITLE"}),
      (TRows{{u"1", u"0", u"A1"}, {u"1", u"1", u"A2"}, {u"1", u"0", u"B1"}, {u"1", u"1", u"B2"}, {u"1", u"2", u"B3"}}));

  // Asks for tracks 0 to 3 and notes album and title, or "-" where there is no answer, so that the
  // same lookups can be compared before and after the indexes are dropped.
  auto Lookups = [&] {
    std::vector<std::u16string> Seen;
    for (int32_t Track = 0; Track < 4; ++Track) {
      const auto Info = Cache->GetTrackInfo({u"cafe0003", u""}, Track);
      Seen.push_back(Info ? Info->Album + u"/" + Info->Title : u"-");
    }
    return Seen;
  };
  // Tracks 0 and 1 each have two rows under DISKID 1, and the earlier one answers. Track 2 exists
  // only in the second disc, so B3 appears under the first disc's album. No disc has a track 3.
  const std::vector<std::u16string> Expected = {u"First album/A1", u"First album/A2", u"First album/B3", u"-"};
  EXPECT_EQ(Lookups(), Expected);
  // The indexes change which rows LIMIT 1 picks in no way.
  Cache->Connection().Execute(
      u"DROP INDEX IDX_DISCS_CDDB; DROP INDEX IDX_TRACKS_DISKID_TRACK; DROP INDEX IDX_UNKNOWNS_CDDB;");
  EXPECT_EQ(Lookups(), Expected);
}

TEST_F(LocalDBTest, ReopenedFileKeepsItsRows) {
  {
    const auto Cache = Open();
    Cache->Add(*MakeDisc(u"0a0b0c0d", u"Kept", u"Kept album", u"1999", {{u"", u"Kept title"}}));
  }
  const auto Cache = Open();
  const auto Info = Cache->GetTrackInfo({u"0a0b0c0d", u""}, 0);
  ASSERT_TRUE(Info);
  EXPECT_EQ(Info->Title, u"Kept title");
  // Opening the file again has neither lost the disc nor stored it twice.
  EXPECT_EQ(Cache->Connection().ExecuteInt64(u"SELECT COUNT(*) FROM DISCS;"), 1);
}

// An earlier reader's file: no indexes, rows written with the double-quoted literals. It opens,
// gains the indexes and answers as before.
TEST_F(LocalDBTest, FileWithoutIndexesFromAnEarlierWriter) {
  {
    // The file is written through the plain database class, so nothing but these statements shapes
    // it. It is closed at the end of the block, before the cache opens it.
    TKELOSQLiteDatabase Old(FFolder.FileText("CDDB.db"));
    Old.Execute(TKELOLocalCDDBQueryBuilder::CreateDisksTable);
    Old.Execute(TKELOLocalCDDBQueryBuilder::CreateTracksTable);
    Old.Execute(TKELOLocalCDDBQueryBuilder::CreateUnknownsTable);
    // "0f0e0d0c" and "feedf00d" name no column, so SQLite reads them as texts. The "1" is stored
    // as a number because DISKID is an INTEGER column, and so it matches the disc's ID 1.
    Old.Execute(u"INSERT INTO DISCS VALUES(NULL, \"0f0e0d0c\", 'Old artist', 'Old album', '1980', '');"
                u"INSERT INTO TRACKS VALUES(\"1\", 0, '', 'Old one');"
                u"INSERT INTO UNKNOWNS VALUES (NULL, \"feedf00d\");");
  }
  const auto Cache = Open();
  // The three the cache adds. An INTEGER PRIMARY KEY is the rowid itself and brings no index of
  // its own.
  EXPECT_EQ(Cache->Connection().ExecuteInt64(u"SELECT COUNT(*) FROM sqlite_master WHERE type = 'index';"), 3);
  const auto Info = Cache->GetTrackInfo({u"0f0e0d0c", u""}, 0);
  ASSERT_TRUE(Info);
  EXPECT_EQ(Info->Title, u"Old one");
  EXPECT_EQ(Info->Artist, u"Old artist");
  EXPECT_TRUE(Cache->IsUnknownDisk({u"feedf00d", u""}));
}

// A failing track insert rolls back the whole Add, its disc row included, and passes the failure
// on.
TEST_F(LocalDBTest, FailingTrackInsertRollsBackTheTracks) {
  const auto Cache = Open();
  InstallFailingTitle(Cache->Connection(), u"boom");
  // The disc row and the track "fine" are already inserted when the trigger stops "boom", so the
  // rollback has both to undo. The trigger's message must reach the caller.
  EXPECT_EQ(RaisedMessage([&] { Cache->Add(*MakeDisc(u"12345678", u"Artist", u"Album", u"", {{u"", u"fine"}, {u"", u"boom"}})); }),
            "no boom");
  EXPECT_EQ(Cache->Connection().ExecuteInt64(u"SELECT COUNT(*) FROM DISCS;"), 0);
  EXPECT_EQ(Cache->Connection().ExecuteInt64(u"SELECT COUNT(*) FROM TRACKS;"), 0);
  EXPECT_FALSE(Cache->GetTrackInfo({u"12345678", u""}, 0));
  EXPECT_FALSE(Cache->HoldsDisk({u"12345678", u""}));
  // The cache goes on working.
  Cache->Add(*MakeDisc(u"12345678", u"Artist", u"Album", u"", {{u"", u"fine"}}));
  // The same identifier, stored over the same connection with the trigger still in place. The
  // title "fine" doesn't set it off, so this Add succeeds and the disc is found.
  const auto Info = Cache->GetTrackInfo({u"12345678", u""}, 0);
  ASSERT_TRUE(Info);
  EXPECT_EQ(Info->Title, u"fine");
}

}  // namespace

namespace {

// Whether a disc answered once is held: only a disc with a stored track counts, so an orphan
// disc row that an earlier version left behind lets the disc be looked up again.
TEST_F(LocalDBTest, HoldsOnlyDiscsWithStoredTracks) {
  const auto Cache = Open();
  Cache->Add(*MakeDisc(u"a0000001", u"A", u"B", u"", {{u"", u"One"}}));
  Cache->Add(*MakeDisc(u"a0000002", u"A", u"B", u"", {}));
  // Written past the cache: a disc row to which no track belongs.
  Cache->Connection().Execute(u"INSERT INTO DISCS (sCDDB) VALUES ('a0000003');");
  EXPECT_TRUE(Cache->HoldsDisk({u"a0000001", u""}));
  EXPECT_FALSE(Cache->HoldsDisk({u"a0000002", u""}));  // marked unknown instead
  EXPECT_FALSE(Cache->HoldsDisk({u"a0000003", u""}));
  EXPECT_FALSE(Cache->HoldsDisk({u"a0000004", u""}));
}

// A file whose tables carry more columns than ours (a later schema) is read and added to.
TEST_F(LocalDBTest, TablesWithExtraColumnsAreAddedTo) {
  {
    TKELOSQLiteDatabase Newer(FFolder.FileText("CDDB.db"));
    // DISCS has a sixth column after the ID, and TRACKS and UNKNOWNS have one more each. The
    // cache's inserts name their columns; an insert that relied on the table's column count would
    // fail here.
    Newer.Execute(u"CREATE TABLE DISCS (ID INTEGER PRIMARY KEY, sCDDB TEXT, sALBUMARTIST TEXT, sALBUM TEXT, "
                  u"sYEAR TEXT, sGenre TEXT, sLABEL TEXT DEFAULT 'none');"
                  u"CREATE TABLE TRACKS (DISKID INTEGER, sTRACK INTEGER, sARTIST TEXT, sTITLE TEXT, nLENGTH INTEGER);"
                  u"CREATE TABLE UNKNOWNS (ID INTEGER PRIMARY KEY, sCDDB TEXT, tWHEN TEXT);");
  }
  const auto Cache = Open();
  Cache->Add(*MakeDisc(u"e0000001", u"Artist", u"Album", u"2020", {{u"", u"One"}, {u"Guest", u"Two"}}));
  Cache->Add(*MakeDisc(u"e0000002", u"", u"", u"", {}));
  const auto Info = Cache->GetTrackInfo({u"e0000001", u""}, 1);
  ASSERT_TRUE(Info);
  EXPECT_EQ(Info->Title, u"Two");
  EXPECT_EQ(Info->Artist, u"Guest");
  EXPECT_TRUE(Cache->IsUnknownDisk({u"e0000002", u""}));
  // The label that no insert mentioned has taken its default. The second disc has no tracks and
  // therefore no row in DISCS.
  EXPECT_EQ(Rows(Cache->Connection(), u"SELECT * FROM DISCS;", {"ID", "sCDDB", "sALBUM", "sLABEL"}),
            (TRows{{u"1", u"e0000001", u"Album", u"none"}}));
}

// A file that cannot serve as the cache fails to open and is left byte for byte as it was.
TEST_F(LocalDBTest, UnusableFilesFailToOpenAndStayAsTheyWere) {
  // Works on its own copy, so Good stays intact. SQLite checks the text at the start of the file
  // and refuses one whose first byte is changed.
  const auto Damaged = [](std::string Bytes) {
    Bytes[0] = 'X';  // the header's magic text
    return Bytes;
  };
  std::string Good;
  {
    // The cache is a temporary and is closed at the end of this statement, before the file's bytes
    // are read.
    Open()->Add(*MakeDisc(u"f0000001", u"A", u"B", u"", {{u"", u"One"}}));
    Good = ReadFileBytes(FFolder.Path() / "CDDB.db");
  }
  struct TCase {
    const char* Name;
    std::u16string Schema;  // made in a fresh file; empty: the damaged copy of a good one
  } Cases[] = {
      {"damaged first page", u""},
      {"DISCS without sALBUM",
       u"CREATE TABLE DISCS (ID INTEGER PRIMARY KEY, sCDDB TEXT, sALBUMARTIST TEXT, sYEAR TEXT, sGenre TEXT);"},
      {"TRACKS without DISKID, no other table", u"CREATE TABLE TRACKS (sTRACK INTEGER, sARTIST TEXT, sTITLE TEXT);"},
      {"UNKNOWNS as a view", u"CREATE VIEW UNKNOWNS AS SELECT 1 AS ID;"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Each case starts without a file. In the first round this takes away the good one, whose
    // bytes are kept in Good.
    std::filesystem::remove(FFolder.Path() / "CDDB.db");
    if (Case.Schema.empty()) {
      WriteFileBytes(FFolder.Path() / "CDDB.db", Damaged(Good));
    } else {
      // The temporary database is closed at once, so the schema is complete on disk before its
      // bytes are noted.
      TKELOSQLiteDatabase(FFolder.FileText("CDDB.db")).Execute(Case.Schema);
    }
    const std::string Before = ReadFileBytes(FFolder.Path() / "CDDB.db");
    EXPECT_THROW(Open(), EKELOError);
    // Catches an Open that starts repairing before it gives up. In the TRACKS case two tables are
    // missing, and creating them before noticing the missing DISKID would change the file.
    EXPECT_EQ(ReadFileBytes(FFolder.Path() / "CDDB.db"), Before);
  }
}

// A database that runs full in the middle of Add keeps nothing of that disc.
TEST_F(LocalDBTest, FullDatabaseKeepsNothingOfTheDisc) {
  const auto Cache = Open();
  Cache->Add(*MakeDisc(u"c0000001", u"A", u"B", u"", {{u"", u"Kept"}}));
  const int64_t Pages = Cache->Connection().ExecuteInt64(u"PRAGMA page_count;");
  // With the limit set to the pages already in use, the file can't grow. Inserts succeed only
  // until the free space within those pages is used up.
  Cache->Connection().ExecuteInt64(u"PRAGMA max_page_count = " + IntToText(static_cast<int32_t>(Pages)) + u";");
  TTrackNames Many;
  // The artists alone come to 99 times 200 characters, nearly 20,000, so the space runs out part
  // of the way through the disc.
  for (int32_t Track = 0; Track < 99; ++Track) Many.emplace_back(std::u16string(200, u'x'), u"Title " + IntToText(Track));
  EXPECT_THROW(Cache->Add(*MakeDisc(u"c0000002", u"A", u"B", u"", Many)), EKELOError);
  EXPECT_EQ(Rows(Cache->Connection(), u"SELECT sCDDB FROM DISCS;", {"sCDDB"}), (TRows{{u"c0000001"}}));
  // The one track of the first disc; those of the second that still fitted were rolled back.
  EXPECT_EQ(Cache->Connection().ExecuteInt64(u"SELECT COUNT(*) FROM TRACKS;"), 1);
  EXPECT_FALSE(Cache->HoldsDisk({u"c0000002", u""}));
}

}  // namespace
