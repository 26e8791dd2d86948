/*
 * Filters CD-Text items through a table of known tags and joins the remaining ones into a single
 * string with embedded NULs. The table decides whether a number follows the tag and whether an
 * item of the disc itself is allowed. Repeated items are not merged.
 */
#include "platform/bass/sources/KELOSimTagList.h"

#include <algorithm>
#include <string_view>

namespace {

enum class TNumbering { ByTrack, TrackOnly, None };

struct TTagKind {
  std::string_view Tag;
  TNumbering Numbering;
};

constexpr TTagKind TagKinds[] = {
    {"TITLE", TNumbering::ByTrack},    {"PERFORMER", TNumbering::ByTrack}, {"SONGWRITER", TNumbering::ByTrack},
    {"COMPOSER", TNumbering::ByTrack}, {"ARRANGER", TNumbering::ByTrack},  {"MESSAGE", TNumbering::ByTrack},
    {"GENRE", TNumbering::ByTrack},    {"ISRC", TNumbering::TrackOnly},    {"UPC", TNumbering::None},
    {"DISCID", TNumbering::None},
};

const TTagKind* KindOf(const std::string& Tag) {
  const auto Found = std::find_if(std::begin(TagKinds), std::end(TagKinds),
                                  [&](const TTagKind& Kind) { return Kind.Tag == Tag; });
  return Found == std::end(TagKinds) ? nullptr : Found;
}

}  // namespace

std::shared_ptr<const std::string> KELOSimTagList(const std::vector<TKELOSimCDTextItem>& Items) {
  std::string List;
  for (const TKELOSimCDTextItem& Item : Items) {
    const TTagKind* Kind = KindOf(Item.Tag);
    if (!Kind || Item.Text.empty() || Item.Track < 0) continue;
    if (Kind->Numbering == TNumbering::TrackOnly && Item.Track == 0) continue;
    List += Item.Tag;
    if (Kind->Numbering != TNumbering::None) List += std::to_string(Item.Track);
    // The text is already a std::string here, so the NUL is appended as a character: "Abc" as the
    // title of track 2 adds TITLE2=Abc and one NUL.
    List += '=' + Item.Text + '\0';
  }
  if (List.empty()) return nullptr;
  // Both terminators count in the string's size: that single entry gives 10 + 2 = 12.
  List += '\0';
  return std::make_shared<const std::string>(std::move(List));
}
