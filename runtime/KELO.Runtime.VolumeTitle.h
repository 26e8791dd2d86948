// The title of the volume in a drive, for naming what is loaded from it.
#pragma once

#include <string>
#include <string_view>

// The volume label of Drive ("A".."Z", either case) when it has one, else Default unchanged.
// Nothing is added to either, so the caller decides how the drive itself is named.
std::u16string GetVolumeTitle(char16_t Drive, std::u16string_view Default);
