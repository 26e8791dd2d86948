/*
 * Turns pieces of an image's text into checked values: numbers, disc positions, ISRCs, file paths,
 * and the kinds and modes that keywords name. The parsers answer bad input with an empty optional
 * and leave the error, with its line, to the caller, while KELOImageReadBytes throws. Positions
 * are built on KELOImageParseNumber, and the keyword and extension lookups on KELOImageSameWord,
 * so a change to either of those two reaches all of them. The functions share no changing state.
 */
#include "platform/bass/image/KELOImageSyntax.h"

#include <filesystem>
#include <vector>

#include "platform/bass/image/KELOImageError.h"
#include "platform/bass/image/KELOImageFile.h"
#include "platform/bass/image/KELOImageText.h"

std::u16string KELOImageReadText(const std::string& Path) { return KELOImageDecodeText(KELOImageReadBytes(Path)); }

// The size is checked before the buffer is allocated, so a huge file opened by mistake costs no
// memory.
std::string KELOImageReadBytes(const std::string& Path) {
  const auto File = OpenKELOImageFile(Path, TKELOImageFileFormat::Raw);
  if (File->Size() > KELOImageMaxTextBytes)
    throw EKELOImageError(Path + ": too large for an image's text (" + std::to_string(File->Size()) + " bytes)");
  // The size is at most 4 MiB here, so neither this cast nor the one to uint32_t below can lose
  // bits.
  std::string Bytes(static_cast<size_t>(File->Size()), '\0');
  if (!File->Read(0, static_cast<uint32_t>(Bytes.size()), reinterpret_cast<uint8_t*>(Bytes.data())))
    throw EKELOImageError(Path + ": cannot be read");
  return Bytes;
}

std::string KELOImageTwoDigits(int32_t Number) { return (Number < 10 ? "0" : "") + std::to_string(Number); }

// Signs, spaces and digits outside ASCII fail the range test, so a result is never negative.
// MaxDigits also guards the arithmetic, which has no overflow check of its own: int64_t holds
// every number of 18 digits, so callers must not ask for more.
std::optional<int64_t> KELOImageParseNumber(std::u16string_view Text, size_t MaxDigits) {
  if (Text.empty() || Text.size() > MaxDigits) return std::nullopt;
  int64_t Value = 0;
  for (const char16_t Character : Text) {
    if (Character < u'0' || Character > u'9') return std::nullopt;
    Value = Value * 10 + (Character - u'0');
  }
  return Value;
}

std::optional<int32_t> KELOImageParseMSF(std::u16string_view Text) {
  // Without a first colon the second search starts at npos and finds nothing, so First + 1 is not
  // formed from npos, where it would wrap to 0.
  const size_t First = Text.find(u':'), Second = Text.find(u':', First == Text.npos ? First : First + 1);
  if (First == Text.npos || Second == Text.npos) return std::nullopt;
  const auto Minutes = KELOImageParseNumber(Text.substr(0, First), 4);
  const auto Seconds = KELOImageParseNumber(Text.substr(First + 1, Second - First - 1), 2);
  const auto Frames = KELOImageParseNumber(Text.substr(Second + 1), 2);
  if (!Minutes || !Seconds || !Frames || *Seconds >= 60 || *Frames >= 75) return std::nullopt;
  // "02:10:05" gives (2 * 60 + 10) * 75 + 5 = 9755. The largest accepted position, "9999:59:74",
  // gives 44999999, which still fits int32_t.
  return static_cast<int32_t>((*Minutes * 60 + *Seconds) * 75 + *Frames);
}

// Hyphens are skipped wherever they stand and the length is tested only on what remains:
// "us-abc-99-00001" becomes "USABC9900001", which has the 12 characters required.
std::optional<std::string> KELOImageISRC(std::u16string_view Text) {
  std::string Code;
  for (char16_t Character : Text) {
    if (Character == u'-') continue;
    if (Character >= u'a' && Character <= u'z') Character = static_cast<char16_t>(Character - u'a' + u'A');
    if (!((Character >= u'A' && Character <= u'Z') || (Character >= u'0' && Character <= u'9'))) return std::nullopt;
    Code += static_cast<char>(Character);
  }
  if (Code.size() != 12) return std::nullopt;
  return Code;
}

// Backslashes are replaced before the path is examined, because a POSIX system takes them for
// ordinary characters of a name. There "D:\Rips\a.wav" becomes "D:/Rips/a.wav", which still counts
// as relative and is put under the image's folder.
std::string KELOImageResolve(const std::string& Sheet, std::u16string_view Name) {
  std::string Path = KELOImageEncodeUTF8(Name);
  for (char& Character : Path)
    if (Character == '\\') Character = '/';
  const std::filesystem::path Named(Path);
  if (Named.is_absolute()) return Path;
  return (std::filesystem::path(Sheet).parent_path() / Named).string();
}

