#include "tools/kelo-host/KeloHost.FileNames.h"

#include <algorithm>
#include <cwctype>

#include "runtime/KELO.Runtime.FileNames.h"
#include "runtime/KELO.Runtime.Text.h"
#include "tools/kelo-host/KeloHost.Failure.h"
#include "tools/kelo-host/KeloHost.Files.h"

namespace {

constexpr std::u16string_view PartialSuffix = u".part";
constexpr std::u16string_view Separators = u" -_.,;";

bool IsRefused(char16_t Character) {
  return Character < 0x20 || Character == 0x7F || std::u16string_view(u"\\/:*?\"<>|").find(Character) != std::u16string_view::npos;
}

std::u16string Cleaned(std::u16string_view Text) {
  std::u16string Clean(Text);
  for (char16_t& Character : Clean)
    if (IsRefused(Character)) Character = u'_';
  return Clean;
}

std::u16string CopySuffix(int Copy) {
  const std::string Digits = " (" + std::to_string(Copy) + ")";
  return std::u16string(Digits.begin(), Digits.end());
}

std::u16string NumberText(int32_t Number) { return Number > 0 ? FormatTrackNumber(Number) : std::u16string(); }

std::u16string FieldValue(char16_t Field, int32_t Number, const TKeloHostTags& Tags) {
  switch (Field) {
    case u'n': return NumberText(Number);
    case u't': return Tags.Title;
    case u'a': return Tags.Artist;
    case u'A': return Tags.Album;
    case u'y': return Tags.Date.substr(0, 4);
    case u'd': return Tags.DiscNumber;
    case u'N': return NumberText(StrToIntDef(Tags.TrackTotal, 0));
    default: return u"%";
  }
}

void TrimEnds(std::u16string& Name) {
  while (!Name.empty() && (Name.back() == u'.' || Name.back() == u' ')) Name.pop_back();
  // A name never starts with a separator (nor, so, with a dot that hides it).
  const size_t Start = Name.find_first_not_of(u" -.");
  Name.erase(0, Start == std::u16string::npos ? Name.size() : Start);
}

bool IsHighSurrogate(char16_t Unit) { return Unit >= 0xD800 && Unit <= 0xDBFF; }

// Windows takes CON, PRN, AUX, NUL, COM1-COM9 and LPT1-LPT9 for its devices, in any case,
// with any extension and with blanks before it.
bool IsReservedDeviceName(std::u16string_view Word) {
  Word = Word.substr(0, Word.find_last_not_of(u' ') + 1);
  for (const std::u16string_view Device : {u"CON", u"PRN", u"AUX", u"NUL"})
    if (SameTextASCII(Word, Device)) return true;
  return Word.size() == 4 && (SameTextASCII(Word.substr(0, 3), u"COM") || SameTextASCII(Word.substr(0, 3), u"LPT")) &&
         Word[3] >= u'1' && Word[3] <= u'9';
}

// Where the word a device name is made of ends: at the first dot, the rest is an extension.
size_t DeviceWordEnd(std::u16string_view FileName) { return std::min(FileName.find(u'.'), FileName.size()); }

// "NUL" becomes "NUL_", "con.live" "con_.live": a name Windows gives to no device.
void AvoidDeviceName(std::u16string& Name) {
  if (IsDeviceFileName(Name)) Name.insert(DeviceWordEnd(Name), u"_");
}

// Names as the file system compares them: without regard to case on Windows.
std::u16string ComparedName(std::u16string_view Name) {
#if defined(_WIN32)
  std::u16string Folded;
  for (const char16_t Character : Name) Folded += static_cast<char16_t>(std::towupper(static_cast<wchar_t>(Character)));
  return Folded;
#else
  return std::u16string(Name);
#endif
}

}  // namespace

bool IsDeviceFileName(std::u16string_view FileName) {
  return IsReservedDeviceName(FileName.substr(0, DeviceWordEnd(FileName)));
}

