/*
 * Loads a shared library, looks up its exports and finds the running program's folder, with one
 * Win32 and one POSIX version of each step chosen at compile time. The constructor leaves either a
 * handle or an error text, and Symbol and the destructor act only when there is a handle.
 * Destruction unloads the library, so addresses obtained from Symbol must not be used after the
 * object is gone.
 */
#include "platform/loader/KeloModule.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>
#endif

#if defined(_WIN32)

namespace {

std::wstring Widen(const std::string& Text) {
  // MultiByteToWideChar rejects a zero length, so empty text is answered here.
  if (Text.empty()) return {};
  const int Length = MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0);
  std::wstring Wide(static_cast<size_t>(Length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), Wide.data(), Length);
  return Wide;
}

}  // namespace

TKeloModule::TKeloModule(const std::string& Path) {
  // This flag needs an absolute path; with a relative one the search behaviour is undefined.
  FHandle = LoadLibraryExW(Widen(Path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!FHandle) FError = "cannot load " + Path + " (Windows error " + std::to_string(GetLastError()) + ")";
}

TKeloModule::~TKeloModule() {
  if (FHandle) FreeLibrary(static_cast<HMODULE>(FHandle));
}

void* TKeloModule::Symbol(const char* Name) const {
  return FHandle ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(FHandle), Name)) : nullptr;
}

const char* TKeloModule::PluginFileName() { return "kelo_cdda.dll"; }

std::string TKeloModule::ProgramFolder() {
  wchar_t Buffer[MAX_PATH];
  const DWORD Length = GetModuleFileNameW(nullptr, Buffer, MAX_PATH);
  std::wstring Path(Buffer, Length);
  // Keeps the separator: "C:\app\run.exe" becomes "C:\app\".
  Path.erase(Path.find_last_of(L"\\/") + 1);
  const int Size = WideCharToMultiByte(CP_UTF8, 0, Path.data(), static_cast<int>(Path.size()), nullptr, 0, nullptr, nullptr);
  std::string Narrow(static_cast<size_t>(Size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Path.data(), static_cast<int>(Path.size()), Narrow.data(), Size, nullptr, nullptr);
  return Narrow;
}

#else

TKeloModule::TKeloModule(const std::string& Path) {
  // RTLD_NOW makes an unresolved function fail here, not at its first call.
  FHandle = dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!FHandle) {
    // dlerror clears its message when read, so it is called once.
    const char* Reason = dlerror();
    FError = Reason ? Reason : ("cannot load " + Path);
  }
}

TKeloModule::~TKeloModule() {
  if (FHandle) dlclose(FHandle);
}

void* TKeloModule::Symbol(const char* Name) const { return FHandle ? dlsym(FHandle, Name) : nullptr; }

const char* TKeloModule::PluginFileName() { return "kelo_cdda.so"; }

std::string TKeloModule::ProgramFolder() {
  char Buffer[PATH_MAX];
  const ssize_t Length = readlink("/proc/self/exe", Buffer, sizeof Buffer - 1);
  // Even this fallback ends in a separator, so callers can append a file name directly.
  if (Length <= 0) return "./";
  std::string Path(Buffer, static_cast<size_t>(Length));
  Path.erase(Path.find_last_of('/') + 1);
  return Path;
}

#endif
