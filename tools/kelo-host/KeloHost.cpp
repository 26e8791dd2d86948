/*
 * Keeps the table of commands, formats text for output, and builds and tears down the plugin
 * session that a command runs against. Commands enter the table while static objects are
 * initialised and are later looked up by name. A session loads the module, prepares the core with
 * its profile folder and web client, and only then starts the plugin, so that the plugin finds
 * both in place.
 */
#include "tools/kelo-host/KeloHost.h"

#include <map>

#include "runtime/KELO.Runtime.Error.h"
#include "runtime/KELO.Runtime.Text.h"

namespace {

// The map is created on first use, because commands register from static initialisers in other
// source files, whose order is not fixed.
std::map<std::string, TKeloHostCommand>& Registry() {
  static std::map<std::string, TKeloHostCommand> Commands;
  return Commands;
}

// The profile folder the player reports, made if it is missing (the plugin keeps CDDB.db in it).
std::filesystem::path PrepareProfileFolder(const TKeloHostOptions& Options) {
  const bool Given = !Options.ProfileDir.empty();
  const std::filesystem::path Folder = Given ? PathOf(Options.ProfileDir) : DefaultProfileFolder();
  try {
    MakeFolder(Folder);
  } catch (EKeloHostFailure& Failure) {
    Failure.Message = "the profile folder: " + Failure.Message;
    Failure.ExitCode = Given ? KeloHostExitUsage : KeloHostExitFailed;
    throw;
  }
  return Folder;
}

}  // namespace

bool TKeloHostCommands::Add(const TKeloHostCommand& Command) {
  // A second command with the same name replaces the first.
  Registry()[Command.Name] = Command;
  // The value exists so that KELO_HOST_COMMAND can initialise a static bool with the call.
  return true;
}

const TKeloHostCommand* TKeloHostCommands::Find(const std::string& Name) {
  const auto Found = Registry().find(Name);
  // The pointer stays valid as more commands are added, since map elements do not move.
  return Found == Registry().end() ? nullptr : &Found->second;
}

std::vector<TKeloHostCommand> TKeloHostCommands::All() {
  std::vector<TKeloHostCommand> Commands;
  for (const auto& [Name, Command] : Registry()) Commands.push_back(Command);
  return Commands;
}

std::string HostText(std::u16string_view Text) { return TextToUTF8(Text); }

std::string IIDText(const TGUID& IID) {
  // Bytes are taken from the high end of each field, so the text reads in order whatever the
  // machine's byte order.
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

std::string ResultText(HRESULT Result) {
  char Text[16];
  // The cast makes a negative result print as its 32-bit pattern; "0x", 8 digits and the NUL need
  // 11 of the 16 bytes.
  std::snprintf(Text, sizeof Text, "0x%08X", static_cast<uint32_t>(Result));
  return Text;
}

int Fail(const std::string& Message, int Code) {
  // Pushes buffered output out first, so it comes before the error when both streams share a
  // terminal.
  std::fflush(stdout);
  std::fprintf(stderr, "kelo-host: %s\n", Message.c_str());
  return Code;
}

std::filesystem::path PathOf(const std::string& UTF8) {
  return std::filesystem::path(std::u8string(UTF8.begin(), UTF8.end()));
}

std::string PathText(const std::filesystem::path& Path) {
  const std::u8string Text = Path.u8string();
  return std::string(Text.begin(), Text.end());
}

TKeloHostSession::TKeloHostSession(const TKeloHostOptions& Options) {
  const std::string Path =
      Options.ModulePath.empty() ? TKeloModule::ProgramFolder() + TKeloModule::PluginFileName() : Options.ModulePath;
  FModule = std::make_unique<TKeloModule>(Path);
  if (!FModule->Loaded()) {
    // Reported through Error() rather than thrown; FCore is still empty then, so Core() must not
    // be used.
    FError = FModule->Error();
    return;
  }
  const auto GetHeader = reinterpret_cast<TKELOPluginGetHeader>(FModule->Symbol("KELOPluginGetHeader"));
  if (!GetHeader) {
    FError = Path + " is no KELO plugin: it does not export KELOPluginGetHeader";
    return;
  }
  FCore = TPlayerCore::Create();
  FProfileFolder = PrepareProfileFolder(Options);
  // QueryPath(0) answers the folder with its separator, as the player does.
  FCore->SetProfileFolder((FProfileFolder / "").u16string());
  try {
    ConfigureWeb(*FCore.Get(), Options);
  } catch (const EKELOError& Error) {
    // If this leaves the constructor, the destructor does not run; the members are released in
    // reverse order of declaration, the module last.
    throw EKeloHostFailure{Error.what(), KeloHostExitUsage};
  }

  TKELOPtr<IKELOPlugin> Plugin;
  const HRESULT Result = GetHeader(Plugin.Put());
  if (Failed(Result) || !Plugin) {
    FError = "KELOPluginGetHeader failed (" + ResultText(Result) + ")";
    return;
  }
  FStartupResult = Plugin->Startup(FCore.Get());
  // Ownership moves to the session only after Startup returns, and from then on the destructor
  // calls Shutdown, even if the stored result is a failure.
  FPlugin = std::move(Plugin);
}

TKeloHostSession::~TKeloHostSession() {
  // The player takes the plugin's menu entries away first: they refer to the menu controller,
  // which Shutdown frees.
  if (FCore) FCore->MenuManager().ReleaseAll();
  if (FPlugin) FPlugin->Shutdown();
  if (FCore) FCore->ReleaseAll();
  // The plugin's code lives in the module, so the references to it and to the core go before the
  // module does.
  FPlugin.Reset();
  FCore.Reset();
  FModule.reset();
}
