// Bad web answers, served by the stand-in player's canned HTTP client to the MusicBrainz lookup:
// documents of another kind, a release far longer than a disc, deep nesting, entity
// declarations, bytes that are not UTF-8, answers that are no XML at all, and release ids of
// another form than the service's.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "cdda/KELO.CDDA.DiskInfo.MusicBrainz.h"
#include "platform/player/KELO.Player.h"
#include "runtime/KELO.Runtime.Text.h"
#include "tests/track_names/BadInputTestSupport.h"
#include "tests/track_names/LocalDBTestSupport.h"
#include "tests/support/KeloStoredCoreTest.h"
#include "tests/support/KeloTestSupport.h"

namespace {

using namespace std::string_literals;

// The identifier each test disc carries. The address of the first request is made from it.
const std::u16string DiscID = u"xp5tz6rE4OHrBafj0bLfDRMGK48-";
// The release every disc answer lists: an identifier of the form the service issues.
const std::u16string ReleaseID = u"9e8d7c6b-5a49-4382-a716-f5e4d3c2b1a0";

// The id goes into the attribute as it is, without escaping, so a case can pass an empty id, ".."
// or a broken byte. Inside this function the parameter hides the constant of the same name.
std::string DiscAnswer(const std::string& ReleaseID = "9e8d7c6b-5a49-4382-a716-f5e4d3c2b1a0") {
  return R"(<?xml version="1.0" encoding="UTF-8"?><metadata xmlns="http://musicbrainz.org/ns/mmd-2.0#"><disc id="d">)"
         R"(<release-list count="1"><release id=")" +
         ReleaseID + R"("/></release-list></disc></metadata>)";
}

// Builds one medium whose tracks carry only a recording title, with no artist of their own. Titles
// are not escaped either: entity references and invalid bytes reach the reader just as the case
// wrote them.
std::string Tracks(const std::vector<std::string>& Titles) {
  std::string List = "<medium-list><medium><position>1</position><track-list>";
  for (const std::string& Title : Titles) List += "<track><recording><title>" + Title + "</title></recording></track>";
  return List + "</track-list></medium></medium-list>";
}

// A release answer: the parts of the release element between the given prologue and the end.
std::string ReleaseAnswer(const std::string& Inside, const std::string& Prologue = "") {
  // The prologue stands before the root element, the only place where an XML declaration or a
  // document type declaration may appear.
  return Prologue +
         R"(<metadata xmlns="http://musicbrainz.org/ns/mmd-2.0#"><release id="9e8d7c6b-5a49-4382-a716-f5e4d3c2b1a0">)" +
         Inside + "</release></metadata>";
}

// A release that names a disc, served where a wrongly made request would find it.
const std::string NamingRelease = ReleaseAnswer(
    "<title>Named</title><artist-credit><name-credit><artist><name>Someone</name></artist></name-credit>"
    "</artist-credit>" +
    Tracks({"One", "Two"}));

// What a lookup must have done by its end: the requests it made, what it wrote into the disc and
// what it returned.
struct TExpected {
  // In the order of the requests, so an extra, a missing or a swapped one fails the case.
  std::vector<std::u16string> URLs;
  // Year takes the release's date text as it comes, invalid bytes replaced but nothing parsed: one
  // case expects "20", two replacement characters and "01".
  std::u16string Artist, Album, Year;
  TTrackNames Tracks;  // artist, title
  bool Result = true;  // the lookup's answer
};

// One pair of answers and its outcome. The cases fill the members by position, so a new member
// belongs at the end or into every case.
struct TCase {
  std::string Name;
  std::string Disc;
  std::optional<std::string> Release;    // none: unknown to the service
  std::u16string ReleaseAt = ReleaseID;  // where Release is answered
  TExpected Expected;
};

// What a lookup that names nothing leaves: the requests it made and an untouched disc.
TExpected Nothing(std::vector<std::u16string> URLs, bool Result = true) {
  // The result is true by default: the service answered properly but had no names to give. Cases
  // in which the lookup itself fails pass false.
  return {std::move(URLs), u"", u"", u"", {}, Result};
}

// These lists are built at start-up from the constants above. Within one source file that happens
// in the order of definition, so they have to stay below DiscID and ReleaseID.
const std::vector<std::u16string> DiscOnly = {DiscURL(DiscID)};
const std::vector<std::u16string> DiscAndRelease = {DiscURL(DiscID), ReleaseURL(ReleaseID)};

// Numbered(u"A", 3) gives T1, T2 and T3, each by A. The titles follow the same pattern as those of
// the 10,000-track answer.
TTrackNames Numbered(const std::u16string& Artist, int32_t Count) {
  TTrackNames Names;
  for (int32_t Number = 1; Number <= Count; ++Number) Names.emplace_back(Artist, u"T" + IntToText(Number));
  return Names;
}

