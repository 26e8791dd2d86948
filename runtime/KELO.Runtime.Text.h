// Text conversions and number parsing. Texts are UTF-16 everywhere inside the plugin; these are
// the only places where bytes become text and back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The number of the ANSI code page the conversions below use: the system's on Windows, elsewhere
// 65001, UTF-8 (as on a Windows system set to UTF-8), so that no letter is lost.
uint32_t AnsiCodePage();

// The system's ANSI code page to UTF-16: on Windows the system's own conversion; UTF-8 as
// UTF8ToText reads it wherever the code page is UTF-8.
std::u16string AnsiToText(std::string_view Ansi);

// UTF-16 to the ANSI code page; characters the code page lacks become "?" (UTF-8 lacks none).
std::string TextToAnsi(std::u16string_view Text);

// UTF-8 to UTF-16, the same code on every system. Invalid bytes, overlong forms, encoded
// surrogates, values above U+10FFFF and truncated sequences become U+FFFD (one for each maximal
// ill-formed part); never reads past the data.
std::u16string UTF8ToText(std::string_view UTF8);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string TextToUTF8(std::u16string_view Text);

// Plain ASCII (literals, digits) to UTF-16, byte for byte. Bytes above 0x7F become U+FFFD.
std::u16string ASCIIToText(std::string_view ASCII);

// The whole text must be an optional sign followed by one or more decimal digits, with no
// spaces; anything else, or a value out of range, gives Default.
int64_t StrToInt64Def(std::string_view Digits, int64_t Default);
int32_t StrToIntDef(std::string_view Digits, int32_t Default);
int64_t StrToInt64Def(std::u16string_view Digits, int64_t Default);
int32_t StrToIntDef(std::u16string_view Digits, int32_t Default);

// Decimal, with "-" for negative values.
std::u16string IntToText(int64_t Value);
