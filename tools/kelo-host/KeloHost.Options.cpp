// The command line through getopt_long (glibc's, and mingw-w64's on Windows): options before,
// between or after the command's arguments, "--opt=value" and "--opt value", "--" ending them.
#include "tools/kelo-host/KeloHost.Options.h"

#include <getopt.h>

#include <cstdlib>
#include <string_view>

#include "tools/kelo-host/KeloHost.Failure.h"

namespace {

// Being [[noreturn]], it lets FormatOf end without a return value.
[[noreturn]] void UsageError(const std::string& Message) { throw EKeloHostFailure{Message, KeloHostExitUsage}; }

// Options with a short form use their letter as the ID, so -f and --force reach the same case in
// Apply. The long-only ones start at 256, above any character code, and cannot collide with a
// letter.
enum TOptionID : int {
  OptionHelp = 'h',
  OptionQuiet = 'q',
  OptionForce = 'f',
  OptionModule = 256,
  OptionDrives,
  OptionImage,
  OptionDemo,
  OptionProfile,
  OptionOffline,
  OptionWebOrigin,
  OptionWebAnswers,
  OptionFormat,
  OptionName,
  OptionVersion,
};

// With a null flag pointer getopt_long returns the last field as the ID. The all-zero entry ends
// the table and must stay last.
const option LongOptions[] = {
    {"module", required_argument, nullptr, OptionModule},
    {"drives", required_argument, nullptr, OptionDrives},
    {"image", required_argument, nullptr, OptionImage},
    {"demo", no_argument, nullptr, OptionDemo},
    {"profile", required_argument, nullptr, OptionProfile},
    {"offline", no_argument, nullptr, OptionOffline},
    {"web-origin", required_argument, nullptr, OptionWebOrigin},
    {"web-answers", required_argument, nullptr, OptionWebAnswers},
    {"force", no_argument, nullptr, OptionForce},
    {"format", required_argument, nullptr, OptionFormat},
    {"name", required_argument, nullptr, OptionName},
    {"quiet", no_argument, nullptr, OptionQuiet},
    {"help", no_argument, nullptr, OptionHelp},
    {"version", no_argument, nullptr, OptionVersion},
    {nullptr, 0, nullptr, 0},
};
// A leading ":" makes a missing value answer ':' instead of a message of getopt's own.
constexpr const char* ShortOptions = ":hqf";

// The option as the user wrote it, for a message about it.
std::string OptionText(const std::vector<char*>& Argv, int Index, int Short) {
  // Short is getopt's optopt: the letter of a short option, 0 for an unknown long one, or an ID
  // from 256 up for a known long option without its value. The last two have no letter to show, so
  // the word itself is taken from Argv.
  if (Short != 0 && Short < 256) return std::string("-") + static_cast<char>(Short);
  if (Index <= 0 || Index >= static_cast<int>(Argv.size()) || !Argv[Index]) return "an option";
  std::string Text = Argv[Index];
  // "--nope=3" is reported as "--nope"; without a "=" find gives npos and the whole word stays.
  return Text.substr(0, Text.find('='));
}

// Why getopt refused a long option as the user wrote it ("--force=x", "--f", "--bogus"): a
// value given to an option that takes none, a prefix of several options, or no such option. A
// unique prefix stands for its option.
std::string LongOptionFault(const std::string& Written) {
  const size_t Equals = Written.find('=');
  const std::string Name = Written.substr(2, Equals == std::string::npos ? std::string::npos : Equals - 2);
  std::vector<const option*> Candidates;
  for (const option* Option = LongOptions; Option->name; ++Option) {
    if (Name == Option->name) {
      Candidates.assign(1, Option);
      break;
    }
    if (!Name.empty() && std::string_view(Option->name).starts_with(Name)) Candidates.push_back(Option);
  }
  if (Candidates.size() > 1) {
    std::string Message = "ambiguous option:";
    for (const option* Candidate : Candidates) Message += std::string(" --") + Candidate->name;
    return Message;
  }
  if (Candidates.size() == 1 && Equals != std::string::npos && Candidates.front()->has_arg == no_argument)
    return std::string("option '--") + Candidates.front()->name + "' takes no value";
  return "unknown option " + Written.substr(0, Equals) + " (kelo-host --help lists them)";
}

TKeloHostFormat FormatOf(const std::string& Name) {
  std::string Lower = Name;
  for (char& Character : Lower)
    if (Character >= 'A' && Character <= 'Z') Character = static_cast<char>(Character - 'A' + 'a');
  if (Lower == "wav") return TKeloHostFormat::WAV;
  if (Lower == "flac") return TKeloHostFormat::FLAC;
  UsageError("--format takes wav or flac, not " + Name);
}

// When an option is repeated the last value wins, except for --drives and --image, which collect
// theirs in order. Flags ignore Value. A new option needs its ID, its row in LongOptions and a
// case here.
void Apply(TKeloHostOptions& Options, int ID, const std::string& Value) {
  switch (ID) {
    case OptionModule: Options.ModulePath = Value; break;
    case OptionDrives: Options.DrivesFiles.push_back(Value); break;
    case OptionImage: Options.Images.push_back(Value); break;
    case OptionDemo: Options.Demo = true; break;
    case OptionProfile: Options.ProfileDir = Value; break;
    case OptionOffline: Options.Offline = true; break;
    case OptionWebOrigin: Options.WebOrigin = Value; break;
    case OptionWebAnswers: Options.WebAnswers = Value; break;
    case OptionForce: Options.Force = true; break;
    case OptionFormat: Options.Format = FormatOf(Value); break;
    case OptionName: Options.NameTemplate = Value; break;
    case OptionQuiet: Options.Quiet = true; break;
    case OptionHelp: Options.Help = true; break;
    case OptionVersion: Options.Version = true; break;
  }
}

// Runs after the whole command line is read, so the order of the options does not matter. An empty
// string stands for "not given", which holds because ParseOptions refuses empty values.
void CheckCombinations(const TKeloHostOptions& Options) {
  if (Options.Offline && (!Options.WebOrigin.empty() || !Options.WebAnswers.empty()))
    UsageError("--offline leaves no web service to point --web-origin or --web-answers at");
  if (!Options.WebOrigin.empty() && !Options.WebAnswers.empty())
    UsageError("--web-origin and --web-answers exclude each other");
}

#if defined(_WIN32)
// The wide call keeps characters the ANSI code page cannot express. A variable set to nothing
// counts as unset, here and in the POSIX variant.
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

TKeloHostOptions ParseOptions(const std::vector<std::string>& Args) {
  // getopt permutes the vector it is given: it works on a copy of its own.
  std::vector<std::string> Words;
  Words.reserve(Args.size() + 1);
  Words.emplace_back("kelo-host");
  Words.insert(Words.end(), Args.begin(), Args.end());
  std::vector<char*> Argv;
  for (std::string& Word : Words) Argv.push_back(Word.data());
  Argv.push_back(nullptr);
  const int Count = static_cast<int>(Words.size());

  TKeloHostOptions Options;
  opterr = 0;
  optind = 0;  // a full restart of the scanner, in glibc and in mingw-w64 alike
  for (;;) {
    int LongIndex = -1;
    const int ID = getopt_long(Count, Argv.data(), ShortOptions, LongOptions, &LongIndex);
    if (ID == -1) break;
    const char* Written = optind > 0 && optind <= Count ? Argv[optind - 1] : nullptr;
    const bool LongWritten = Written && std::string_view(Written).starts_with("--");
    // (mingw-w64's getopt answers ':' for a value given to an option that takes none.)
    if (ID == '?' || (ID == ':' && LongWritten && std::string_view(Written).find('=') != std::string_view::npos)) {
      if (LongWritten) UsageError(LongOptionFault(Written));
      UsageError("unknown option " + OptionText(Argv, optind - 1, optopt) + " (kelo-host --help lists them)");
    }
    if (ID == ':') UsageError(OptionText(Argv, optind - 1, LongWritten ? 0 : optopt) + " needs a value");
    const std::string Value = optarg ? optarg : "";
    if (optarg && Value.empty())
      UsageError((LongIndex >= 0 ? std::string("--") + LongOptions[LongIndex].name : std::string("an option")) +
                 " needs a value");
    Apply(Options, ID, Value);
  }
  for (int Index = optind; Index < Count; ++Index) Options.Arguments.emplace_back(Argv[Index]);
  CheckCombinations(Options);
  return Options;
}

std::string OptionsHelp() {
  return "  --demo               mount the built-in demo drives D and E\n"
         "  --drives FILE        mount the simulated drives a description file lists\n"
         "  --image FILE         mount a disc image as a drive (repeatable): a cue sheet,\n"
         "                       a cdrdao .toc file or an .nrg image\n"
         "  --profile DIR        the player's profile folder, where CDDB.db lives\n"
         "  --offline            run without the player's HTTP client: no web service\n"
         "  --web-origin URL     send the web requests to URL (scheme, host, port)\n"
         "  --web-answers FILE   answer web requests from the files an index lists, one\n"
         "                       \"URL [STATUS] FILE\" a line\n"
         "  --module FILE        the plugin module (default: the one beside kelo-host)\n"
         "  -f, --force          rip over files that are already there\n"
         "  --format wav|flac    what rip writes (flac: the native build only); without it\n"
         "                       the file name's .wav or .flac says, else WAV\n"
         "  --name TEMPLATE      the file names of rip D DIR: %n number, %N tracks,\n"
         "                       %t title, %a artist, %A album, %y year, %d disc of\n"
         "                       a set, %% a percent sign, / a folder (default \"%n - %t\")\n"
         "  -q, --quiet          no progress and no notes on standard error\n"
         "  -h, --help           this help; COMMAND --help: the command's\n"
         "  --version            the plugin's version\n"
         "A long option may be shortened while it stays unique (--off for --offline).\n";
}

// Only works out the path; it does not create the folder or check that it exists.
std::filesystem::path DefaultProfileFolder() {
#if defined(_WIN32)
  const std::filesystem::path AppData = EnvironmentPath(L"APPDATA");
  if (AppData.empty()) throw EKeloHostFailure{"APPDATA is not set: give the profile folder with --profile DIR"};
  return AppData / "kelo-host";
#else
  // A relative XDG_DATA_HOME is to be ignored.
  const std::filesystem::path DataHome = EnvironmentPath("XDG_DATA_HOME");
  // An unset variable gives an empty path, which is not absolute either, so both cases fall
  // through to HOME.
  if (DataHome.is_absolute()) return DataHome / "kelo-host";
  const std::filesystem::path Home = EnvironmentPath("HOME");
  if (Home.empty()) throw EKeloHostFailure{"HOME is not set: give the profile folder with --profile DIR"};
  return Home / ".local" / "share" / "kelo-host";
#endif
}