std::string KELOImageLocate(const std::string& Sheet, std::u16string_view Name, std::string& Note) {
  const std::string Resolved = KELOImageResolve(Sheet, Name);
  std::error_code Error;
  // symlink_status does not follow links, so a dangling link counts as present. A status that
  // cannot be determined is not not_found either; in both cases the path is kept, and opening it
  // later gives the error.
  if (std::filesystem::symlink_status(Resolved, Error).type() != std::filesystem::file_type::not_found)
    return Resolved;
  const size_t Last = Name.find_last_of(u"/\\");
  // A name without a separator has already been looked for beside the image, and one that ends in
  // a separator has no last component to try.
  if (Last == std::u16string_view::npos || Last + 1 == Name.size()) return Resolved;
  const std::string Beside = KELOImageResolve(Sheet, Name.substr(Last + 1));
  if (!std::filesystem::is_regular_file(Beside, Error)) return Resolved;
  Note = "\"" + KELOImageEncodeUTF8(Name) + "\" does not exist; read \"" + Beside + "\" beside the image instead";
  return Beside;
}

// Only Word is folded to capitals, so Keyword has to be given in capitals: "Title" matches
// "TITLE", but a Keyword with a small letter in it matches nothing.
bool KELOImageSameWord(std::u16string_view Word, std::string_view Keyword) {
  if (Word.size() != Keyword.size()) return false;
  for (size_t Index = 0; Index < Word.size(); ++Index) {
    char16_t Character = Word[Index];
    if (Character >= u'a' && Character <= u'z') Character = static_cast<char16_t>(Character - u'a' + u'A');
    if (Character != static_cast<char16_t>(Keyword[Index])) return false;
  }
  return true;
}

// The extension compared is the last one, with its dot: "disc.cue.TOC" matches ".TOC" only.
// Extension is passed on as the keyword and so must be in capitals.
bool KELOImageHasExtension(const std::string& Path, std::string_view Extension) {
  std::u16string Named;
  for (char Character : std::filesystem::path(Path).extension().string()) Named += static_cast<char16_t>(Character);
  return KELOImageSameWord(Named, Extension);
}

bool KELOImageIsSoundFileName(const std::string& Path) {
  for (const char* Sound : {".WAV", ".FLAC", ".AIF", ".AIFF"})
    if (KELOImageHasExtension(Path, Sound)) return true;
  return false;
}

std::optional<TKELOImageTextKind> KELOImageTextKindOf(std::u16string_view Keyword) {
  static const std::pair<const char*, TKELOImageTextKind> Kinds[] = {
      {"TITLE", TKELOImageTextKind::Title},           {"PERFORMER", TKELOImageTextKind::Performer},
      {"SONGWRITER", TKELOImageTextKind::Songwriter}, {"COMPOSER", TKELOImageTextKind::Composer},
      {"ARRANGER", TKELOImageTextKind::Arranger},     {"MESSAGE", TKELOImageTextKind::Message},
      {"DISC_ID", TKELOImageTextKind::DiscID},        {"GENRE", TKELOImageTextKind::Genre},
      {"UPC_EAN", TKELOImageTextKind::UPC},           {"ISRC", TKELOImageTextKind::ISRC}};
  for (const auto& [Name, Kind] : Kinds)
    if (KELOImageSameWord(Keyword, Name)) return Kind;
  return std::nullopt;
}

// One table serves both formats, so a caller that accepts the words of just one must refuse the
// others itself, as the .toc reader does with "CDG" and words holding a slash. The number is what
// the file stores for a sector, not what the disc does: MODE1 is 2048, MODE1_RAW 2352.
std::optional<TKELOImageModeWord> KELOImageModeOf(std::u16string_view Word) {
  using enum TKELOImageTrackMode;
  static const std::pair<const char*, TKELOImageModeWord> Modes[] = {// cue sheets
                                                                     {"AUDIO", {Audio, 2352}},
                                                                     {"CDG", {Audio, 2448}},
                                                                     {"MODE1/2048", {Mode1, 2048}},
                                                                     {"MODE1/2352", {Mode1, 2352}},
                                                                     {"MODE2/2048", {Mode2Form1, 2048}},
                                                                     {"MODE2/2324", {Mode2Form2, 2324}},
                                                                     {"MODE2/2336", {Mode2, 2336}},
                                                                     {"MODE2/2352", {Mode2, 2352}},
                                                                     {"CDI/2336", {Mode2, 2336}},
                                                                     {"CDI/2352", {Mode2, 2352}},
                                                                     // cdrdao
                                                                     {"MODE1", {Mode1, 2048}},
                                                                     {"MODE1_RAW", {Mode1, 2352}},
                                                                     {"MODE2", {Mode2, 2336}},
                                                                     {"MODE2_FORM1", {Mode2Form1, 2048}},
                                                                     {"MODE2_FORM2", {Mode2Form2, 2324}},
                                                                     {"MODE2_FORM_MIX", {Mode2, 2336}},
                                                                     {"MODE2_RAW", {Mode2, 2352}}};
  for (const auto& [Name, Mode] : Modes)
    if (KELOImageSameWord(Word, Name)) return Mode;
  return std::nullopt;
}
