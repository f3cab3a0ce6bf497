#pragma once
// The frame every method of the server interface runs its work in, once its arguments are
// converted (OstrelArguments): the "no connection" refusal for a method that needs the database,
// the database lock of the method's kind for the whole work, and the handlers that turn every
// failure into the call's HRESULT and error information. The lock is released before a handler
// runs. No handler writes to the log.
//
// Handlers, in this order:
//   1. PDException: its code, its detail text;
//   2. the core library's exception (only with OstrelHandlers::FamilyWithCore): E_FAIL, its text;
//   3. a COM error: E_FAIL, "COM Error in Ostrel\n" "Error Description:" <description> "\n"
//      "Error Message:" <system text of the code> "\n";
//   4. anything else: E_FAIL, "Unknown Error in Ostrel".
// Each sets a new error object: GUID_NULL, the server's registered ProgID as its source (none when
// the lookup fails), the text as its description, no help.

#include "interface/IOstrelManager.h"

#include "com/Bstr.h"
#include "com/ComError.h"
#include "halcyn/HCString.h"

#include <functional>

class PDDatabase;

class OstrelCallFrame
{
public:
    // prmDatabaseP may be null: a method that needs the database is then refused with 0x800C0125
    // and theNoConnectionText; one that does not runs without a lock.
    static constexpr const wchar_t* theNoConnectionText =
        L"No plant is loaded: InitDbConnection has not succeeded.";
    static HRESULT Run(const OstrelFrameKind& prmKind, PDDatabase* prmDatabaseP,
                       const std::function<HRESULT()>& prmWork);

    // A refusal made without an exception: the error information as handler 1 sets it.
    static HRESULT Refuse(HRESULT prmCode, const HCString& prmDetail);

    // Handler 3's description.
    static HCString ComErrorText(const ComError& prmError);

    // Stores a new BSTR of the text in the out parameter; a failed allocation is the COM error
    // E_OUTOFMEMORY.
    static void SetOutText(BSTR* prmOutP, const HCString& prmText);
    // Hands a document over as the string it was written in: a long one is never copied.
    static void SetOutText(BSTR* prmOutP, BStr prmText);
};
