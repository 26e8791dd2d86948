// Text as BASSCD hands it to its callers: 8-bit text in the system's ANSI code page. In the native
// build that code page is UTF-8 (as on a Windows system set to UTF-8, and as Linux systems are),
// so every letter arrives; on Windows it is the system's own, and a character it lacks becomes "?".
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The characters in the ANSI code page.
std::string KELOSimAnsiOf(std::u32string_view Characters);

// UTF-8 text in the ANSI code page; each malformed byte becomes "?".
std::string KELOSimAnsiOfUTF8(std::string_view Text);

// UTF-16 text in the ANSI code page; an unpaired surrogate becomes "?".
std::string KELOSimAnsiOfUTF16(std::u16string_view Text);

// The characters of UTF-8 text; none when it is not well-formed (overlong forms, surrogates and
// values past U+10FFFF included).
std::optional<std::u32string> KELOSimDecodeUTF8(std::string_view Text);
