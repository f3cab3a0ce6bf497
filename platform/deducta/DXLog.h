#pragma once
// The engine's error log: "DX error %d (severity %d): %s", followed by " at %s line %d" when the
// error has a place in a knowledge base. The server sets the sink; until then lines go to
// standard error.
#include "halcyn/HCString.h"

#include <functional>

class DXTransaction;

struct DXLogEntry
{
    int code = 0;
    int severity = 0;
    HCString text;
    HCString fileName; // empty when the error has no place
    int lineNumber = 0;
    // The whole line as written above.
    HCString line;
};

using DXLogSink = std::function<void(const DXLogEntry&)>;

// Set before goals run on other threads; an empty sink restores standard error.
void DXSetLogSink(DXLogSink prmSink);

void DXLogError(DXTransaction* prmTrnP, int prmCode, int prmSeverity, const HCString& prmText);
void DXLogError(DXTransaction* prmTrnP, int prmCode, int prmSeverity, const HCString& prmText,
                int prmLineNumber, const HCString& prmFileName);

// Codes of the engine's own load errors.
enum DXLogCode
{
    DX_LOAD_FAILED = 5500,
    DX_SYNTAX_ERROR = 5501,
    DX_UNBOUND_INPUT = 5502,
    DX_WRONG_USE = 5503
};
