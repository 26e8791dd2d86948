// Track URIs and disc paths: the forms the player writes, and 64 KiB texts, NUL characters, lone
// surrogate halves, every drive letter, numbers beyond 32 bits and odd separators. A track URI is
// decoded directly and also asked of the built module's track-info provider; a disc path is
// expanded by the module's expander, as the player reaches both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cdda/KELO.CDDA.Helpers.h"
#include "platform/bass/exports/KELOSimControl.h"
#include "runtime/KELO.Runtime.Text.h"
#include "sdk/apiWrappers.Core.h"
#include "tests/track_names/ProviderTestSupport.h"

namespace {

using namespace std::string_literals;

// One simulated drive. Zero tracks means the drive is added but no disc is put in it.
struct TDrive {
  char16_t Letter;
  int32_t Tracks;
};
// BASSCD numbers drives in the order of their letters: a drive's index is its place here. G holds
// no disc.
const std::vector<TDrive> Drives = {{u'A', 1}, {u'D', 12}, {u'E', 5}, {u'F', 3}, {u'G', 0}, {u'X', 2}};

// Compares upper-case letters exactly and returns the place in Drives: E gives 2, X gives 5. An
// unlisted letter gives -1, and so does the 0 that marks a case meant to fail; both tests rely on
// that to choose their refusal branch.
int32_t DriveIndexOf(char16_t Letter) {
  for (size_t Index = 0; Index < Drives.size(); ++Index)
    if (Drives[Index].Letter == Letter) return static_cast<int32_t>(Index);
  return -1;
}

// False for G although G is listed. Disc paths need this stricter test, while a track URI decodes
// as soon as its drive is known.
bool HasDisc(char16_t Letter) {
  const int32_t Index = DriveIndexOf(Letter);
  return Index >= 0 && Drives[static_cast<size_t>(Index)].Tracks > 0;
}

// Track counts from 0, so index 4 lasts 5 * OneSecond. Lengths differ within a disc, so an answer
// for a neighbouring track cannot pass. Tracks of equal index on two discs share a length; there
// the title tells them apart.
int32_t TrackLength(int32_t Track) { return OneSecond * (Track + 1); }

// Takes the index from 0 but writes the number from 1: E and 4 give "E track 5".
std::u16string TrackTitle(char16_t Letter, int32_t Track) {
  return std::u16string(1, Letter) + u" track " + IntToText(Track + 1);
}

// Sets up the same drives and discs for each test, then starts the plugin. A failed ASSERT in
// SetUp keeps the test body from running, so no case is judged against a half-built set of drives.
class TrackURIAndPathTest : public TProviderTest {
 protected:
  void SetUp() override {
    TProviderTest::SetUp();
    // Adds the drives in table order, which is letter order, so that the index DriveIndexOf
    // returns is also the one BASSCD uses. The simulator takes letters as numbers from 0: D is
    // passed as 3.
    for (const TDrive& Drive : Drives) {
      if (Drive.Tracks == 0) {
        ASSERT_GE(KELOSim_AddDrive(Drive.Letter - u'A', "ACME", "Empty", "1.0"), 0);
        continue;
      }
      const std::vector<int32_t> Lengths = [&] {
        std::vector<int32_t> Result;
        for (int32_t Track = 0; Track < Drive.Tracks; ++Track) Result.push_back(TrackLength(Track));
        return Result;
      }();
      std::vector<std::string> CDText;
      // Entries are numbered from 1, giving "TITLE1=D track 1" for index 0. No TITLE0 is set,
      // since that entry names the album.
      for (int32_t Track = 0; Track < Drive.Tracks; ++Track)
        CDText.push_back("TITLE" + std::to_string(Track + 1) + "=" + TextToUTF8(TrackTitle(Drive.Letter, Track)));
      // Seven zeros and the drive letter, such as "0000000D", so no two discs share an identifier.
      const std::string CDDB = "0000000" + TextToUTF8(std::u16string(1, Drive.Letter));
      AddDisc(Drive.Letter - u'A', Lengths, CDDB.c_str(), nullptr, CDText);
    }
    // Comes last, so that each drive and disc already exists when the plugin starts.
    ASSERT_EQ(StartPlugin(), S_OK);
  }