// Nested(2, true) is "<a><a></a></a>"; with false the closing half is left out and the document
// can't be well-formed.
std::string Nested(int32_t Levels, bool Closed) {
  std::string Text;
  for (int32_t Level = 0; Level < Levels; ++Level) Text += "<a>";
  if (Closed)
    for (int32_t Level = 0; Level < Levels; ++Level) Text += "</a>";
  return Text;
}

// Where the lookup should stop after the disc answer, most cases still serve a release that names
// a disc. A request made by mistake then shows twice: as a second address and as names in the
// disc.
std::vector<TCase> Cases() {
  // Each entity repeats the one before it ten times: lol1 stands for 10 copies of "lol", lol2 for
  // 100 and lol9 for 1,000,000,000, about three billion characters from a few lines of text.
  // Expanding it would break the time limit or exhaust memory.
  const std::string Laughs = R"(<?xml version="1.0"?><!DOCTYPE metadata [<!ENTITY lol "lol">)"
                             R"(<!ENTITY lol1 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">)"
                             R"(<!ENTITY lol2 "&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;">)"
                             R"(<!ENTITY lol3 "&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;">)"
                             R"(<!ENTITY lol4 "&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;">)"
                             R"(<!ENTITY lol5 "&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;">)"
                             R"(<!ENTITY lol6 "&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;">)"
                             R"(<!ENTITY lol7 "&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;">)"
                             R"(<!ENTITY lol8 "&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;">)"
                             R"(<!ENTITY lol9 "&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;">]>)";
  // Refers to things outside the document in three ways: a DTD at a web address, an entity that
  // names a local file and one that names a web address. A fetch through the player's client would
  // show up among the requests.
  const std::string External =
      R"(<?xml version="1.0"?><!DOCTYPE metadata SYSTEM "https://example.invalid/mmd.dtd" [)"
      R"(<!ENTITY ext SYSTEM "file:///etc/passwd"><!ENTITY web SYSTEM "https://example.invalid/x">]>)";

  std::vector<std::string> TenThousand;
  // Numbered titles make visible which tracks were kept: the case expects T1 to T99, so the disc
  // is filled from the front and the rest is dropped.
  for (int32_t Number = 1; Number <= 10000; ++Number) TenThousand.push_back("T" + std::to_string(Number));

  // An <error> root, or <metadata> without a <disc>, is a valid answer that names nothing, so the
  // result stays true. Another root, a document type declaration, broken XML, a release that can't
  // be fetched or an id of the wrong form makes it false. In the UTF-8 case, the bytes ED A0 80
  // can't start any character and become three U+FFFD, while E6 97, the valid beginning of a
  // character cut short, becomes a single one.
  return {
      {"an <error> root as the disc answer asks for no release",
       R"(<?xml version="1.0" encoding="UTF-8"?><error><text>Not Found</text></error>)", NamingRelease, ReleaseID,
       Nothing(DiscOnly)},
      {"an <error> root as the release answer names nothing", DiscAnswer(),
       R"(<?xml version="1.0" encoding="UTF-8"?><error><text>Not Found</text></error>)", ReleaseID,
       Nothing(DiscAndRelease)},
      {"a <cdstub> root is no answer of the service",
       R"(<cdstub id="d"><title>Stub</title><artist>Stub artist</artist><track-list count="1"><track><title>S1</title></track></track-list></cdstub>)",
       NamingRelease, ReleaseID, Nothing(DiscOnly, false)},
      {"a <cdstub> under <metadata> is no disc",
       R"(<metadata xmlns="http://musicbrainz.org/ns/mmd-2.0#"><cdstub id="d"><title>Stub</title><track-list count="1"><track><title>S1</title></track></track-list></cdstub></metadata>)",
       NamingRelease, ReleaseID, Nothing(DiscOnly)},
      {"a <release-list> root is no answer of the service",
       R"(<release-list count="1"><release id="9e8d7c6b-5a49-4382-a716-f5e4d3c2b1a0"/></release-list>)", NamingRelease,
       ReleaseID, Nothing(DiscOnly, false)},
      {"a <release-list> under <metadata> without <disc>",
       R"(<metadata><release-list count="1"><release id="9e8d7c6b-5a49-4382-a716-f5e4d3c2b1a0"><title>Fuzzy</title></release></release-list></metadata>)",
       NamingRelease, ReleaseID, Nothing(DiscOnly)},
      {"10,000 tracks: the first 99 are the disc's",
       DiscAnswer(),
       ReleaseAnswer("<title>Long</title><artist-credit><name-credit><artist><name>A</name></artist></name-credit>"
                     "</artist-credit>" +
                     Tracks(TenThousand)),
       ReleaseID,
       {DiscAndRelease, u"A", u"Long", u"", Numbered(u"A", 99)}},
      {"100,000 levels of nesting are read, the tracks after them too",
       DiscAnswer(),
       ReleaseAnswer("<title>Deep</title><date>2001</date>" + Nested(100000, true) + Tracks({"One", "Two"})),
       ReleaseID,
       {DiscAndRelease, u"", u"Deep", u"2001", {{u"", u"One"}, {u"", u"Two"}}}},
      {"100,000 levels never closed: not well-formed, nothing is read", DiscAnswer(),
       R"(<metadata><release id="9e8d7c6b-5a49-4382-a716-f5e4d3c2b1a0"><title>Deep</title>)" + Nested(100000, false),
       ReleaseID, Nothing(DiscAndRelease, false)},
      {"100,000 levels inside the disc answer before its release list",
       R"(<metadata><disc id="d">)" + Nested(100000, true) +
           R"(<release-list><release id="9e8d7c6b-5a49-4382-a716-f5e4d3c2b1a0"/></release-list></disc></metadata>)",
       NamingRelease,
       ReleaseID,
       {DiscAndRelease, u"Someone", u"Named", u"", {{u"Someone", u"One"}, {u"Someone", u"Two"}}}},
      // A document type declaration is none of the service's: neither expanded, nor read as text.
      {"entities declared in a DOCTYPE: no answer",
       DiscAnswer(),
       ReleaseAnswer("<title>&lol9;</title><date>&lol;</date>" + Tracks({"&lol9;", "&amp;&#x41;"}), Laughs),
       ReleaseID, Nothing(DiscAndRelease, false)},
      {"external entities and DTDs are neither fetched nor read: no answer",
       DiscAnswer(),
       ReleaseAnswer("<title>&ext;</title><date>&web;</date>" + Tracks({"&ext;"}), External),
       ReleaseID, Nothing(DiscAndRelease, false)},
      {"a DOCTYPE in the disc answer: no answer, no release asked for",
       R"(<?xml version="1.0"?><!DOCTYPE metadata><metadata><disc id="d"><release-list><release id="9e8d7c6b-5a49-4382-a716-f5e4d3c2b1a0"/></release-list></disc></metadata>)",
       NamingRelease, ReleaseID, Nothing(DiscOnly, false)},
      {"invalid UTF-8 in texts becomes U+FFFD",
       DiscAnswer(),
       ReleaseAnswer("<title>Bad \xFF\xFE end</title><date>20\xC0\xAF"
                     "01</date><artist-credit><name-credit><artist>"
                     "<name>\xED\xA0\x80x</name></artist></name-credit></artist-credit>" +
                     Tracks({"T\xE6\x97", "\xF4\x90\x80\x80"})),
       ReleaseID,
       {DiscAndRelease,
        u"\uFFFD\uFFFD\uFFFDx",
        u"Bad \uFFFD\uFFFD end",
        u"20\uFFFD\uFFFD01",
        {{u"\uFFFD\uFFFD\uFFFDx", u"T\uFFFD"}, {u"\uFFFD\uFFFD\uFFFDx", u"\uFFFD\uFFFD\uFFFD\uFFFD"}}}},
      {"invalid UTF-8 in the release id: not asked for", DiscAnswer("9e8d7c6b-5a49-4382-a716-f5e4d3c2b1a\xFF"),
       NamingRelease, ReleaseID, Nothing(DiscOnly, false)},
      {"a document declared ISO-8859-1 reads its high bytes as Latin-1",
       DiscAnswer(),
       ReleaseAnswer("<title>Caf\xE9</title>" + Tracks({"\xC6ther"}), R"(<?xml version="1.0" encoding="ISO-8859-1"?>)"),
       ReleaseID,
       {DiscAndRelease, u"", u"Café", u"", {{u"", u"Æther"}}}},
      {"a UTF-16 document with a byte-order mark is read",
       DiscAnswer(),
       UTF16LEBytes(u"\uFEFF<metadata><release id=\"9e8d7c6b-5a49-4382-a716-f5e4d3c2b1a0\"><title>Wide "
                    u"\u597D</title></release></metadata>"),
       ReleaseID,
       {DiscAndRelease, u"", u"Wide \u597D", u"", {}}},
      // An answer that is not one well-formed document of the service is no answer: the lookup
      // fails as a failed transfer does.
      {"an empty disc answer", "", NamingRelease, ReleaseID, Nothing(DiscOnly, false)},
      {"an empty release answer", DiscAnswer(), "", ReleaseID, Nothing(DiscAndRelease, false)},
      {"a disc answer that is no XML", "Service Temporarily Unavailable\r\n", NamingRelease, ReleaseID,
       Nothing(DiscOnly, false)},
      {"a release answer that is no XML", DiscAnswer(), R"({"id":"r","title":"JSON"})", ReleaseID,
       Nothing(DiscAndRelease, false)},
      {"a NUL inside a title: not well-formed", DiscAnswer(), ReleaseAnswer("<title>A\0B</title>"s + Tracks({"One"})),
       ReleaseID, Nothing(DiscAndRelease, false)},
      // The reader ends a text document at its first NUL: a complete answer before one still
      // names the disc.
      {"a NUL and more after the document's end",
       DiscAnswer(),
       NamingRelease + "\0<trailing/>"s,
       ReleaseID,
       {DiscAndRelease, u"Someone", u"Named", u"", {{u"Someone", u"One"}, {u"Someone", u"Two"}}}},
      {"a second root element after the document's end", DiscAnswer(),
       NamingRelease + ReleaseAnswer("<title>Second</title>"), ReleaseID, Nothing(DiscAndRelease, false)},
      {"a release answer cut short", DiscAnswer(), NamingRelease.substr(0, NamingRelease.size() - 20), ReleaseID,
       Nothing(DiscAndRelease, false)},
      // A listed release that cannot be fetched fails the lookup; an id that is not of the
      // service's form is not even asked for.
      {"a release unknown to the service", DiscAnswer(), std::nullopt, ReleaseID, Nothing(DiscAndRelease, false)},
      {"a release id that is empty", DiscAnswer(""), std::nullopt, ReleaseID, Nothing(DiscOnly, false)},
      {"a release id of ..", DiscAnswer(".."), NamingRelease, ReleaseID, Nothing(DiscOnly, false)},
  };
}

