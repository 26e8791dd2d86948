/*
 * Finds the encoding of a cue sheet and splits its lines into words. Text that is not Unicode is
 * decoded whole under each code page in turn, the names on its FILE lines are gathered with the
 * same splitting functions callers use, and the first decoding whose files are found is returned.
 * The views those functions return point into the text they were given, which must outlive them.
 */
#include "platform/bass/image/KELOImageCueText.h"

#include <filesystem>
#include <vector>

#include "platform/bass/image/KELOImageError.h"
#include "platform/bass/image/KELOImageSyntax.h"
#include "platform/bass/image/KELOImageText.h"

namespace {

bool IsBlank(char16_t Character) { return Character == u' ' || Character == u'\t'; }

// The order the code pages are tried in: the Western one most sheets use, then the others
// rippers are found writing, Cyrillic first.
constexpr uint32_t CodePages[] = {1252, 1251, 1250, 1253, 1254, 866, 932, 936, 949, 950};

// The names of the sheet's FILE lines, as the text gives them.
std::vector<std::u16string> FileNames(std::u16string_view Text) {
  std::vector<std::u16string> Names;
  while (!Text.empty()) {
    // A CR LF pair leaves an empty line between its two characters, which has no FILE word and is
    // passed over.
    const size_t End = Text.find_first_of(u"\r\n");
    std::u16string_view Line = Text.substr(0, End);
    // Taking the word also shortens Line, so the next line parses what follows FILE.
    if (KELOImageSameWord(KELOCueTakeWord(Line), "FILE"))
      if (const auto Words = KELOCueFileWords(Line); Words && !Words->Name.empty()) Names.emplace_back(Words->Name);
    if (End == std::u16string_view::npos) break;
    Text.remove_prefix(End + 1);
  }
  return Names;
}

// A sheet that names no file passes at once, so the first code page that decodes it is taken.
bool AllExist(const std::string& Path, const std::vector<std::u16string>& Names) {
  for (const std::u16string& Name : Names) {
    std::string Note;
    std::error_code Error;
    // The error_code overload does not throw, so a name the system cannot look up counts as
    // missing.
    if (!std::filesystem::exists(KELOImageLocate(Path, Name, Note), Error)) return false;
  }
  return true;
}

}  // namespace

std::u16string_view KELOCueTrim(std::u16string_view Text) {
  while (!Text.empty() && IsBlank(Text.front())) Text.remove_prefix(1);
  while (!Text.empty() && IsBlank(Text.back())) Text.remove_suffix(1);
  return Text;
}

std::u16string_view KELOCueTakeWord(std::u16string_view& Text) {
  Text = KELOCueTrim(Text);
  size_t End = 0;
  while (End < Text.size() && !IsBlank(Text[End])) ++End;
  const std::u16string_view Word = Text.substr(0, End);
  Text = KELOCueTrim(Text.substr(End));
  return Word;
}

std::optional<TKELOCueFileWords> KELOCueFileWords(std::u16string_view Rest) {
  Rest = KELOCueTrim(Rest);
  if (!Rest.empty() && Rest.front() == u'"') {
    const size_t Close = Rest.rfind(u'"');
    // A closing quote found at 0 is the opening one itself.
    if (Close == 0) return std::nullopt;
    return TKELOCueFileWords{Rest.substr(1, Close - 1), KELOCueTrim(Rest.substr(Close + 1))};
  }
  // An unquoted name may hold blanks: My song.wav WAVE splits into My song.wav and WAVE.
  const size_t Last = Rest.find_last_of(u" \t");
  if (Last == Rest.npos) return TKELOCueFileWords{Rest, {}};
  return TKELOCueFileWords{KELOCueTrim(Rest.substr(0, Last)), Rest.substr(Last + 1)};
}

std::u16string KELOCueSheetText(const std::string& Path, std::string_view Bytes) {
  if (KELOImageIsUnicodeText(Bytes)) return KELOImageDecodeText(Bytes);
  std::u16string Western = *KELOImageDecodeCodePage(Bytes, 1252);
  const std::vector<std::u16string> WesternNames = FileNames(Western);
  bool NamesDiffer = false;
  for (const uint32_t CodePage : CodePages) {
    auto Text = KELOImageDecodeCodePage(Bytes, CodePage);
    if (!Text) continue;
    const std::vector<std::u16string> Names = FileNames(*Text);
    // Tells a wrong code page from files that are simply missing.
    NamesDiffer = NamesDiffer || Names != WesternNames;
    if (AllExist(Path, Names)) return std::move(*Text);
  }
  // Names alike in every code page (plain ASCII) are missing whatever the code page: the reader
  // says which one.
  if (!NamesDiffer) return Western;
  throw EKELOImageError(Path + ": the sheet is not UTF-8, and the files it names exist in none of the code pages "
                               "Windows-1252, 1251, 1250, 1253, 1254, 866, 932, 936, 949 and 950");
}
