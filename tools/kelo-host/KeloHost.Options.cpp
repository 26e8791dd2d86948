// The options in front of the command, and the default profile folder.
#include <cstdlib>

#include "tools/kelo-host/KeloHost.h"

namespace {

[[noreturn]] void UsageError(const std::string& Message) { throw EKeloHostFailure{Message, KeloHostExitUsage}; }

#if defined(_WIN32)
std::filesystem::path EnvironmentPath(const wchar_t* Name) {
  const wchar_t* Value = _wgetenv(Name);
  return Value && *Value ? std::filesystem::path(Value) : std::filesystem::path();
}
#else
std::filesystem::path EnvironmentPath(const char* Name) {
  const char* Value = std::getenv(Name);
  return Value && *Value ? std::filesystem::path(Value) : std::filesystem::path();
}
#endif

}  // namespace

TKeloHostOptions ParseOptions(std::vector<std::string>& Args) {
  TKeloHostOptions Options;
  while (!Args.empty() && Args.front().rfind("--", 0) == 0) {
    const std::string Option = Args.front();
    Args.erase(Args.begin());
    const auto Value = [&]() {
      if (Args.empty() || Args.front().empty()) UsageError(Option + " needs a value");
      std::string Text = Args.front();
      Args.erase(Args.begin());
      return Text;
    };
    if (Option == "--module") {
      Options.ModulePath = Value();
    } else if (Option == "--drives") {
      Options.DrivesFiles.push_back(Value());
    } else if (Option == "--image") {
      Options.Images.push_back(Value());
    } else if (Option == "--demo") {
      Options.Demo = true;
    } else if (Option == "--profile") {
      Options.ProfileDir = Value();
    } else if (Option == "--offline") {
      Options.Offline = true;
    } else if (Option == "--web-origin") {
      Options.WebOrigin = Value();
    } else if (Option == "--web-answers") {
      Options.WebAnswers = Value();
    } else if (Option == "--help") {
      Options.Help = true;
    } else {
      UsageError("unknown option " + Option);
    }
  }
  if (Options.Offline && (!Options.WebOrigin.empty() || !Options.WebAnswers.empty()))
    UsageError("--offline leaves no web service to point --web-origin or --web-answers at");
  if (!Options.WebOrigin.empty() && !Options.WebAnswers.empty())
    UsageError("--web-origin and --web-answers exclude each other");
  return Options;
}

std::filesystem::path DefaultProfileFolder() {
#if defined(_WIN32)
  const std::filesystem::path AppData = EnvironmentPath(L"APPDATA");
  if (AppData.empty()) throw EKeloHostFailure{"APPDATA is not set: give the profile folder with --profile DIR"};
  return AppData / "kelo-host";
#else
  // A relative XDG_DATA_HOME is to be ignored.
  const std::filesystem::path DataHome = EnvironmentPath("XDG_DATA_HOME");
  if (DataHome.is_absolute()) return DataHome / "kelo-host";
  const std::filesystem::path Home = EnvironmentPath("HOME");
  if (Home.empty()) throw EKeloHostFailure{"HOME is not set: give the profile folder with --profile DIR"};
  return Home / ".local" / "share" / "kelo-host";
#endif
}
