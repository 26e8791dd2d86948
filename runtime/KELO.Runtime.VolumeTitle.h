// The title of the volume in a drive, for naming what is loaded from it.
#pragma once

#include <string>
#include <string_view>

// Answers the label of the volume in Drive ("A".."Z"), empty when it has none.
using TKELOVolumeLabelSource = std::u16string (*)(char16_t Drive);

// The system's labels: on Windows the volume information of the drive's root folder; elsewhere
// there is none (no drive letters name volumes there), so every title has the default text.
std::u16string SystemVolumeLabel(char16_t Drive);

// Makes every title read its labels from Source from now on; null goes back to the system's.
// Answers the source used before. For whoever knows the labels otherwise, tests included.
TKELOVolumeLabelSource SetVolumeLabelSource(TKELOVolumeLabelSource Source) noexcept;

// The drive named as the system's file manager names it: the label and the letter, "Audio CD
// (D:)", or without a label Default and the letter, "Drive (D:)". Drive is either case; a
// character that is no letter A..Z gives Default alone. The letter keeps two drives with discs of
// one title apart.
std::u16string GetVolumeTitle(char16_t Drive, std::u16string_view Default);
