// File-name routines on UTF-16 paths. A path separator is "\", "/" or ":" (the drive colon and
// the colon inside a track URI both end a path component).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What follows the last separator; a path ending in a separator gives empty text.
std::u16string ExtractFileName(std::u16string_view Path);

// The file name from its last "." on, the dot included; no dot in the file name: empty.
std::u16string ExtractFileExt(std::u16string_view Path);

// The file name up to its last dot (all of it when it has none).
std::u16string ExtractFileNameWithoutExt(std::u16string_view Path);

// The path with the file name's extension replaced by Extension (which carries its own dot,
// or is empty to remove the extension).
std::u16string ChangeFileExt(std::u16string_view Path, std::u16string_view Extension);

// Whether FileName's extension is one of a list like "*.cda;" or "*.mp3;*.ogg": entries split at
// ";", blanks around an entry and empty entries ignored, ASCII letters compared without case.
// An entry is "*.ext" or ".ext"; "*.*" and "*" match every name; anything else matches nothing.
bool MatchesExtensionList(std::u16string_view FileName, std::u16string_view ExtList);

// Decimal, at least two digits: 5 -> "05", 123 -> "123". Negative numbers keep their sign.
std::u16string FormatTrackNumber(int32_t Number);

// Equal texts with case ignored for the letters A-Z only.
bool SameTextASCII(std::u16string_view A, std::u16string_view B);

// a-z to A-Z; every other character unchanged.
char16_t UpperCaseASCII(char16_t Character);
