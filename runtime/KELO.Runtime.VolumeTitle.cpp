#include "runtime/KELO.Runtime.VolumeTitle.h"

#include <cstdint>
#include <vector>

#include "runtime/KELO.Runtime.FileNames.h"
#include "runtime/KELO.Runtime.Text.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

#if defined(_WIN32)
std::u16string ReadVolumeLabel(char16_t Letter) {
  const wchar_t Root[] = {static_cast<wchar_t>(Letter), L':', L'\\', L'\0'};
  wchar_t Label[MAX_PATH + 1] = {};
  // An empty removable drive must fail quietly instead of asking the user to insert a disc.
  DWORD PreviousMode = 0;
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &PreviousMode);
  const BOOL Found = GetVolumeInformationW(Root, Label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0);
  SetThreadErrorMode(PreviousMode, nullptr);
  if (!Found) return {};
  return std::u16string(reinterpret_cast<const char16_t*>(Label));
}
#else
// Exported by the BASS stand-in: the UTF-8 label of simulated drive Letter (0 = A) written to
// Buffer; the label's length in bytes, or -1 when the drive has none.
using TGetVolumeLabel = int32_t (*)(int32_t Letter, char* Buffer, int32_t BufferSize);
constexpr const char* LabelFunctionName = "KELOSim_GetVolumeLabel";

std::u16string CallLabelFunction(TGetVolumeLabel GetLabel, int32_t Letter) {
  std::vector<char> Buffer(256);
  int32_t Length = GetLabel(Letter, Buffer.data(), static_cast<int32_t>(Buffer.size()));
  if (Length >= static_cast<int32_t>(Buffer.size())) {
    Buffer.resize(static_cast<size_t>(Length) + 1);
    Length = GetLabel(Letter, Buffer.data(), static_cast<int32_t>(Buffer.size()));
  }
  if (Length <= 0 || Length >= static_cast<int32_t>(Buffer.size())) return {};
  return UTF8ToText(std::string_view(Buffer.data(), static_cast<size_t>(Length)));
}

std::u16string ReadVolumeLabel(char16_t Letter) {
  // The plugin's own dependency is found by name whatever scope it was loaded into (NOLOAD: an
  // absent library stays absent); the global scope covers a program that links the stand-in.
  if (void* Library = dlopen("libkelo_cdda_basscd.so", RTLD_NOW | RTLD_NOLOAD)) {
    std::u16string Label;
    if (auto GetLabel = reinterpret_cast<TGetVolumeLabel>(dlsym(Library, LabelFunctionName)))
      Label = CallLabelFunction(GetLabel, Letter - u'A');
    dlclose(Library);
    return Label;
  }
  if (auto GetLabel = reinterpret_cast<TGetVolumeLabel>(dlsym(RTLD_DEFAULT, LabelFunctionName)))
    return CallLabelFunction(GetLabel, Letter - u'A');
  return {};
}
#endif

}  // namespace

std::u16string GetVolumeTitle(char16_t Drive, std::u16string_view Default) {
  const char16_t Letter = UpperCaseASCII(Drive);
  if (Letter < u'A' || Letter > u'Z') return std::u16string(Default);
  std::u16string Label = ReadVolumeLabel(Letter);
  return Label.empty() ? std::u16string(Default) : Label;
}