using MusicBrainzBadInputTest = TKeloStoredCoreTest;

// Runs the whole lookup for each case, from the disc request to the filled disc, against answers
// held in memory. The trace names the case in any failure message.
TEST_F(MusicBrainzBadInputTest, EachAnswerGivesWhatTheRulesSay) {
  for (const TCase& Case : Cases()) {
    SCOPED_TRACE(Case.Name);
    TPlayerHTTPClient& Client = Core->HTTPClient();
    // The client stays the same through the loop. Without clearing both, a release served for an
    // earlier case could answer this one, and the list of requests would hold the earlier ones
    // too.
    Client.Canned().Clear();
    Client.ClearRequests();
    Client.Canned().SetAnswer(DiscURL(DiscID), Case.Disc);
    // Without a release nothing is set for its address, which plays a release the service doesn't
    // know.
    if (Case.Release) Client.Canned().SetAnswer(ReleaseURL(Case.ReleaseAt), *Case.Release);

    const auto Started = std::chrono::steady_clock::now();
    TKELOCompactDisk Disc;
    // The CDDB half comes first, the MusicBrainz half second. The expected requests are built from
    // the second half only.
    Disc.ID = {u"cddb", DiscID};
    TKELOMusicBrainzDB Lookup;
    bool Result = false;
    // Bad input has to come back as a result, never as an exception. An exception ends the test
    // here, and the cases after this one don't run.
    ASSERT_NO_THROW(Result = Lookup.FetchDiskInfo(Disc));
    // The limit is there for the cases that grow with careless reading: nested entities, 100,000
    // levels and 10,000 tracks.
    EXPECT_LT(std::chrono::steady_clock::now() - Started, TimeLimit);

    EXPECT_EQ(Result, Case.Expected.Result);
    // Compared even when the lookup fails, since a refused release id must not have been asked for
    // at all.
    EXPECT_EQ(Client.URLs(), Case.Expected.URLs);
    EXPECT_EQ(Disc.Artist, Case.Expected.Artist);
    EXPECT_EQ(Disc.Album, Case.Expected.Album);
    EXPECT_EQ(Disc.Year, Case.Expected.Year);
    // None of the answers carries a genre, so the field stays empty in every case.
    EXPECT_EQ(Disc.Genre, u"");
    // Collects artist and title of each track in disc order. A track without an artist of its own
    // is expected with the release's artist, as in the case with "Someone".
    TTrackNames Names;
    for (int32_t Index = 0; Index < Disc.Tracks.Count(); ++Index)
      Names.emplace_back(Disc.Tracks.Items(Index).Artist, Disc.Tracks.Items(Index).Title);
    // The counts are compared on their own so that a failure shows both numbers. The full
    // comparison below prints only its message, not the two lists.
    EXPECT_EQ(Names.size(), Case.Expected.Tracks.size());
    EXPECT_TRUE(Names == Case.Expected.Tracks) << "track names differ";
  }
}

}  // namespace
