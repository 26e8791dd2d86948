#include "tools/kelo-host/KeloHost.h"

#include <algorithm>
#include <map>

#include "platform/bass/KELOSimControl.h"
#include "runtime/KELO.Runtime.Text.h"

namespace {

std::map<std::string, TKeloHostCommand>& Registry() {
  static std::map<std::string, TKeloHostCommand> Commands;
  return Commands;
}

}  // namespace

bool TKeloHostCommands::Add(const TKeloHostCommand& Command) {
  Registry()[Command.Name] = Command;
  return true;
}

const TKeloHostCommand* TKeloHostCommands::Find(const std::string& Name) {
  const auto Found = Registry().find(Name);
  return Found == Registry().end() ? nullptr : &Found->second;
}

std::vector<TKeloHostCommand> TKeloHostCommands::All() {
  std::vector<TKeloHostCommand> Commands;
  for (const auto& [Name, Command] : Registry()) Commands.push_back(Command);
  return Commands;
}

std::string HostText(std::u16string_view Text) { return TextToUTF8(Text); }

std::string IIDText(const TGUID& IID) {
  const uint8_t Bytes[16] = {uint8_t(IID.D1 >> 24), uint8_t(IID.D1 >> 16), uint8_t(IID.D1 >> 8), uint8_t(IID.D1),
                             uint8_t(IID.D2 >> 8),  uint8_t(IID.D2),       uint8_t(IID.D3 >> 8), uint8_t(IID.D3),
                             IID.D4[0], IID.D4[1], IID.D4[2], IID.D4[3], IID.D4[4], IID.D4[5], IID.D4[6], IID.D4[7]};
  std::string Text;
  for (uint8_t Byte : Bytes) {
    if (Byte == 0) break;
    if (Byte < 0x20 || Byte > 0x7E) return "{non-text identifier}";
    Text += static_cast<char>(Byte);
  }
  return Text.empty() ? "IUnknown" : Text;
}

int Fail(const std::string& Message, int Code) {
  std::fprintf(stderr, "kelo-host: %s\n", Message.c_str());
  return Code;
}

TKeloHostSession::TKeloHostSession(const TKeloHostOptions& Options) {
  const std::string Path =
      Options.ModulePath.empty() ? TKeloModule::ProgramFolder() + TKeloModule::PluginFileName() : Options.ModulePath;
  FModule = std::make_unique<TKeloModule>(Path);
  if (!FModule->Loaded()) {
    FError = FModule->Error();
    return;
  }
  const auto GetHeader = reinterpret_cast<TKELOPluginGetHeader>(FModule->Symbol("KELOPluginGetHeader"));
  if (!GetHeader) {
    FError = Path + " is no KELO plugin: it does not export KELOPluginGetHeader";
    return;
  }
  FCore = TPlayerCore::Create();
  if (!Options.ProfileDir.empty()) {
    std::string Folder = Options.ProfileDir;
    if (Folder.back() != '/' && Folder.back() != '\\') Folder += '/';
    FCore->SetProfileFolder(UTF8ToText(Folder));
  }
  if (Options.Offline) FCore->SetServiceOffered(IKELOServiceHTTPClient::IID, false);

  TKELOPtr<IKELOPlugin> Plugin;
  const HRESULT Result = GetHeader(Plugin.Put());
  if (Failed(Result) || !Plugin) {
    FError = "KELOPluginGetHeader failed";
    return;
  }
  FStartupResult = Plugin->Startup(FCore.Get());
  FPlugin = std::move(Plugin);
}

TKeloHostSession::~TKeloHostSession() {
  // The player takes the plugin's menu entries away first: they refer to the menu controller,
  // which Shutdown frees.
  if (FCore) FCore->MenuManager().ReleaseAll();
  if (FPlugin) FPlugin->Shutdown();
  if (FCore) FCore->ReleaseAll();
  FPlugin.Reset();
  FCore.Reset();
  FModule.reset();
}
