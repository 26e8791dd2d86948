// The text of cue sheets and .toc files: the bytes of the file as characters, whatever encoding
// the writer chose, and back to UTF-8 for file names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// UTF-8 (with or without a byte-order mark), UTF-16 with a byte-order mark (or, without one,
// recognised by a NUL in its first character), else Windows-1252, the ANSI code page most sheets
// without a mark are written in.
std::u16string KELOImageDecodeText(std::string_view Bytes);

// Whether KELOImageDecodeText reads Bytes as Unicode (marked, UTF-16 by its NUL, or valid UTF-8)
// rather than in a legacy code page.
bool KELOImageIsUnicodeText(std::string_view Bytes);

// Bytes in a Windows code page (1252, 1251, 932, ...); none when they are not valid in it or the
// system has no converter for it. Windows-1252's five open bytes keep their C1 values.
std::optional<std::u16string> KELOImageDecodeCodePage(std::string_view Bytes, uint32_t CodePage);

// Strict UTF-8; none when the bytes are not well-formed.
std::optional<std::u16string> KELOImageDecodeUTF8(std::string_view Bytes);

// Bytes of 8-bit CD-Text: ISO-8859-1 or, for Japanese blocks, Shift JIS (MS-JIS).
std::u16string KELOImageDecodeLatin1(std::string_view Bytes);
std::u16string KELOImageDecodeShiftJIS(std::string_view Bytes);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string KELOImageEncodeUTF8(std::u16string_view Text);
