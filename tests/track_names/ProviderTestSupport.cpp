/*
 * Turns one request to the registered track-info provider into plain values that a test compares
 * with an expected list, element by element and in order. The expected lists are computed here
 * from a track number and length; the actual one is copied from what the file-info object
 * recorded. The other helpers set the scene and check what remains: they fill simulated drives,
 * compose web answers as XML and read the cache's rows back.
 */
#include "tests/track_names/ProviderTestSupport.h"

#include <ostream>

#include "runtime/KELO.Runtime.FileNames.h"
#include "runtime/KELO.Runtime.Text.h"

// GoogleTest finds this overload by the argument's type and uses it to show both sides of a failed
// comparison.
void PrintTo(const TWritten& Written, std::ostream* Stream) {
  *Stream << "{" << Written.PropertyID << ", type " << static_cast<int>(Written.Type) << ", \""
          << TextToUTF8(Written.Text) << "\", " << Written.Integer << ", " << Written.Float << "}";
}

namespace {

TWritten Text(int32_t PropertyID, std::u16string Value) { return {PropertyID, TPlayerValueType::Object, std::move(Value)}; }

// The order is part of the expectation, since vectors compare by position. Duration is compared
// with ==, without tolerance: a Length of 88200 must give exactly 0.5.
std::vector<TWritten> TechnicalWrites(int32_t Number, int64_t Length, const std::u16string& URI) {
  return {Text(KELOFileInfoProperty::TrackNumber, IntToText(Number)),
          Text(KELOFileInfoProperty::FileName, URI),
          {KELOFileInfoProperty::BitRate, TPlayerValueType::Int32, u"", 1411},
          {KELOFileInfoProperty::Channels, TPlayerValueType::Int32, u"", 2},
          {KELOFileInfoProperty::SampleRate, TPlayerValueType::Int32, u"", 44100},
          {KELOFileInfoProperty::FileSize, TPlayerValueType::Int64, u"", Length},
          {KELOFileInfoProperty::Duration, TPlayerValueType::Float, u"", 0, static_cast<double>(Length) / 176400.0}};
}

}  // namespace

std::vector<TWritten> KnownTrackWrites(int32_t Number, int64_t Length, const std::u16string& Album,
                                       const std::u16string& AlbumArtist, const std::u16string& Artist,
                                       const std::u16string& Date, const std::u16string& Genre,
                                       const std::u16string& Title) {
  // The URI stays empty because Ask leaves the file name's text empty and checks that string by
  // object identity instead.
  std::vector<TWritten> Writes = TechnicalWrites(Number, Length, u"");
  // Tags without a value are still expected as writes with empty text, so a known track has 7 + 6
  // = 13 writes. Elements of an initializer list are const, so the loop copies each one before
  // moving it.
  for (TWritten Tag : {Text(KELOFileInfoProperty::Album, Album), Text(KELOFileInfoProperty::AlbumArtist, AlbumArtist),
                       Text(KELOFileInfoProperty::Artist, Artist), Text(KELOFileInfoProperty::Date, Date),
                       Text(KELOFileInfoProperty::Genre, Genre), Text(KELOFileInfoProperty::Title, Title)})
    Writes.push_back(std::move(Tag));
  return Writes;
}

std::vector<TWritten> UnknownTrackWrites(int32_t Number, int64_t Length) {
  std::vector<TWritten> Writes = TechnicalWrites(Number, Length, u"");
  // The title must stay last: a test pops it to get the technical writes alone.
  Writes.push_back(Text(KELOFileInfoProperty::Title, u"AudioTrack " + IntToText(Number)));
  return Writes;
}

TKELOPtr<IKELOExtensionFileInfoProvider> TProviderTest::Provider() const {
  return Registered<IKELOExtensionFileInfoProvider>(IKELOServiceFileInfo::IID);
}

