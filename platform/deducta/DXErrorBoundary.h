#pragma once
// No C++ exception crosses into the runtime: every native call made for a goal ends here, and
// the exception becomes the rules' exception dx_goal_error(Text). The server plugs in a
// translator for its own exception type (it rethrows and catches what it knows).
#include "halcyn/HCString.h"

#include <functional>

// Called inside a catch block; returns true and sets the text when it knows the exception.
using DXExceptionTranslator = std::function<bool(HCString& prmText)>;

class DXErrorBoundary
{
public:
    // Translators are tried in the order they were added, before the engine's own rules. Add
    // them before the first knowledge base loads.
    static void AddExceptionTranslator(DXExceptionTranslator prmTranslator);

    // The goal text of the exception being handled: a translator's text; an engine error's
    // "-2147467259||" text; a core-library exception's message; else "Unknown error has occured".
    static HCString CurrentExceptionText() noexcept;

    static constexpr const wchar_t* unknownError = L"Unknown error has occured";
};
