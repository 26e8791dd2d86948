// The least a player does to start the plugin: load kelo_cdda beside this program and find
// KELOPluginGetHeader. bench/startup.sh times kelo-host against it.
//   bench_plugin_load [MODULE]
#include <cstdio>
#include <string>

#include "platform/loader/KeloModule.h"

int main(int ArgCount, char** ArgValues) {
  const std::string Path =
      ArgCount > 1 ? ArgValues[1] : TKeloModule::ProgramFolder() + TKeloModule::PluginFileName();
  const TKeloModule Module(Path);
  if (!Module.Loaded() || !Module.Symbol("KELOPluginGetHeader")) {
    std::fprintf(stderr, "bench_plugin_load: %s\n", Module.Loaded() ? "no KELOPluginGetHeader" : Module.Error().c_str());
    return 1;
  }
  return 0;
}
