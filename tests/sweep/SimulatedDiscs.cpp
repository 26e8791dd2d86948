/*
 * Defines three simulated discs, each taking its names from a different source: CD-Text, the web
 * service, or rows already in the database. Each disc record holds both what the simulated drive
 * is given and the names expected back, so the two halves must be changed together. InsertAllDiscs
 * puts the discs into the simulated drives, while OfferOnlineAnswers and WriteSeededProfile supply
 * the other two sources and must run before a lookup needs them.
 */
#include "tests/sweep/SimulatedDiscs.h"

#include <sqlite3.h>

#include <stdexcept>

#include "platform/bass/exports/KELOSimControl.h"

namespace {

// The fixture's disc answer lists this release first, with the disc on medium 1.
constexpr char16_t OnlineDiscID[] = u"xp5tz6rE4OHrBafj0bLfDRMGK48-";
// Has to match the release the fixture lists first, because the second request is built from that
// answer; with another value ReleaseAnswer would be stored under a URL that is not requested.
constexpr char16_t OnlineReleaseID[] = u"68c27a13-97a9-3614-b482-5e6e780bd230";

// The fields run album, album artist, track artist, date, genre, title. An empty Artist stands for
// a track without a PERFORMER entry of its own.
TTrackNames CDTextNames(std::u16string Artist, std::u16string Title) {
  return {u"Harbour Lights", u"The Quay Singers", std::move(Artist), u"", u"Folk", std::move(Title)};
}

TTrackNames OnlineNames(std::u16string Title) {
  return {u"Tales of Ephidrina", u"Canned Artist", u"Canned Artist", u"1993-07-05", u"", std::move(Title)};
}

TTrackNames CachedNames(std::u16string Artist, std::u16string Title) {
  return {u"Cached Album", u"Cached Artist", std::move(Artist), u"2001", u"", std::move(Title)};
}

// Our release answer, shaped as the service's: the titles come from the recordings.
constexpr char ReleaseAnswer[] =
    R"(<?xml version="1.0" encoding="UTF-8"?><metadata xmlns="http://musicbrainz.org/ns/mmd-2.0#">)"
    R"(<release id="68c27a13-97a9-3614-b482-5e6e780bd230"><title>Tales of Ephidrina</title>)"
    R"(<date>1993-07-05</date><artist-credit><name-credit><artist><name>Canned Artist</name></artist>)"
    R"(</name-credit></artist-credit><medium-list count="1"><medium><position>1</position>)"
    R"(<track-list count="3">)"
    R"(<track><position>1</position><recording><title>Canned One</title></recording></track>)"
    R"(<track><position>2</position><recording><title>Canned 'Two'</title></recording></track>)"
    "<track><position>3</position><recording><title>Canned Drei \xE2\x80\x93 \xC3\xBC</title></recording></track>"
    R"(</track-list></medium></medium-list></release></metadata>)";

std::filesystem::path FixturePath(const std::string& Relative) {
  return std::filesystem::path(KELO_FIXTURES_DIR) / std::filesystem::path(Relative);
}

// SQLite takes file names as UTF-8, while u8string yields char8_t text, so the bytes are copied
// unchanged into a plain string.
std::string PathUTF8(const std::filesystem::path& Path) {
  const std::u8string Text = Path.u8string();
  return std::string(Text.begin(), Text.end());
}

void ExecuteOrThrow(sqlite3* Database, const char* SQL) {
  char* Message = nullptr;
  if (sqlite3_exec(Database, SQL, nullptr, nullptr, &Message) != SQLITE_OK) {
    // Copied before sqlite3_free, since the exception needs the text after SQLite's buffer is
    // gone.
    const std::string Text = Message ? Message : "sqlite3_exec failed";
    sqlite3_free(Message);
    throw std::runtime_error(Text);
  }
}

}  // namespace

// Four tracks but three names: the last is a data track, which gets no name.
const TSimulatedDisc& CDTextDisc() {
  static const TSimulatedDisc Disc{
      u'D',
      {CDSecond, 2 * CDSecond, CDSecond / 2, DataTrackLength},
      "2b0a6e04",
      "cdtextdisc-",
      "HARBOUR",
      {"TITLE0=Harbour Lights", "PERFORMER0=The Quay Singers", "GENRE0=Folk", "TITLE1=Low Tide", "TITLE2=Gulls",
       "PERFORMER3=Guest Fiddler", "TITLE3=Night Ferry"},
      {CDTextNames(u"", u"Low Tide"), CDTextNames(u"", u"Gulls"), CDTextNames(u"Guest Fiddler", u"Night Ferry")}};
  return Disc;
}

// Has no CD-Text, and WriteSeededProfile stores no row for its CDDB identifier, so a first lookup
// can get these names only from the web answers.
const TSimulatedDisc& OnlineDisc() {
  static const TSimulatedDisc Disc{u'E',
                                   {CDSecond / 2, CDSecond, 3 * CDSecond / 2},
                                   "8a0b9c03",
                                   "xp5tz6rE4OHrBafj0bLfDRMGK48-",
                                   nullptr,
                                   {},
                                   {OnlineNames(u"Canned One"), OnlineNames(u"Canned 'Two'"),
                                    OnlineNames(u"Canned Drei \u2013 \u00FC")}};
  return Disc;
}

