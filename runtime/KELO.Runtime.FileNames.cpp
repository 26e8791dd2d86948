/*
 * Cuts paths at two positions, the start of the file name and the start of its extension; the
 * Extract and Change routines return copies built from the pieces between them. Extension lists
 * are matched on the same cut, so a file name and a full path give the same answer. Case folding
 * touches ASCII letters only and does not depend on the locale.
 */
#include "runtime/KELO.Runtime.FileNames.h"

#include "runtime/KELO.Runtime.Text.h"

namespace {

// ":" counts because a track URI puts the track's file name after a second colon
// (E:\AudioCD:05.cda names "05.cda").
bool IsPathSeparator(char16_t Character) { return Character == u'\\' || Character == u'/' || Character == u':'; }

// Where the file name of Path starts.
size_t FileNameStart(std::u16string_view Path) {
  // Scans back from the end; a path without a separator yields 0, so all of it is the file name.
  size_t Start = Path.size();
  while (Start > 0 && !IsPathSeparator(Path[Start - 1])) --Start;
  return Start;
}

// Where the extension of Path starts: its file name's last dot, or the end when there is none.
size_t ExtensionStart(std::u16string_view Path) {
  const size_t NameStart = FileNameStart(Path);
  const size_t Dot = Path.rfind(u'.');
  // A dot in a folder name does not count: in "a.b\c" the dot is at 1 but the name starts at 4, so
  // the result is the end, 5.
  return Dot != std::u16string_view::npos && Dot >= NameStart ? Dot : Path.size();
}

std::u16string_view TrimBlanks(std::u16string_view Text) {
  while (!Text.empty() && (Text.front() == u' ' || Text.front() == u'\t')) Text.remove_prefix(1);
  while (!Text.empty() && (Text.back() == u' ' || Text.back() == u'\t')) Text.remove_suffix(1);
  return Text;
}

bool MatchesExtensionEntry(std::u16string_view Extension, std::u16string_view Entry) {
  // Tested before the star is stripped, since "*" would be left empty and "*.*" would become the
  // literal extension ".*".
  if (Entry == u"*" || Entry == u"*.*") return true;
  if (!Entry.empty() && Entry.front() == u'*') Entry.remove_prefix(1);
  // The entry must still hold a dot here, so "cda" matches nothing and a name without an extension
  // is matched by the wildcards alone.
  return !Entry.empty() && Entry.front() == u'.' && SameTextASCII(Extension, Entry);
}

}  // namespace

std::u16string ExtractFileName(std::u16string_view Path) { return std::u16string(Path.substr(FileNameStart(Path))); }

std::u16string ExtractFileExt(std::u16string_view Path) { return std::u16string(Path.substr(ExtensionStart(Path))); }

std::u16string ExtractFileNameWithoutExt(std::u16string_view Path) {
  const size_t NameStart = FileNameStart(Path);
  return std::u16string(Path.substr(NameStart, ExtensionStart(Path) - NameStart));
}

std::u16string ChangeFileExt(std::u16string_view Path, std::u16string_view Extension) {
  std::u16string Result(Path.substr(0, ExtensionStart(Path)));
  Result += Extension;
  return Result;
}

bool MatchesExtensionList(std::u16string_view FileName, std::u16string_view ExtList) {
  const std::u16string Extension = ExtractFileExt(FileName);
  while (true) {
    const size_t Semicolon = ExtList.find(u';');
    // The last entry has no semicolon, and substr then takes all that is left. "*.cda;" is tried
    // as "*.cda" and then as an empty entry.
    if (MatchesExtensionEntry(Extension, TrimBlanks(ExtList.substr(0, Semicolon)))) return true;
    if (Semicolon == std::u16string_view::npos) return false;
    ExtList.remove_prefix(Semicolon + 1);
  }
}

std::u16string FormatTrackNumber(int32_t Number) {
  // Widened before negating, because the lowest int32_t has no positive counterpart in 32 bits.
  const int64_t Magnitude = Number < 0 ? -int64_t(Number) : int64_t(Number);
  std::u16string Digits = IntToText(Magnitude);
  // Padding counts digits without the sign, so -5 becomes "-05".
  if (Digits.size() < 2) Digits.insert(Digits.begin(), u'0');
  return Number < 0 ? u"-" + Digits : Digits;
}

char16_t UpperCaseASCII(char16_t Character) {
  return Character >= u'a' && Character <= u'z' ? static_cast<char16_t>(Character - u'a' + u'A') : Character;
}

bool SameTextASCII(std::u16string_view A, std::u16string_view B) {
  // Equal lengths let one index serve both texts below.
  if (A.size() != B.size()) return false;
  for (size_t Index = 0; Index < A.size(); ++Index)
    if (UpperCaseASCII(A[Index]) != UpperCaseASCII(B[Index])) return false;
  return true;
}
