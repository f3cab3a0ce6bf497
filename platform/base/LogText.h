#pragma once
// A text from outside (a caller's argument, a peer's user name) made fit for one line of a log.

#include <string>
#include <string_view>

// Every control character (below the space, and DEL) becomes "\xHH", so that no text can end the
// line it is written on or make the log binary; so does an ASCII `quote`, for a text that is written
// between such quotes. Every other character stays, so a text escaped twice reads as escaped once.
std::string EscapeControls(std::string_view prmText, char prmQuote = '\0');
std::wstring EscapeControls(std::wstring_view prmText, wchar_t prmQuote = L'\0');