// The identifier and names repeat the rows WriteSeededProfile inserts. Track one is stored there
// with an empty artist, yet the album artist is expected for it.
const TSimulatedDisc& CachedDisc() {
  static const TSimulatedDisc Disc{u'F',
                                   {CDSecond, CDSecond / 4},
                                   "5c0d1e02",
                                   "seededdisc-",
                                   "CACHED",
                                   {},
                                   {CachedNames(u"Cached Artist", u"Stored One"), CachedNames(u"Guest Singer", u"Stored Two")}};
  return Disc;
}

const std::vector<const TSimulatedDisc*>& AllDiscs() {
  static const std::vector<const TSimulatedDisc*> Discs = {&CDTextDisc(), &OnlineDisc(), &CachedDisc()};
  return Discs;
}

// Counts drives from A as 0, so D gives 3. Expects a capital letter.
int32_t SimLetter(char16_t Letter) { return static_cast<int32_t>(Letter - u'A'); }

// The drive has to exist before a disc goes in, and the disc before its identifiers and texts are
// set. A refusal returns at once and leaves the drive half set up.
bool InsertSimulatedDisc(const TSimulatedDisc& Disc) {
  const int32_t Letter = SimLetter(Disc.Letter);
  if (KELOSim_AddDrive(Letter, "KELO", "Sweep Drive", "1.0") < 0) return false;
  if (KELOSim_InsertDisc(Letter, static_cast<int32_t>(Disc.TrackLengths.size()), Disc.TrackLengths.data()) != 1)
    return false;
  if (KELOSim_SetDiscID(Letter, 2, Disc.CDDB) != 1 || KELOSim_SetDiscID(Letter, 6, Disc.MusicBrainz) != 1) return false;
  if (Disc.VolumeLabel && KELOSim_SetVolumeLabel(Letter, Disc.VolumeLabel) != 1) return false;
  if (Disc.CDText.empty()) return true;
  // Entries are separated by one zero byte, with none added after the last. The first two CD-Text
  // entries, 21 and 27 characters, make 49 bytes. The length is passed along because the text
  // itself contains zeros.
  std::string Bytes;
  for (const std::string& Entry : Disc.CDText) {
    if (!Bytes.empty()) Bytes += '\0';
    Bytes += Entry;
  }
  return KELOSim_SetCDText(Letter, Bytes.data(), static_cast<int32_t>(Bytes.size())) == 1;
}

bool InsertAllDiscs() {
  for (const TSimulatedDisc* Disc : AllDiscs())
    if (!InsertSimulatedDisc(*Disc)) return false;
  return true;
}

// Numbers are positions on the disc counted from 1, and skipped tracks still count: if the second
// of three has no positive length, the result is 1 and 3.
std::vector<int32_t> AudioTrackNumbers(const TSimulatedDisc& Disc) {
  std::vector<int32_t> Numbers;
  for (size_t Index = 0; Index < Disc.TrackLengths.size(); ++Index)
    if (Disc.TrackLengths[Index] > 0) Numbers.push_back(static_cast<int32_t>(Index) + 1);
  return Numbers;
}

std::vector<std::u16string> AudioTrackURIs(const TSimulatedDisc& Disc) {
  std::vector<std::u16string> URIs;
  for (const int32_t Number : AudioTrackNumbers(Disc)) URIs.push_back(TrackURI(Disc.Letter, Number));
  return URIs;
}

// Covers both steps of one lookup: the disc identifier leads to a release, and the release to the
// titles.
void OfferOnlineAnswers(TPlayerCannedHTTP& Canned) {
  Canned.SetAnswerFromFile(DiscURL(OnlineDiscID),
                           FixturePath("musicbrainz/discid/mbngs_xp5tz6rE4OHrBafj0bLfDRMGK48-.xml"));
  Canned.SetAnswer(ReleaseURL(OnlineReleaseID), ReleaseAnswer);
}

// Expects a folder without a "CDDB.db". The track rows name disc 1 outright, which is the ID
// SQLite gives the first row of an empty table; a second run on the same file would add
// duplicates.
void WriteSeededProfile(const std::filesystem::path& Folder) {
  std::filesystem::create_directories(Folder);
  const std::string File = PathUTF8(Folder / "CDDB.db");
  sqlite3* Database = nullptr;
  const int Opened = sqlite3_open_v2(File.c_str(), &Database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  try {
    if (Opened != SQLITE_OK) throw std::runtime_error("cannot create " + File);
    ExecuteOrThrow(Database,
                   "CREATE TABLE IF NOT EXISTS DISCS (ID INTEGER PRIMARY KEY, sCDDB TEXT, sALBUMARTIST TEXT, "
                   "sALBUM TEXT, sYEAR TEXT, sGenre TEXT);"
                   "CREATE TABLE IF NOT EXISTS TRACKS (DISKID INTEGER, sTRACK INTEGER, sARTIST TEXT, sTITLE TEXT);"
                   "CREATE TABLE IF NOT EXISTS UNKNOWNS (ID INTEGER PRIMARY KEY, sCDDB TEXT);"
                   "INSERT INTO DISCS VALUES(NULL, '5c0d1e02', 'Cached Artist', 'Cached Album', '2001', '');"
                   "INSERT INTO TRACKS VALUES(1, 0, '', 'Stored One');"
                   "INSERT INTO TRACKS VALUES(1, 1, 'Guest Singer', 'Stored Two');"
                   "INSERT INTO UNKNOWNS VALUES(NULL, 'feedf00d');");
  } catch (...) {
    // Closed even when opening failed, since SQLite usually hands back a handle then too, and
    // closing a null one does nothing.
    sqlite3_close(Database);
    throw;
  }
  sqlite3_close(Database);
}
