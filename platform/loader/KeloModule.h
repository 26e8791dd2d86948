// Loading a plugin module as the player does: LoadLibraryEx with the module's own folder on the
// DLL search path (so bass.dll and kelo_cdda_basscd.dll are found beside it), dlopen natively.
#pragma once

#include <string>

class TKeloModule {
 public:
  // Loads the module; on failure Loaded() is false and Error() says why.
  explicit TKeloModule(const std::string& Path);
  ~TKeloModule();
  TKeloModule(const TKeloModule&) = delete;
  TKeloModule& operator=(const TKeloModule&) = delete;

  bool Loaded() const { return FHandle != nullptr; }
  const std::string& Error() const { return FError; }
  // The address of an exported symbol, or null.
  void* Symbol(const char* Name) const;

  // The file name of the plugin module on this platform ("kelo_cdda.so" or "kelo_cdda.dll").
  static const char* PluginFileName();
  // The folder of the running program, ending in a separator.
  static std::string ProgramFolder();

 private:
  void* FHandle = nullptr;
  std::string FError;
};
