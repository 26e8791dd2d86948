/*
 * Builds the argument list without the program's name. On Windows it comes from the process's own
 * command line; elsewhere, or if Windows cannot split that line, main's array is copied unchanged.
 */
#include "tools/kelo-host/KeloHost.Arguments.h"

#if defined(_WIN32)
#include <windows.h>
#include <shellapi.h>
#endif

std::vector<std::string> ProgramArguments(int ArgCount, char** ArgValues) {
#if defined(_WIN32)
  // Windows hands main() its ANSI code page; the UTF-16 command line holds every character.
  int Count = 0;
  if (wchar_t** Wide = CommandLineToArgvW(GetCommandLineW(), &Count)) {
    std::vector<std::string> Args;
    for (int Index = 1; Index < Count; ++Index) {
      // The length -1 makes Size include the NUL: "é" gives 3, and the resize below leaves its 2
      // bytes. If the conversion fails, Size is 0 and the argument becomes an empty text, so later
      // arguments keep their positions.
      const int Size = WideCharToMultiByte(CP_UTF8, 0, Wide[Index], -1, nullptr, 0, nullptr, nullptr);
      std::string Text(static_cast<size_t>(Size > 0 ? Size : 1), '\0');
      WideCharToMultiByte(CP_UTF8, 0, Wide[Index], -1, Text.data(), Size, nullptr, nullptr);
      Text.resize(Text.size() - 1);  // the terminating NUL
      Args.push_back(std::move(Text));
    }
    // CommandLineToArgvW returns the pointers and texts as one block, so a single LocalFree
    // releases everything.
    LocalFree(Wide);
    return Args;
  }
#endif
  return std::vector<std::string>(ArgValues + 1, ArgValues + ArgCount);
}