TAnswer TProviderTest::Ask(const std::u16string& FileURI) {
  // E_POINTER stays as the result when no provider is registered, which differs from the E_FAIL
  // expected for a refused URI. The check is EXPECT because ASSERT cannot be used in a function
  // that returns a value.
  TAnswer Answer{E_POINTER, {}, {}};
  const auto Found = Provider();
  EXPECT_TRUE(Found) << "no track-info provider registered";
  if (!Found) return Answer;
  // Held until the end so that the pointer comparison below looks at a live object.
  const auto URI = Core->NewString(FileURI);
  const auto Info = Core->NewFileInfo();
  Answer.Result = CallSlot<HRESULT>(Found.Get(), 3, static_cast<IKELOString*>(URI.Get()),
                                    static_cast<IKELOFileInfo*>(Info.Get()));
  Answer.Raw = Info->Writes();
  for (const TPlayerPropertyWrite& Write : Answer.Raw) {
    TWritten Reduced{Write.PropertyID, Write.Value.Type, u""};
    if (Write.Value.Type == TPlayerValueType::Object) {
      // The file name is the very string passed in; other texts are new strings.
      if (Write.PropertyID != KELOFileInfoProperty::FileName) Reduced.Text = Write.Value.Text;
      EXPECT_TRUE(Write.Value.IsString) << "property " << Write.PropertyID;
      // Checks both directions at once: the file name must be this object, and no other text may
      // be.
      EXPECT_EQ(Write.PropertyID == KELOFileInfoProperty::FileName,
                Write.Value.Object.Get() == static_cast<IUnknown*>(static_cast<IKELOString*>(URI.Get())))
          << "property " << Write.PropertyID;
    }
    if (Write.Value.Type == TPlayerValueType::Int32) Reduced.Integer = Write.Value.Int32;
    if (Write.Value.Type == TPlayerValueType::Int64) Reduced.Integer = Write.Value.Int64;
    if (Write.Value.Type == TPlayerValueType::Float) Reduced.Float = Write.Value.Float;
    Answer.Writes.push_back(std::move(Reduced));
  }
  return Answer;
}

void TProviderTest::AddDisc(int32_t Letter, const std::vector<int32_t>& Lengths, const char* CDDB,
                            const char* MusicBrainz, const std::vector<std::string>& CDText) {
  // A failed ASSERT leaves only this function; the calling test runs on.
  ASSERT_GE(KELOSim_AddDrive(Letter, "ACME", "CD-ROM", "1.0"), 0);
  ASSERT_EQ(KELOSim_InsertDisc(Letter, static_cast<int32_t>(Lengths.size()), Lengths.data()), 1);
  if (CDDB) {
    ASSERT_EQ(KELOSim_SetDiscID(Letter, 2, CDDB), 1);
  }
  if (MusicBrainz) {
    ASSERT_EQ(KELOSim_SetDiscID(Letter, 6, MusicBrainz), 1);
  }
  if (CDText.empty()) return;
  std::string Bytes;
  for (const std::string& Entry : CDText) {
    // Zero bytes stand between entries, not after the last: "TITLE1=One" and "TITLE2=Two" give 10
    // + 1 + 10 = 21 bytes. The size is passed along because the data contains zeros.
    if (!Bytes.empty()) Bytes += '\0';
    Bytes += Entry;
  }
  ASSERT_EQ(KELOSim_SetCDText(Letter, Bytes.data(), static_cast<int32_t>(Bytes.size())), 1);
}

std::string TProviderTest::DiscAnswer(const std::u16string& ReleaseID) {
  return R"(<?xml version="1.0" encoding="UTF-8"?><metadata xmlns="http://musicbrainz.org/ns/mmd-2.0#"><disc>)"
         R"(<release-list count="1"><release id=")" +
         TextToUTF8(ReleaseID) + R"("/></release-list></disc></metadata>)";
}

std::string TProviderTest::ReleaseAnswer(const std::string& Artist, const std::string& Album, const std::string& Date,
                                         const std::vector<std::string>& Titles) {
  std::string Tracks;
  // The track's own title is a decoy "x"; the tests expect the recording's title. Titles go in
  // unescaped, so "&" or "<" would break the XML.
  for (const std::string& Title : Titles) Tracks += "<track><title>x</title><recording><title>" + Title + "</title></recording></track>";
  return R"(<?xml version="1.0" encoding="UTF-8"?><metadata xmlns="http://musicbrainz.org/ns/mmd-2.0#"><release>)"
         "<title>" + Album + "</title><date>" + Date + "</date><artist-credit><name-credit><artist><name>" + Artist +
         "</name></artist></name-credit></artist-credit><medium-list><medium><position>1</position><track-list>" +
         Tracks + "</track-list></medium></medium-list></release></metadata>";
}

std::unique_ptr<TKELOSQLiteDatabase> TProviderTest::OpenCache() const {
  // Plain concatenation, so the profile folder's text must end with a separator.
  return std::make_unique<TKELOSQLiteDatabase>(Core->ProfileFolder() + u"CDDB.db");
}

TRows TProviderTest::Discs() const {
  return Rows(*OpenCache(), u"SELECT * FROM DISCS ORDER BY ID;", {"ID", "sCDDB", "sALBUMARTIST", "sALBUM", "sYEAR", "sGenre"});
}

TRows TProviderTest::Tracks() const {
  // Sorted by rowid because SQL promises no row order without ORDER BY.
  return Rows(*OpenCache(), u"SELECT * FROM TRACKS ORDER BY rowid;", {"DISKID", "sTRACK", "sARTIST", "sTITLE"});
}

TRows TProviderTest::Unknowns() const {
  return Rows(*OpenCache(), u"SELECT * FROM UNKNOWNS ORDER BY ID;", {"ID", "sCDDB"});
}
