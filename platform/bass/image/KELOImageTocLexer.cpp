/*
 * Turns the text of a .toc file into a flat token list in one forward pass. KELOTocTokens runs a
 * short-lived TLexer, whose Tokens loop lets SkipSpace step over whatever separates tokens and
 * then picks a reader by the next character. FAt is the shared cursor, and each step leaves it
 * just past what it consumed. Bad strings leave as exceptions, so no partial list is returned.
 */
#include "platform/bass/image/KELOImageTocLexer.h"

#include "platform/bass/image/KELOImageError.h"
#include "platform/bass/image/KELOImageSyntax.h"

namespace {

bool IsSpace(char16_t Character) {
  return Character == u' ' || Character == u'\t' || Character == u'\r' || Character == u'\n' || Character == u'\f' ||
         Character == u'\v';
}

bool EndsWord(char16_t Character) {
  return IsSpace(Character) || Character == u'{' || Character == u'}' || Character == u'"' || Character == u',';
}

bool IsOctal(char16_t Character) { return Character >= u'0' && Character <= u'7'; }

class TLexer {
 public:
  TLexer(std::u16string_view Text, const std::string& File) : FText(Text), FFile(File) {}

  std::vector<TKELOTocToken> Tokens() {
    std::vector<TKELOTocToken> Tokens;
    while (SkipSpace()) {
      TKELOTocToken Token;
      Token.Line = FLine;
      const char16_t Character = FText[FAt];
      if (Character == u'"') {
        ReadString(Token);
      } else if (Character == u'{' || Character == u'}' || Character == u',') {
        Token.Kind = Character == u'{'   ? TKELOTocTokenKind::Open
                     : Character == u'}' ? TKELOTocTokenKind::Close
                                         : TKELOTocTokenKind::Comma;
        ++FAt;
      } else {
        Token.Kind = TKELOTocTokenKind::Word;
        // Never empty: SkipSpace and the branches above have ruled out everything that stops the
        // loop at once. A single "/" stays in the word, while "//" ends it, so AUDIO//x yields
        // AUDIO.
        const size_t Start = FAt;
        while (FAt < FText.size() && !EndsWord(FText[FAt]) && FText.substr(FAt, 2) != u"//") ++FAt;
        Token.Text = FText.substr(Start, FAt - Start);
      }
      Tokens.push_back(std::move(Token));
    }
    TKELOTocToken End;
    End.Line = FLine;
    Tokens.push_back(std::move(End));
    return Tokens;
  }

 private:
  // Past blanks, line ends and comments; false at the end of the text.
  bool SkipSpace() {
    while (FAt < FText.size()) {
      // "\r\n" counts once, at its "\n"; a lone "\r" counts by itself.
      if (FText[FAt] == u'\n' || (FText[FAt] == u'\r' && FText.substr(FAt, 2) != u"\r\n")) ++FLine;
      if (IsSpace(FText[FAt]) || FText[FAt] == 0xFEFF) {
        ++FAt;
      } else if (FText.substr(FAt, 2) == u"//") {
        while (FAt < FText.size() && FText[FAt] != u'\n' && FText[FAt] != u'\r') ++FAt;
      } else {
        return true;
      }
    }
    return false;
  }

  void Append(TKELOTocToken& Token, bool Escaped, char16_t Character) {
    // A new run starts only where the kind changes: ab\351\352c gives the runs "ab", two bytes,
    // "c".
    if (Token.Runs.empty() || Token.Runs.back().first != Escaped) Token.Runs.emplace_back(Escaped, std::u16string());
    Token.Runs.back().second += Character;
    Token.Text += Character;
    if (Token.Text.size() > KELOImageMaxValue)
      throw KELOImageLineError(FFile, Token.Line,
                               "the text is longer than " + std::to_string(KELOImageMaxValue) + " characters");
  }

  void ReadString(TKELOTocToken& Token) {
    Token.Kind = TKELOTocTokenKind::String;
    for (++FAt; FAt < FText.size(); ++FAt) {
      const char16_t Character = FText[FAt];
      if (Character == u'"') {
        ++FAt;
        return;
      }
      if (Character == u'\n' || Character == u'\r') break;
      if (Character != u'\\' || FAt + 1 >= FText.size()) {
        Append(Token, false, Character);
        continue;
      }
      ++FAt;
      // Any other escaped character stands for itself, which is how a quote or a backslash gets
      // into a string.
      if (!IsOctal(FText[FAt])) {
        Append(Token, false, FText[FAt]);
        continue;
      }
      char16_t Byte = 0;
      // At most three digits: \351 is 3*64 + 5*8 + 1 = 233.
      for (int Digits = 0; Digits < 3 && FAt < FText.size() && IsOctal(FText[FAt]); ++Digits, ++FAt)
        Byte = static_cast<char16_t>(Byte * 8 + (FText[FAt] - u'0'));
      // Back onto the last digit, because the for loop steps forward again.
      --FAt;
      // Three digits reach 511; the mask keeps the low eight bits.
      Append(Token, true, static_cast<char16_t>(Byte & 0xFF));
    }
    throw KELOImageLineError(FFile, Token.Line, "the string's quote is not closed on its line");
  }

  std::u16string_view FText;
  const std::string& FFile;
  size_t FAt = 0;
  int32_t FLine = 1;
};

}  // namespace

std::vector<TKELOTocToken> KELOTocTokens(std::u16string_view Text, const std::string& File) {
  return TLexer(Text, File).Tokens();
}