  TKELOPtr<IKELOExtensionFileExpander> Expander() const {
    return Registered<IKELOExtensionFileExpander>(IKELOServiceFileManager::IID);
  }
};

// ---- Track URIs --------------------------------------------------------------------------------

struct TURICase {
  std::string Name;
  std::u16string URI;
  char16_t Drive;  // the drive it decodes to; 0 when it must not decode
  // Counted from 0, one less than the number in the file name. It has no meaning when Drive is 0.
  int32_t Track = 0;
};

std::vector<TURICase> URICases() {
  const std::u16string Folder = u"D:\\AudioCD:";
  // The s suffix keeps the text behind a NUL; without it the string would end there and test
  // something shorter. Literals are split after an escape because a following digit would join it:
  // \0 and 5 would become the single character \05, and \xD800 would swallow the 5 as well.
  std::vector<TURICase> Cases = {
      {"a track URI", u"E:\\AudioCD:05.cda", u'E', 4},
      {"a lower-case letter", u"e:\\AudioCD:05.cda", u'E', 4},
      {"the extension's case is ignored", u"D:\\AudioCD:01.CDA", u'D', 0},
      {"the drive's root-folder name", u"E:\\Track05.cda", u'E', 4},
      {"every digit of the file name counts", u"E:\\Disc2Track01.cda", u'E', 200},
      {"leading zeros", u"E:\\AudioCD:0003.cda", u'E', 2},
      {"a drive without a disc still decodes", u"G:\\AudioCD:01.cda", u'G', 0},
      {"2147483647 decodes on E too", u"E:\\AudioCD:2147483647.cda", u'E', 2147483646},
      {"number 0 on E", u"E:\\AudioCD:00.cda", 0},
      {"no digits", u"E:\\Music\\song.cda", 0},
      {"2147483648 on E is beyond 32 bits", u"E:\\AudioCD:2147483648.cda", 0},
      {"4294967297 on E does not wrap to 1", u"E:\\AudioCD:4294967297.cda", 0},
      {"a letter of no CD drive", u"C:\\AudioCD:01.cda", 0},
      {"Z, a letter of no CD drive", u"Z:\\AudioCD:01.cda", 0},
      {"not a track URI", u"E:\\AudioCD:01.mp3", 0},
      {"another file", u"C:\\music\\song.mp3", 0},
      {"no extension", u"E:\\AudioCD:01", 0},
      {"an empty URI", u"", 0},
      {"64 KiB of folder names before the track", u"D:\\" + std::u16string(65536, u'x') + u"\\AudioCD:05.cda", u'D', 4},
      {"64 KiB of digits is beyond 32 bits", Folder + std::u16string(65536, u'1') + u".cda", 0},
      {"64 KiB of leading zeros do not matter", Folder + std::u16string(65536, u'0') + u"7.cda", u'D', 6},
      {"64 KiB of dots before the extension", Folder + u"05" + std::u16string(65536, u'.') + u"cda", u'D', 4},
      {"a NUL among the digits",
       Folder + u"0\0"
                "5.cda"s,
       u'D', 4},
      {"a NUL after the drive letter", u"D\0:\\AudioCD:05.cda"s, u'D', 4},
      {"a NUL as the drive letter", u"\0:\\AudioCD:05.cda"s, 0},
      {"a NUL after the extension", Folder + u"05.cda\0"s, 0},
      {"a NUL before a second extension", Folder + u"05.cda\0.mp3"s, 0},
      {"a lone high surrogate among the digits",
       Folder + u"0\xD800"
                "5.cda",
       u'D', 4},
      {"a lone low surrogate as the drive letter", u"\xDC00:\\AudioCD:05.cda", 0},
      {"a lone high surrogate in the extension", Folder + u"05.cd\xD800", 0},
      {"a surrogate pair of a letter-like character as the drive", u"\xD835\xDC03:\\AudioCD:05.cda", 0},
      {"a full-width drive letter", u"\uFF24:\\AudioCD:05.cda", 0},
      {"full-width digits are no digits", Folder + u"\uFF10\uFF15.cda", 0},
      {"4294967301 does not wrap to track 5", Folder + u"4294967301.cda", 0},
      {"4294967297 does not wrap to track 1", Folder + u"4294967297.cda", 0},
      {"2147483648 is beyond 32 bits", Folder + u"2147483648.cda", 0},
      {"2147483647 decodes, and names no track of the disc", Folder + u"2147483647.cda", u'D', 2147483646},
      {"a minus sign is no digit", Folder + u"-5.cda", u'D', 4},
      {"number 0", Folder + u"00.cda", 0},
      {"forward slashes", u"D:/AudioCD/05.cda", u'D', 4},
      {"no backslash", u"D:AudioCD:05.cda", u'D', 4},
      {"doubled separators", u"D:\\\\AudioCD::05.cda", u'D', 4},
      {"a separator at the end", Folder + u"05.cda\\", 0},
      {"a blank after the extension", Folder + u"05.cda ", 0},
      {"the extension in capitals", Folder + u"05.CDA", u'D', 4},
      {"digits before the last separator do not count", u"D:\\Disc2\\AudioCD7\\05.cda", u'D', 4},
  };
  // Asks for track 2 under each letter in both cases, 52 URIs in all.
  for (char16_t Letter = u'A'; Letter <= u'Z'; ++Letter)
    for (const char16_t Written : {Letter, static_cast<char16_t>(Letter - u'A' + u'a')}) {
      // A known drive is enough, with or without a disc. A has one track and G none, so their URIs
      // must decode and still be refused by the provider.
      const bool Known = DriveIndexOf(Letter) >= 0;
      // Expects the upper-case letter even where the URI is written with the lower-case one.
      Cases.push_back({"drive letter " + TextToUTF8(std::u16string(1, Written)),
                       std::u16string(1, Written) + u":\\AudioCD:02.cda", Known ? Letter : u'\0', 1});
    }
  return Cases;
}

TEST_F(TrackURIAndPathTest, TrackURIsDecodeAsTheRulesSay) {
  for (const TURICase& Case : URICases()) {
    SCOPED_TRACE(Case.Name);
    const auto Address = TKELOCDDAHelper::DecodeFileURI(Case.URI);
    EXPECT_EQ(Address.has_value(), Case.Drive != 0);
    // Compares the address only when one was both expected and returned; a mismatch between the
    // two has already failed above.
    if (Address && Case.Drive != 0) {
      EXPECT_EQ(Address->Disk, DriveIndexOf(Case.Drive));
      EXPECT_EQ(Address->Track, Case.Track);
    }

    // The provider names exactly the tracks that decode to a track of the disc in the drive.
    const TAnswer Answer = Ask(Case.URI);
    const int32_t Drive = DriveIndexOf(Case.Drive);
    // Decoding alone does not make a track known: number 2147483647 on D decodes to index
    // 2147483646, which is not below 12, so the provider must refuse it. The sign check has to
    // come first, because -1 cast to size_t would index far outside Drives.
    if (Drive >= 0 && Case.Track < Drives[static_cast<size_t>(Drive)].Tracks) {
      EXPECT_EQ(Answer.Result, S_OK);
      // Compares the whole record of writes, so an extra or missing property fails too. The track
      // number is written counting from 1.
      EXPECT_EQ(Answer.Writes, KnownTrackWrites(Case.Track + 1, TrackLength(Case.Track), u"", u"", u"", u"", u"",
                                                TrackTitle(Case.Drive, Case.Track)));
    } else {
      EXPECT_EQ(Answer.Result, E_FAIL);
      // A refusal must leave the file info untouched, not partly filled.
      EXPECT_TRUE(Answer.Writes.empty());
    }
  }
}

// ---- Disc paths --------------------------------------------------------------------------------

struct TPathCase {
  std::string Name;
  std::u16string Path;
  char16_t Drive;  // the drive whose tracks it lists; 0 when the expansion must fail
};

// The last component, after a backslash, slash or colon, must be exactly AudioCD in any case, and
// the first character is the drive letter. That is why "AudioCD" alone lists drive A, while a
// separator at the end leaves an empty last component and fails.
std::vector<TPathCase> PathCases() {
  // The lone surrogate before "CD" needs a split literal, since C and D are hexadecimal digits and
  // would be read into the escape.
  std::vector<TPathCase> Cases = {
      {"a disc path", u"D:\\AudioCD", u'D'},
      {"lower case (the URIs carry BASSCD's upper-case letter)", u"d:\\audiocd", u'D'},
      {"a folder before it", u"D:\\Music\\AudioCD", u'D'},
      {"another last component", u"D:\\AudioCDs", 0},
      {"the drive's root", u"D:\\", 0},
      {"a drive without a disc", u"G:\\AudioCD", 0},
      {"a letter of no drive", u"C:\\AudioCD", 0},
      {"forward slash", u"D:/AudioCD", u'D'},
      // A colon ends a path component, as it does inside a track URI.
      {"no separator but the drive colon", u"D:AudioCD", u'D'},
      {"doubled backslashes", u"D:\\\\AudioCD", u'D'},
      {"a folder before it, mixed separators and case", u"x:\\music/AUDIOCD", u'X'},
      {"a backslash at the end", u"D:\\AudioCD\\", 0},
      {"a slash at the end", u"D:\\AudioCD/", 0},
      {"a colon at the end", u"D:\\AudioCD:", 0},
      {"a blank at the end", u"D:\\AudioCD ", 0},
      {"a dot at the end", u"D:\\AudioCD.", 0},
      {"a blank inside", u"D:\\Audio CD", 0},
      {"a track URI", u"D:\\AudioCD:01.cda", 0},
      {"AudioCD alone is read as drive A", u"AudioCD", u'A'},
      {"a separator first", u"\\AudioCD", 0},
      {"empty", u"", 0},
      {"64 KiB of folder names", u"F:\\" + std::u16string(65536, u'x') + u"\\AudioCD", u'F'},
      {"64 KiB of separators", u"F:" + std::u16string(65536, u'\\') + u"AudioCD", u'F'},
      {"64 KiB of a last component", u"F:\\AudioCD" + std::u16string(65536, u'D'), 0},
      {"a NUL at the end", u"F:\\AudioCD\0"s, 0},
      {"a NUL after the drive letter", u"F\0:\\AudioCD"s, u'F'},
      {"a NUL as the drive letter", u"\0:\\AudioCD"s, 0},
      {"a lone high surrogate as the drive letter", u"\xD800:\\AudioCD", 0},
      {"a lone low surrogate as a folder", u"F:\\\xDC00\\AudioCD", u'F'},
      {"a lone surrogate inside the last component",
       u"F:\\Audio\xDC00"
       "CD",
       0},
  };
  // Only letters with a disc expand, so G fails here although its track URIs decode.
  for (char16_t Letter = u'A'; Letter <= u'Z'; ++Letter)
    for (const char16_t Written : {Letter, static_cast<char16_t>(Letter - u'A' + u'a')})
      Cases.push_back({"drive letter " + TextToUTF8(std::u16string(1, Written)),
                       std::u16string(1, Written) + u":\\AudioCD", HasDisc(Letter) ? Letter : u'\0'});
  return Cases;
}

// The track URIs of the virtual files in an expanded list, read from their property 0.
std::vector<std::u16string> FileURIs(IKELOObjectList* List) {
  std::vector<std::u16string> URIs;
  // Adds one text per list entry, even when the entry yields no virtual file, so a faulty entry
  // still shows in the comparison instead of dropping out.
  for (int32_t Index = 0; Index < List->GetCount(); ++Index) {
    TKELOPtr<IKELOVirtualFile> File;
    TKELOPtr<IKELOString> URI;
    if (Succeeded(List->GetObject(Index, IKELOVirtualFile::IID, File.PutVoid())))
      File->GetValueAsObject(KELOVirtualFileProperty::FileURI, IKELOString::IID, URI.PutVoid());
    URIs.push_back(HostStringToText(URI.Get()));
  }
  return URIs;
}

TEST_F(TrackURIAndPathTest, DiscPathsExpandAsTheRulesSay) {
  const auto FileExpander = Expander();
  ASSERT_TRUE(FileExpander);
  for (const TPathCase& Case : PathCases()) {
    SCOPED_TRACE(Case.Name);
    const auto Path = Core->NewString(Case.Path);
    TKELOPtr<IKELOObjectList> List;
    const HRESULT Result = FileExpander->Expand(Path.Get(), List.Put(), nullptr);
    const int32_t Drive = DriveIndexOf(Case.Drive);
    // No drive is expected, so the call must fail and also hand back no list.
    if (Drive < 0) {
      EXPECT_EQ(Result, E_FAIL);
      EXPECT_FALSE(List);
      continue;
    }
    EXPECT_EQ(Result, S_OK);
    // Ends the test rather than going on, because the list is dereferenced below.
    ASSERT_TRUE(List);
    std::vector<std::u16string> Expected;
    // Numbers run from 1 here, unlike the indexes of the URI cases: F with 3 tracks expects
    // numbers 1 to 3.
    for (int32_t Number = 1; Number <= Drives[static_cast<size_t>(Drive)].Tracks; ++Number)
      Expected.push_back(TrackURI(Case.Drive, Number));
    // Order counts as well as content, and the letter is expected in upper case even for a path
    // such as "d:\audiocd".
    EXPECT_EQ(FileURIs(List.Get()), Expected);
  }
}

}  // namespace
