/*
 * Turns raw CD-Text packs into a list of text items, one per kind and track, with libcdio doing
 * the decoding. The path-taking reader checks the file's size, loads it whole and hands the bytes
 * to the span-taking one, adding the path to its error text. The span reader cuts the bytes down
 * to whole packs, asks libcdio for the disc's items first and then for each track's, and last
 * looks in the packs themselves for a genre given as a code.
 */
#include "platform/bass/image/KELOImageCDTextPacks.h"

#include <cdio/cdtext.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>

#include "platform/bass/image/KELOImageError.h"
#include "platform/bass/image/KELOImageFile.h"
#include "platform/bass/image/KELOImageLibcdioLog.h"
#include "platform/bass/image/KELOImageText.h"

namespace {

// Each pack is four header bytes, twelve bytes of text and a two-byte checksum.
constexpr size_t PackBytes = 18;
// 8 blocks of at most 256 packs each.
constexpr uint64_t MaxPackFile = 8 * 256 * PackBytes + 4;

struct TCDTextDeleter {
  void operator()(cdtext_t* Text) const { cdtext_destroy(Text); }
};

// The genre code of block 0's first genre pack (its first two text bytes); 0 when there is none.
uint32_t GenreCode(std::span<const uint8_t> Packs) {
  constexpr uint8_t GenrePack = 0x87;
  // Byte 1 is the track, bits 4 to 6 of byte 3 the block and its low four bits the character
  // position, so the test wants a disc-level pack of block 0 that starts its text. The code is
  // big-endian: bytes 0x00 0x0E give 14.
  for (size_t At = 0; At + PackBytes <= Packs.size(); At += PackBytes) {
    const uint8_t* Pack = Packs.data() + At;
    const bool FirstOfBlock0 = (Pack[3] & 0x70) == 0 && (Pack[3] & 0x0F) == 0 && Pack[1] == 0;
    if (Pack[0] == GenrePack && FirstOfBlock0) return uint32_t{Pack[4]} << 8 | Pack[5];
  }
  return 0;
}

}  // namespace

const char* KELOImageGenreName(uint32_t Code) {
  static constexpr const char* Names[] = {
      "Adult Contemporary", "Alternative Rock", "Childrens Music", "Classical", "Contemporary Christian",
      "Country",            "Dance",            "Easy Listening",  "Erotic",    "Folk",
      "Gospel",             "Hip Hop",          "Jazz",            "Latin",     "Musical",
      "New Age",            "Opera",            "Operetta",        "Pop Music", "Rap",
      "Reggae",             "Rock Music",       "Rhythm & Blues",  "Sound Effects", "Soundtrack",
      "Spoken Word",        "World Music"};
  constexpr uint32_t FirstNamed = 2;
  // Code 14 gives index 12, "Jazz"; 28 gives the last index, 26, and 29 gives null.
  return Code >= FirstNamed && Code - FirstNamed < std::size(Names) ? Names[Code - FirstNamed] : nullptr;
}

std::vector<TKELOImageText> ReadKELOImageCDTextPacks(const std::string& Path) {
  const auto File = OpenKELOImageFile(Path, TKELOImageFileFormat::Raw);
  // Both size checks come before the allocation: the upper one bounds the memory taken and keeps
  // the narrowing casts below exact.
  if (File->Size() > MaxPackFile) throw EKELOImageError("\"" + Path + "\" is too large for CD-Text");
  if (File->Size() < PackBytes) throw EKELOImageError("\"" + Path + "\" holds no CD-Text");
  std::vector<uint8_t> Bytes(static_cast<size_t>(File->Size()));
  if (!File->Read(0, static_cast<uint32_t>(Bytes.size()), Bytes.data()))
    throw EKELOImageError("\"" + Path + "\" cannot be read");
  try {
    return KELOImageCDTextOfPacks(Bytes);
  } catch (const EKELOImageError& Error) {
    throw EKELOImageError("\"" + Path + "\" " + Error.what());
  }
}

