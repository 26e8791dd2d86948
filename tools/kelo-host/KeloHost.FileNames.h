// The names "rip D DIR" gives the files of a disc's tracks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "tools/kelo-host/KeloHost.AudioFile.h"

// Today's name: "04 - Title", "04" for a track without a title.
constexpr std::u16string_view DefaultNameTemplate = u"%n - %t";

// Checks a --name template: only %n %N %t %a %A %y %d %% after a percent sign, and at least one
// field that differs from track to track (%n or %t). Raises EKeloHostFailure with KeloHostExitUsage.
void CheckNameTemplate(std::u16string_view Template);

// The template filled in: %n the number and %N the track total with two digits, %t the title, %a
// the artist, %A the album, %y the year (the first four characters of the date), %d the disc
// number of a set. The characters that file systems refuse (\ / : * ? " < > |, control
// characters) become "_" wherever they come from, on every system, so that a rip can be copied
// anywhere. An empty field takes the separator before it along (" - " with no title after it
// goes), and the name starts with no blank, dash or dot and ends in no dot or blank (Windows
// would drop them). A name that Windows keeps for a device (NUL, CON, AUX, PRN, COM1-9, LPT1-9,
// with or without an extension) gets a "_" after that word: "NUL_", "con_.live".
std::u16string TrackFileStem(std::u16string_view Template, int32_t Number, const TKeloHostTags& Tags);

// A template with "/" in it names folders: each part filled in and cleaned on its own as above
// (device names included), the last one the file's stem. A folder part that comes out empty (an unknown album) is left
// out, so no part is ever empty, "." or "..".
std::vector<std::u16string> TrackFileParts(std::u16string_view Template, int32_t Number, const TKeloHostTags& Tags);

// Stem and extension cut to the folder's file-name limit, leaving room for the ".part" a rip
// writes first: the stem is cut on a character boundary (never within a UTF-8 sequence or a
// surrogate pair), and stays non-empty.
std::u16string FittedFileName(std::u16string Stem, std::u16string_view Extension, size_t LimitUnits);

// The file name is one Windows gives to a device ("nul.drives", "COM1"), in any folder.
bool IsDeviceFileName(std::u16string_view FileName);

// The names of one rip's tracks, folder by folder: a name that an earlier track took in the
// same folder (compared as the file system compares them: without regard to case on Windows)
// gets " (2)", " (3)" ... before its extension, so repeated titles do not collide.
class TKeloHostFileNames {
 public:
  // FittedFileName(Stem, Extension, LimitUnits), made unique among the names taken before in
  // Folder.
  std::u16string Take(const std::filesystem::path& Folder, const std::u16string& Stem, std::u16string_view Extension,
                      size_t LimitUnits);

 private:
  std::unordered_set<std::u16string> FTaken;
};
