// The command line: options anywhere among the command and its arguments.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

enum class TKeloHostFormat { WAV, FLAC };

struct TKeloHostOptions {
  std::string ModulePath;                // --module FILE (default: the plugin built beside kelo-host)
  std::vector<std::string> DrivesFiles;  // --drives FILE: simulated drives to mount
  std::vector<std::string> Images;       // --image FILE.cue: disc images to mount as drives
  bool Demo = false;                     // --demo: the built-in demo drives
  std::string ProfileDir;                // --profile DIR (empty: DefaultProfileFolder())
  bool Offline = false;                  // --offline: no HTTP client service
  std::string WebOrigin;                 // --web-origin URL: the web service's requests go there
  std::string WebAnswers;                // --web-answers FILE: answer web requests from local files
  bool Force = false;                    // -f, --force: rip over existing files
  std::optional<TKeloHostFormat> Format;  // --format wav|flac (none: the file name says, else WAV)
  std::string NameTemplate;              // --name TEMPLATE (empty: DefaultNameTemplate)
  bool Quiet = false;                    // -q, --quiet: no progress, no notes
  bool Help = false;                     // -h, --help
  bool Version = false;                  // --version
  std::vector<std::string> Arguments;    // the command and its arguments, in order
};

// Reads the options wherever they stand ("--" ends them); raises EKeloHostFailure with
// KeloHostExitUsage on a bad option or a bad combination.
TKeloHostOptions ParseOptions(const std::vector<std::string>& Args);

// The option lines of the help.
std::string OptionsHelp();

// Where the player's profile lives when --profile is not given: $XDG_DATA_HOME/kelo-host/ (or
// ~/.local/share/kelo-host/), %APPDATA%\kelo-host\ on Windows. Raises when neither is known.
std::filesystem::path DefaultProfileFolder();
