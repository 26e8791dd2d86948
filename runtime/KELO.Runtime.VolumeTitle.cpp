/*
 * Builds a drive's title from its volume label and letter. GetVolumeTitle gets the label from the
 * function held in LabelSource, which starts as the system's and is exchanged atomically. A title
 * already being built keeps the source it loaded.
 */
#include "runtime/KELO.Runtime.VolumeTitle.h"

#include <atomic>

#include "runtime/KELO.Runtime.FileNames.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

std::atomic<TKELOVolumeLabelSource> LabelSource{&SystemVolumeLabel};

}  // namespace

#if defined(_WIN32)
std::u16string SystemVolumeLabel(char16_t Drive) {
  const wchar_t Root[] = {static_cast<wchar_t>(Drive), L':', L'\\', L'\0'};
  wchar_t Label[MAX_PATH + 1] = {};
  // An empty removable drive must fail quietly instead of asking the user to insert a disc.
  DWORD PreviousMode = 0;
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &PreviousMode);
  const BOOL Found = GetVolumeInformationW(Root, Label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0);
  // Restored before the result is tested, so success and failure both leave the thread's error
  // mode as it was.
  SetThreadErrorMode(PreviousMode, nullptr);
  if (!Found) return {};
  return std::u16string(reinterpret_cast<const char16_t*>(Label));
}
#else
std::u16string SystemVolumeLabel(char16_t) { return {}; }
#endif

TKELOVolumeLabelSource SetVolumeLabelSource(TKELOVolumeLabelSource Source) noexcept {
  return LabelSource.exchange(Source ? Source : &SystemVolumeLabel);
}

std::u16string GetVolumeTitle(char16_t Drive, std::u16string_view Default) {
  const char16_t Letter = UpperCaseASCII(Drive);
  // Tested after the upper-casing, so the source is called here with A..Z only.
  if (Letter < u'A' || Letter > u'Z') return std::u16string(Default);
  std::u16string Title = LabelSource.load()(Letter);
  if (Title.empty()) Title = Default;
  return Title + u" (" + Letter + u":)";
}
