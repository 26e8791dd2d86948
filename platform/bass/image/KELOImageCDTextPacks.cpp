/*
 * Turns a file of raw CD-Text packs into a list of text items, leaving the parsing to libcdio. The
 * whole file is read into memory, an optional header is passed over, and the fields are gathered
 * for the disc first, as track 0, and then track by track. A failure to open, read or parse raises
 * EKELOImageError, so a caller gets a list only from packs libcdio accepted.
 */
#include "platform/bass/image/KELOImageCDTextPacks.h"

#include <cdio/cdtext.h>

#include <algorithm>
#include <memory>

#include "platform/bass/image/KELOImageError.h"
#include "platform/bass/image/KELOImageFile.h"
#include "platform/bass/image/KELOImageText.h"

namespace {

constexpr size_t PackBytes = 18;
// 8 blocks of at most 256 packs each.
constexpr uint64_t MaxPackFile = 8 * 256 * PackBytes + 4;

struct TCDTextDeleter {
  void operator()(cdtext_t* Text) const { cdtext_destroy(Text); }
};

}  // namespace

std::vector<TKELOImageText> ReadKELOImageCDTextPacks(const std::string& Path) {
  const auto File = OpenKELOImageFile(Path, TKELOImageFileFormat::Raw);
  if (File->Size() > MaxPackFile) throw EKELOImageError("\"" + Path + "\" is too large for CD-Text");
  std::vector<uint8_t> Bytes(static_cast<size_t>(File->Size()));
  if (!File->Read(0, static_cast<uint32_t>(Bytes.size()), Bytes.data()))
    throw EKELOImageError("\"" + Path + "\" cannot be read");
  // A drive's answer begins with a 4-byte header; bytes after the last whole pack are no pack.
  size_t First = Bytes.size() % PackBytes == 4 ? 4 : 0;
  // A file of 184 bytes leaves 184 % 18 = 4, so the header is skipped and 180 / 18 = 10 packs
  // remain; 185 bytes leave 5, so nothing is skipped and the division still gives 10.
  const size_t Packs = (Bytes.size() - First) / PackBytes;
  const std::unique_ptr<cdtext_t, TCDTextDeleter> Text(cdtext_init());
  if (!Text || Packs == 0 || cdtext_data_init(Text.get(), Bytes.data() + First, Packs * PackBytes) != 0)
    throw EKELOImageError("\"" + Path + "\" holds no CD-Text");
  // The getters below answer for the selected block, so the choice comes before them.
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
      if (!Value || !*Value) continue;
      // A value that does not decode is left out alone; the other fields stay.
      if (auto Decoded = KELOImageDecodeUTF8(Value)) Items.push_back({Kind, Track, std::move(*Decoded)});
    }
  };
  Add(0);
  const track_t Last = cdtext_get_last_track(Text.get());
  // track_t is a single unsigned byte, so with a last track of 255 the counter would wrap round
  // and never end; the limit of 99 stops it. A first track of 0 skips the loop.
  for (track_t Track = cdtext_get_first_track(Text.get()); Track >= 1 && Track <= Last && Track <= 99; ++Track)
    Add(Track);
  // The genre as a code only: its name.
  const cdtext_genre_t Genre = cdtext_get_genre(Text.get());
  // Only a genre of the disc itself counts: one found on track 3 does not keep the code's name
  // out.
  const bool Named = std::any_of(Items.begin(), Items.end(), [](const TKELOImageText& Item) {
    return Item.Kind == TKELOImageTextKind::Genre && Item.Track == 0;
  });
  if (!Named && Genre > CDTEXT_GENRE_UNDEFINED)
    if (const char* Name = cdtext_genre2str(Genre))
      if (auto Decoded = KELOImageDecodeUTF8(Name))
        Items.push_back({TKELOImageTextKind::Genre, 0, std::move(*Decoded)});
  return Items;
}
