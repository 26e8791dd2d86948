// Text as BASSCD hands it to its callers: 8-bit Windows-1252 (the ANSI code page the plugin reads).
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The Windows-1252 byte of a character, "?" for one that code page lacks.
char KELOSimWindows1252Of(char32_t Character);

// The characters of UTF-8 text; none when it is not well-formed (overlong forms, surrogates and
// values past U+10FFFF included).
std::optional<std::u32string> KELOSimDecodeUTF8(std::string_view Text);

// UTF-8 text in Windows-1252; malformed bytes become "?" each.
std::string KELOSimUTF8ToWindows1252(std::string_view Text);
