// The title of the volume in a drive, for naming what is loaded from it.
#pragma once

#include <string>
#include <string_view>

// The volume label of Drive ("A".."Z", either case) when it has a non-empty one, else Default
// unchanged. Nothing is added to either (no drive letter): two discs of the same title share a
// playlist named after it, and the caller decides how the drive itself is named.
//
// On Windows the label is the system's volume information of the drive's root folder. Elsewhere
// it is the label of the BASS stand-in's simulated drive, found at run time, so nothing here
// depends on the stand-in: with the vendor's libraries there is no label and Default is used.
std::u16string GetVolumeTitle(char16_t Drive, std::u16string_view Default);
