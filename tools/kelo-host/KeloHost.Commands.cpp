/*
 * Keeps the commands in one map by name, which the KELO_HOST_COMMAND lines fill during static
 * initialization and Find and All read afterwards.
 */
#include "tools/kelo-host/KeloHost.Commands.h"

#include <map>

namespace {

// Being local to the function, the map is built on first use, so Add works whichever file's
// initializers run first.
std::map<std::string, TKeloHostCommand>& Registry() {
  static std::map<std::string, TKeloHostCommand> Commands;
  return Commands;
}

}  // namespace

// A second command of the same name replaces the first. The result only gives the macro's constant
// a value.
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