void CheckNameTemplate(std::u16string_view Template) {
  bool Varies = false;
  for (size_t At = 0; At < Template.size(); ++At) {
    if (Template[At] != u'%') continue;
    const char16_t Field = At + 1 < Template.size() ? Template[++At] : u'\0';
    if (std::u16string_view(u"nNtaAyd%").find(Field) == std::u16string_view::npos)
      throw EKeloHostFailure{"--name knows %n %N %t %a %A %y %d and %% only", KeloHostExitUsage};
    Varies = Varies || Field == u'n' || Field == u't';
  }
  if (!Varies) throw EKeloHostFailure{"--name needs %n or %t: every track would get the same name", KeloHostExitUsage};
}

namespace {

// The part filled in and cleaned, a device's name changed; empty when nothing of it is left.
std::u16string FilledPart(std::u16string_view Template, int32_t Number, const TKeloHostTags& Tags) {
  std::u16string Name;
  size_t LiteralStart = 0;  // where the text since the last field starts in Name
  for (size_t At = 0; At < Template.size(); ++At) {
    if (Template[At] != u'%' || At + 1 >= Template.size()) {
      Name += Template[At];
      continue;
    }
    const char16_t Field = Template[++At];
    const std::u16string Value = Cleaned(FieldValue(Field, Number, Tags));
    if (Value.empty()) {
      // The separator written since the previous field belongs to this one.
      const size_t Kept = Name.find_last_not_of(Separators);
      const size_t SeparatorStart = Kept == std::u16string::npos ? 0 : Kept + 1;
      if (SeparatorStart >= LiteralStart) Name.erase(SeparatorStart);
    }
    Name += Value;
    LiteralStart = Name.size();
  }
  Name = Cleaned(Name);
  TrimEnds(Name);
  if (!Name.empty()) AvoidDeviceName(Name);
  return Name;
}

}  // namespace

std::u16string TrackFileStem(std::u16string_view Template, int32_t Number, const TKeloHostTags& Tags) {
  std::u16string Name = FilledPart(Template, Number, Tags);
  return Name.empty() ? NumberText(Number) : Name;
}

std::vector<std::u16string> TrackFileParts(std::u16string_view Template, int32_t Number, const TKeloHostTags& Tags) {
  std::vector<std::u16string> Parts;
  for (size_t Start = 0;;) {
    const size_t Slash = Template.find(u'/', Start);
    if (Slash == std::u16string_view::npos) {
      Parts.push_back(TrackFileStem(Template.substr(Start), Number, Tags));
      return Parts;
    }
    std::u16string Folder = FilledPart(Template.substr(Start, Slash - Start), Number, Tags);
    if (!Folder.empty()) Parts.push_back(std::move(Folder));
    Start = Slash + 1;
  }
}

std::u16string FittedFileName(std::u16string Stem, std::u16string_view Extension, size_t LimitUnits) {
  const size_t Reserved = FileNameUnits(Extension) + FileNameUnits(PartialSuffix);
  // A limit of 255 with ".flac" and ".part" reserved leaves 245 units for the stem. If the reserve
  // uses up the limit, 1 is used so that the subtraction cannot wrap around.
  const size_t StemLimit = LimitUnits > Reserved + 1 ? LimitUnits - Reserved : 1;
  // One character at a time from the end; a surrogate pair goes whole.
  while (Stem.size() > 1 && FileNameUnits(Stem) > StemLimit) {
    Stem.pop_back();
    if (!Stem.empty() && IsHighSurrogate(Stem.back())) Stem.pop_back();
  }
  // Cutting can leave a blank or dot at the new end, so the ends are trimmed once more.
  TrimEnds(Stem);
  if (Stem.empty()) Stem = u"_";
  return Stem + std::u16string(Extension);
}

std::u16string TKeloHostFileNames::Take(const std::filesystem::path& Folder, const std::u16string& Stem,
                                        std::u16string_view Extension, size_t LimitUnits) {
  const std::u16string Where = Folder.u16string() + u'/';
  std::u16string Name = FittedFileName(Stem, Extension, LimitUnits);
  // A name taken before gets the first free " (2)", " (3)", ... kept clear of the cut.
  for (int Copy = 2; !FTaken.insert(ComparedName(Where + Name)).second; ++Copy) {
    const std::u16string Suffix = CopySuffix(Copy);
    Name = FittedFileName(Stem, Suffix + std::u16string(Extension), LimitUnits);
  }
  return Name;
}
