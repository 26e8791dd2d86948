/*
 * Finds a disc's place in its set from the web service's XML answer, and picks the disc id out of
 * a lookup's address. The answer is walked release by release, then medium by medium, and the
 * first release with a usable position and total decides.
 */
#include "tools/kelo-host/KeloHost.DiscSets.h"

#include "runtime/KELO.Runtime.Text.h"
#include "runtime/KELO.Runtime.XML.h"

namespace {

bool ListsDisc(const TKELOXMLNode& Medium, const std::u16string& DiscID) {
  bool Found = false;
  Medium.FindNode({"disc-list"}).ForEachChild([&](const TKELOXMLNode& Disc) {
    Found = Found || Disc.Attribute("id") == DiscID;
  });
  return Found;
}

}  // namespace

std::optional<TKeloHostDiscSet> DiscSetOfAnswer(std::string_view Body, const std::string& DiscID) {
  TKELOXMLDocument Document;
  if (!Document.LoadFromBytes(Body)) return std::nullopt;
  const std::u16string ID = UTF8ToText(DiscID);
  std::optional<TKeloHostDiscSet> Set;
  Document.FindNode({"metadata", "disc", "release-list"}).ForEachChild([&](const TKELOXMLNode& Release) {
    // The walk goes on after a match, so this keeps later releases from replacing the first.
    if (Set) return;
    const TKELOXMLNode Media = Release.FindNode({"medium-list"});
    int32_t Count = 0;
    TKeloHostDiscSet Found;
    Media.ForEachChild([&](const TKELOXMLNode& Medium) {
      ++Count;
      // Media are counted before this test, so Count covers those after the match too.
      if (Found.Number == 0 && ListsDisc(Medium, ID)) Found.Number = StrToIntDef(Medium.ChildText("position"), 0);
    });
    Found.Total = StrToIntDef(Media.Attribute("count"), Count);
    // Position 2 of 3 is taken; position 3 of 2, or a missing position, leaves the choice to the
    // next release.
    if (Found.Number > 0 && Found.Total >= Found.Number) Set = Found;
  });
  return Set;
}

std::string DiscIDOfLookup(std::string_view URL) {
  constexpr std::string_view Path = "/ws/2/discid/";
  const size_t At = URL.find(Path);
  if (At == std::string_view::npos) return {};
  const std::string_view Rest = URL.substr(At + Path.size());
  // Without a delimiter the whole rest is the id; "ABC?inc=x" gives "ABC".
  return std::string(Rest.substr(0, Rest.find_first_of("?#/")));
}
