// kelo-host menu [choose N [FOLDER]]: the player's menu 20 as it looks once the show handlers
// ran, and the choice of an item: the playlist it fills, then playing that playlist through the
// plugin's decoder (into FOLDER, or to nowhere).
#include <cstdio>
#include <filesystem>
#include <optional>

#include "runtime/KELO.Runtime.Text.h"
#include "tools/kelo-host/KeloHost.Commands.h"
#include "tools/kelo-host/KeloHost.Discs.h"
#include "tools/kelo-host/KeloHost.FileNames.h"
#include "tools/kelo-host/KeloHost.Files.h"
#include "tools/kelo-host/KeloHost.Progress.h"
#include "tools/kelo-host/KeloHost.Rip.h"
#include "tools/kelo-host/KeloHost.Failure.h"
#include "tools/kelo-host/KeloHost.Session.h"
#include "tools/kelo-host/KeloHost.Text.h"

namespace {

// Shows every item as the player does before it opens it (show handler first), prints the tree
// and numbers the items that can be chosen, in the order printed.
void ShowItems(TPlayerMenuManager& Menus, const std::vector<TKELOPtr<TPlayerMenuItem>>& Items, int Depth,
               std::vector<TKELOPtr<TPlayerMenuItem>>& Choosable) {
  for (const auto& Item : Items) {
    const auto Children = Menus.Show(*Item.Get());
    const std::string Indent(2 * Depth, ' ');
    std::string Line = Indent + HostText(Item->Caption());
    if (Item->ExecuteHandler()) {
      Choosable.push_back(Item);
      Line = Indent + std::to_string(Choosable.size()) + ". " + HostText(Item->Caption());
    }
    if (const std::optional<int32_t> Availability = Item->Availability())
      Line += "  (availability " + std::to_string(*Availability) + ")";
    if (!Item->ExecuteHandler() && Children.empty()) Line += "  (no items)";
    std::printf("%s\n", Line.c_str());
    ShowItems(Menus, Children, Depth + 1, Choosable);
  }
}

void PrintPlaylist(const TPlayerPlayRecord& Played) {
  std::printf("playlist \"%s\", %zu files:\n", HostText(Played.Name).c_str(), Played.Files.size());
  for (size_t Index = 0; Index < Played.Files.size(); ++Index)
    std::printf("  %zu. %s\n", Index + 1, HostText(Played.Files[Index]).c_str());
}

// Plays the playlist as the command-line player does: each file through the plugin's decoder,
// as "rip" decodes a track, into FOLDER under the name "rip D DIR" gives it, or to nowhere.
int PlayPlaylist(TKeloHostSession& Session, const TPlayerPlayRecord& Played, const std::string& Folder) {
  if (!Folder.empty()) MakeFolder(PathOf(Folder));
  const std::u16string Extension = FormatExtension(Session.Options().Format.value_or(TKeloHostFormat::WAV));
  for (size_t Index = 0; Index < Played.Files.size(); ++Index) {
    const std::u16string& URI = Played.Files[Index];
    TKeloHostTags Tags;
    std::filesystem::path Output = KeloHostNullDevice;
    if (!Folder.empty()) {
      const TKeloHostTrackInfo Track = ReadTrackInfo(Session, URI);
      Tags = TagsOf(Track);
      const int32_t Number = StrToIntDef(Track.Number, static_cast<int32_t>(Index + 1));
      TKeloHostTags NameFields = Tags;
      NameFields.Title = Track.Title;
      Output = PathOf(Folder) / FittedFileName(TrackFileStem(DefaultNameTemplate, Number, NameFields), Extension,
                                               FileNameLimit(PathOf(Folder)));
    }
    std::printf("playing %zu/%zu %s\n", Index + 1, Played.Files.size(), HostText(URI).c_str());
    std::fflush(stdout);
    TKeloHostProgress Progress(Session.Options().Quiet);
    const TKeloHostFormat Format = Session.Options().Format.value_or(TKeloHostFormat::WAV);
    const TKeloHostRipResult Result = RipTrack(Session, URI, Output, Format, Tags, Progress);
    std::printf("%s\n", (Folder.empty() ? "played " + HostText(URI) + ": " + AudioSummary(Result)
                                        : RipSummary(Output, Result))
                            .c_str());
  }
  return KeloHostExitOK;
}

int RunMenu(TKeloHostSession& Session, const std::vector<std::string>& Args) {
  const bool Choose = !Args.empty() && Args[0] == "choose";
  if (Choose ? Args.size() < 2 || Args.size() > 3 : !Args.empty())
    return Fail("usage: menu, or menu choose N [FOLDER]", KeloHostExitUsage);
  const int Wanted = Choose ? StrToIntDef(Args[1], 0) : 0;
  if (Choose && Wanted < 1) return Fail("menu choose needs an item number from 1 on", KeloHostExitUsage);
  const std::string Folder = Args.size() == 3 ? Args[2] : std::string();

  TPlayerCore& Core = Session.Core();
  TPlayerMenuManager& Menus = Core.MenuManager();
  const auto Menu20 = Menus.BuiltInMenu(KELO_BUILTIN_MENU_CDDA);
  std::printf("menu %d\n", KELO_BUILTIN_MENU_CDDA);
  std::vector<TKELOPtr<TPlayerMenuItem>> Choosable;
  const auto Entries = Menu20 ? Menu20->Children() : std::vector<TKELOPtr<TPlayerMenuItem>>();
  if (Entries.empty()) std::printf("  (no entries)\n");
  ShowItems(Menus, Entries, 1, Choosable);
  if (!Choose) return KeloHostExitOK;

  if (static_cast<size_t>(Wanted) > Choosable.size())
    return Fail("there is no item " + Args[1] + " in the menu", KeloHostExitUsage);
  std::optional<TPlayerPlayRecord> Played;
  Core.Player().SetPlayHandler([&](const TPlayerPlayRecord& Record) {
    Played = Record;
    return S_OK;
  });
  std::printf("choosing %d. %s\n", Wanted, HostText(Choosable[Wanted - 1]->Caption()).c_str());
  Menus.Choose(*Choosable[Wanted - 1].Get());
  Core.Player().SetPlayHandler(nullptr);
  if (!Played) return Fail("nothing to play: the choice filled no playlist (no disc, or no audio tracks)");
  PrintPlaylist(*Played);
  return PlayPlaylist(Session, *Played, Folder);
}

}  // namespace

KELO_HOST_COMMAND("menu", "[choose N [FOLDER]]",
                  "the CD/DVD menu; choose item N, play its playlist",
                  RunMenu);