std::vector<TKELOImageText> KELOImageCDTextOfPacks(std::span<const uint8_t> Bytes) {
  // A drive's answer begins with a 4-byte header; bytes after the last whole pack are no pack.
  const size_t First = Bytes.size() % PackBytes == 4 ? 4 : 0;
  // 40 bytes leave a remainder of 4, so the header is skipped and two packs stay; 41 bytes leave
  // 5, so reading starts at byte 0 and the last five bytes are dropped.
  const size_t Packs = (Bytes.size() - First) / PackBytes;
  if (Packs == 0 || Bytes.size() > MaxPackFile) throw EKELOImageError("holds no CD-Text");
  // libcdio takes the packs as writable bytes.
  std::vector<uint8_t> Copy(Bytes.begin() + static_cast<ptrdiff_t>(First),
                            Bytes.begin() + static_cast<ptrdiff_t>(First + Packs * PackBytes));
  KELOQuietLibcdio();
  const std::unique_ptr<cdtext_t, TCDTextDeleter> Text(cdtext_init());
  if (!Text || cdtext_data_init(Text.get(), Copy.data(), Copy.size()) != 0) throw EKELOImageError("holds no CD-Text");
  cdtext_set_language_index(Text.get(), 0);

  static const std::pair<cdtext_field_t, TKELOImageTextKind> Fields[] = {
      {CDTEXT_FIELD_TITLE, TKELOImageTextKind::Title},
      {CDTEXT_FIELD_PERFORMER, TKELOImageTextKind::Performer},
      {CDTEXT_FIELD_SONGWRITER, TKELOImageTextKind::Songwriter},
      {CDTEXT_FIELD_COMPOSER, TKELOImageTextKind::Composer},
      {CDTEXT_FIELD_ARRANGER, TKELOImageTextKind::Arranger},
      {CDTEXT_FIELD_MESSAGE, TKELOImageTextKind::Message},
      {CDTEXT_FIELD_DISCID, TKELOImageTextKind::DiscID},
      {CDTEXT_FIELD_GENRE, TKELOImageTextKind::Genre},
      {CDTEXT_FIELD_UPC_EAN, TKELOImageTextKind::UPC},
      {CDTEXT_FIELD_ISRC, TKELOImageTextKind::ISRC}};
  std::vector<TKELOImageText> Items;
  const auto Add = [&](int32_t Track) {
    for (const auto& [Field, Kind] : Fields) {
      const char* Value = cdtext_get_const(Text.get(), Field, static_cast<track_t>(Track));
      // A field that is absent or empty makes no item, and one that does not decode is left out
      // without an error.
      if (!Value || !*Value) continue;
      if (auto Decoded = KELOImageDecodeUTF8(Value)) Items.push_back({Kind, Track, std::move(*Decoded)});
    }
  };
  Add(0);
  const track_t Last = cdtext_get_last_track(Text.get());
  // The bound of 99 keeps libcdio's invalid track number, 255, from being asked for and ends the
  // loop whatever Last is.
  for (track_t Track = cdtext_get_first_track(Text.get()); Track >= 1 && Track <= Last && Track <= 99; ++Track)
    Add(Track);
  // The genre as a code only: its name, for a code that names one.
  const uint32_t Genre = GenreCode(Copy);
  const bool Named = std::any_of(Items.begin(), Items.end(), [](const TKELOImageText& Item) {
    return Item.Kind == TKELOImageTextKind::Genre && Item.Track == 0;
  });
  // A genre the disc spells out wins over the code. The names are plain ASCII, so widening them
  // char by char gives correct UTF-16.
  if (const char* Name = KELOImageGenreName(Genre); Name && !Named)
    Items.push_back({TKELOImageTextKind::Genre, 0, std::u16string(Name, Name + std::strlen(Name))});
  return Items;
}
