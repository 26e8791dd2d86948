// Text as kelo-host shows it: names made safe for a terminal, paths, identifiers, results.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "sdk/apiCore.h"

// UTF-8 for the terminal. Control characters and the bidirectional controls are replaced by
// U+FFFD: a name read from a disc or the web must not move the cursor, set the terminal's title
// or turn the rest of the line around.
std::string HostText(std::u16string_view Text);
// The same for UTF-8 text from outside (file names, URLs in messages).
std::string HostText(std::string_view UTF8);
std::string IIDText(const TGUID& IID);   // the identifier's ASCII text, e.g. "KELOSrvCDDA"
std::string ResultText(HRESULT Result);  // "0x80004005"
// A note to the user: "kelo-host: MESSAGE" on standard error, made safe for the terminal as above.
// Callers leave out what -q silences.
void Note(const std::string& Message);
int Fail(const std::string& Message, int Code = 1);  // notes the message, after what stdout holds
// Where reports go: standard output, unless a rip writes its audio there (then standard error).
std::FILE* ReportOutput();
void ReserveStandardOutputForAudio();
// A path from UTF-8 text (the program's arguments are UTF-8 on every platform) and back.
std::filesystem::path PathOf(const std::string& UTF8);
std::string PathText(const std::filesystem::path& Path);
