// kelo-host plugin: what the player learns from the plugin at start-up.
#include <cstdio>

#include "sdk/apiCDDA.h"
#include "sdk/apiDecoders.h"
#include "sdk/apiFileManager.h"
#include "sdk/apiMenu.h"
#include "tools/kelo-host/KeloHost.Commands.h"
#include "tools/kelo-host/KeloHost.Failure.h"
#include "tools/kelo-host/KeloHost.Session.h"
#include "tools/kelo-host/KeloHost.Text.h"

namespace {

// The host interfaces an object answers, by their identifier texts.
std::string InterfacesOf(IUnknown* Object) {
  // Only these identifiers are asked about, and the answer lists them in this order; an object
  // that answers none of them gives "(none known)".
  static const TGUID Known[] = {IKELOExtensionAudioDecoderOld::IID, IKELOExtensionFileFormat::IID,
                                IKELOExtensionFileInfoProvider::IID, IKELOExtensionFileExpander::IID,
                                IKELOServiceCompactDiskAudio::IID,   IKELOMenuItem::IID};
  std::string Text;
  for (const TGUID& IID : Known) {
    TKELOPtr<IUnknown> Answer;
    // A successful QueryInterface hands over a reference. Answer is local to the loop body, so
    // each reference is released before the next question and the object's count ends as it began.
    if (Succeeded(Object->QueryInterface(IID, Answer.PutVoid())) && Answer)
      Text += (Text.empty() ? "" : ", ") + IIDText(IID);
  }
  return Text.empty() ? "(none known)" : Text;
}

// A failed start-up does not cut the report short: the information texts, the mask and the
// registrations made so far are printed first, and only the exit status tells the failure.
int RunPlugin(TKeloHostSession& Session, const std::vector<std::string>& Args) {
  if (!Args.empty()) return Fail("plugin takes no arguments", KeloHostExitUsage);
  IKELOPlugin* Plugin = Session.Plugin();
  for (int32_t Index = 0; Index < 3; ++Index) {
    // A null text is legal here and prints as "(none)"; it is tested before HostText sees it.
    const char16_t* Text = Plugin->GetInfoText(Index);
    std::printf("info %d: %s\n", Index, Text ? HostText(Text).c_str() : "(none)");
  }
  std::printf("category mask: %u\n", Plugin->GetCategoryMask());
  std::printf("startup: 0x%08X\n", static_cast<uint32_t>(Session.StartupResult()));
  int Number = 0;
  // A service has no ServiceIID to show and gets "-". Without an Object, the InMenuTree flag
  // decides between "menu item" and "(refused)", while the suffix depends on Result alone.
  for (const TPlayerRegistration& Registration : Session.Core().Registrations()) {
    const char* How = Registration.IsService ? "service  " : "extension";
    std::printf("%d. %s %-16s %s%s\n", ++Number, How,
                Registration.IsService ? "-" : IIDText(Registration.ServiceIID).c_str(),
                Registration.Object ? InterfacesOf(Registration.Object.Get()).c_str()
                                    : (Registration.InMenuTree ? "menu item" : "(refused)"),
                Failed(Registration.Result) ? "  [refused by the host]" : "");
  }
  return Failed(Session.StartupResult()) ? KeloHostExitModule : KeloHostExitOK;
}

}  // namespace

KELO_HOST_COMMAND("plugin", "", "what the plugin tells and registers at start-up", RunPlugin);
