/*
 * Adapts an opened image to the source interface that TKELOSimTOCDisc reads through. The
 * constructor converts the table of contents and the CD-Text once and keeps them; track extras and
 * sectors are taken from the image at each call. A sector read arrives as a track index and an
 * offset within that track, and goes to the image as one sector number for the whole image.
 */
#include "platform/bass/sources/KELOSimImageSource.h"

#include <algorithm>
#include <climits>

#include "platform/bass/emulation/KELOSimText.h"

namespace {

// Sectors one read fetches: about 1 MiB, so that a large whole-sector read of the player costs
// one read of the file straight into its buffer (measured faster than 32, 128 and 512).
constexpr uint32_t ImageReadSectors = 446;

// These spellings must match the table in KELOSimTagList.cpp, which drops an item whose tag it
// does not know.
const char* TagOf(TKELOImageTextKind Kind) {
  switch (Kind) {
    case TKELOImageTextKind::Title: return "TITLE";
    case TKELOImageTextKind::Performer: return "PERFORMER";
    case TKELOImageTextKind::Songwriter: return "SONGWRITER";
    case TKELOImageTextKind::Composer: return "COMPOSER";
    case TKELOImageTextKind::Arranger: return "ARRANGER";
    case TKELOImageTextKind::Message: return "MESSAGE";
    case TKELOImageTextKind::DiscID: return "DISCID";
    case TKELOImageTextKind::Genre: return "GENRE";
    case TKELOImageTextKind::UPC: return "UPC";
    case TKELOImageTextKind::ISRC: return "ISRC";
  }
  return "";
}

// Where BASSCD lists an item: the disc's before the tracks', each track's by its number, and
// within one the kinds in this order.
constexpr TKELOImageTextKind TagOrder[] = {
    TKELOImageTextKind::Title,   TKELOImageTextKind::Performer, TKELOImageTextKind::Songwriter,
    TKELOImageTextKind::Composer, TKELOImageTextKind::Arranger, TKELOImageTextKind::Message,
    TKELOImageTextKind::Genre,   TKELOImageTextKind::UPC,       TKELOImageTextKind::DiscID,
    TKELOImageTextKind::ISRC};

// The rank is the position in TagOrder: Title gives 0, ISRC 9. A kind absent from the array would
// rank 10 and sort last.
size_t RankOf(TKELOImageTextKind Kind) {
  return static_cast<size_t>(std::find(std::begin(TagOrder), std::end(TagOrder), Kind) - std::begin(TagOrder));
}

std::vector<TKELOSimCDTextItem> CDTextOf(const TKELOImage& Image) {
  std::vector<TKELOImageText> Items = Image.Text();
  // Stable, so two items of the same track and kind keep the image's order. The disc's title
  // (track 0) comes before the disc's performer, and both before the title of track 1.
  std::stable_sort(Items.begin(), Items.end(), [](const TKELOImageText& Left, const TKELOImageText& Right) {
    return Left.Track != Right.Track ? Left.Track < Right.Track : RankOf(Left.Kind) < RankOf(Right.Kind);
  });
  std::vector<TKELOSimCDTextItem> Result;
  for (const TKELOImageText& Item : Items)
    Result.push_back({TagOf(Item.Kind), Item.Track, KELOSimAnsiOfUTF16(Item.Text)});
  return Result;
}

TKELOSimTOC TOCOf(const TKELOImage& Image) {
  const TKELOImageTOC Read = Image.TOC();
  TKELOSimTOC TOC;
  TOC.FirstTrack = Read.FirstTrack;
  TOC.TrackStarts = Read.TrackStarts;
  TOC.DataTracks = Read.DataTracks;
  TOC.LeadOut = Read.LeadOut;
  return TOC;
}

}  // namespace

// Members are initialised in the order the class declares them, so FImage must stay declared ahead
// of FTOC and FCDText, which are read through it. Image must not be null.
TKELOSimImageSource::TKELOSimImageSource(std::unique_ptr<const TKELOImage> Image)
    : FImage(std::move(Image)), FTOC(TOCOf(*FImage)), FCDText(CDTextOf(*FImage)) {}

bool TKELOSimImageSource::ReadSectors(size_t TrackIndex, uint32_t First, uint32_t Count, uint8_t* Buffer) const {
  // Widened to 64 bits so that the sum cannot overflow before the range check. For a track
  // starting at exactly KELOImageLeadIn, First 10 gives sector 10. An index outside the table
  // makes at() throw.
  const int64_t Sector = int64_t{FTOC.TrackStarts.at(TrackIndex)} - KELOImageLeadIn + First;
  if (Sector > INT32_MAX) return false;
  return FImage->Read(static_cast<int32_t>(Sector), Count, Buffer) == TKELOImageReadResult::Done;
}

uint32_t TKELOSimImageSource::ReadSize() const { return ImageReadSectors; }

std::vector<TKELOSimTrackExtras> TKELOSimImageSource::TrackExtras() const {
  std::vector<TKELOSimTrackExtras> Extras;
  for (const TKELOImageTrack& Track : FImage->Tracks())
    Extras.push_back({Track.Number == FImage->Tracks().front().Number ? Track.Start : Track.Pregap, Track.ISRC});
  return Extras;
}
