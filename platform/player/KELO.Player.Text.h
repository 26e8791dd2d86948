// Small text helpers for tests and the command-line player (the stand-in's own: the plugin's
// helpers are not used here).
#pragma once

#include <string>

#include "sdk/apiCore.h"

// The text of any object that answers IKELOString; empty for an empty reference or another
// object. Reads GetLength, then GetData, through the slots.
std::u16string PlayerTextOf(IUnknown* Obj) noexcept;

// The identifier's text ("KELOSrvMenuMngr"), up to its first zero byte; a GUID whose bytes are
// not printable ASCII is written in the usual braced hex form.
std::string PlayerIIDText(const TGUID& IID);

// UTF-16 to UTF-8 for printing (unpaired surrogates become U+FFFD), and back.
std::string PlayerUTF8(std::u16string_view Text);
std::u16string PlayerUTF16(std::string_view Text);
