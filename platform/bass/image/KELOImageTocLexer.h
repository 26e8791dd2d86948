// The words, strings and braces of a .toc file, with the line each stands on. Comments run from
// "//" to the end of the line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class TKELOTocTokenKind { Word, String, Open, Close, Comma, End };

struct TKELOTocToken {
  TKELOTocTokenKind Kind = TKELOTocTokenKind::End;
  std::u16string Text;  // a word's characters, a string's characters with escapes undone
  // A string in the runs it was written in: characters of the file as they stand (false), and
  // bytes written as octal escapes (true, one byte per character), which are in the encoding of
  // the CD-Text block they belong to.
  std::vector<std::pair<bool, std::u16string>> Runs;
  int32_t Line = 0;
};

// The tokens of Text, ended by one End token. Raises EKELOImageError naming File and the line
// for a string left open or longer than any CD-Text item.
std::vector<TKELOTocToken> KELOTocTokens(std::u16string_view Text, const std::string& File);
