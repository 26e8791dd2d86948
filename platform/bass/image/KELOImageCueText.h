// The text of a cue sheet and the words of its lines. A sheet is Unicode when it says so (a
// byte-order mark, UTF-16) or is valid UTF-8; else it is in a legacy 8-bit code page, and the one
// chosen is the first under which every file the sheet names exists: Windows-1252, then 1251,
// 1250, 1253, 1254, 866, 932, 936, 949 and 950. Its titles are read in the same code page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

std::u16string_view KELOCueTrim(std::u16string_view Text);

// Splits off the first word of Text; Text keeps the rest, without leading blanks.
std::u16string_view KELOCueTakeWord(std::u16string_view& Text);

// A FILE line after its word FILE: the name (between quotes, the last quote closing it, or up to
// the last blank) and the type after it. None when the name's quote is not closed.
struct TKELOCueFileWords {
  std::u16string_view Name, Type;
};
std::optional<TKELOCueFileWords> KELOCueFileWords(std::u16string_view Rest);

// The sheet at Path as text, from its Bytes. Raises EKELOImageError when it is in no code page
// above under which its files exist, while some of its names read differently in them.
std::u16string KELOCueSheetText(const std::string& Path, std::string_view Bytes);
