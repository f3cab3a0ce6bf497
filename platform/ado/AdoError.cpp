/*
 * Failures become ComError exceptions: ADO's own codes carry ADO's fixed texts, and a database's
 * UTF-8 message becomes an E_FAIL description with the provider as source.
 */
#include "ado/AdoError.h"

#include "ado/AdoConstants.h"
#include "base/Utf.h"

#include <utility>

namespace ADODB
{

const wchar_t* AdoErrorText(HRESULT code)
{
    switch (code)
    {
    case adErrItemNotFound:
        return L"Item cannot be found in the collection corresponding to the requested name or ordinal.";
    case adErrNoCurrentRecord:
        return L"Either BOF or EOF is True, or the current record has been deleted. Requested operation "
               L"requires a current record.";
    case adErrObjectClosed:
        return L"Operation is not allowed when the object is closed.";
    case adErrObjectOpen:
        return L"Operation is not allowed when the object is open.";
    case adErrProviderNotFound:
        return L"Provider cannot be found. It may not be properly installed.";
    // E_FAIL, E_INVALIDARG and any other code without an ADO text get an empty description.
    default:
        return L"";
    }
}

void ThrowAdoError(HRESULT code, const wchar_t* source)
{
    throw ComError(code, AdoErrorText(code), source);
}

void ThrowAdoError(HRESULT code, std::wstring description, const wchar_t* source)
{
    throw ComError(code, std::move(description), source);
}

void ThrowProviderError(const wchar_t* provider, std::string_view message)
{
    // Provider messages often end with a line break; the description is one text without it.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
    {
        message.remove_suffix(1);
    }
    // The provider's name becomes the error's source.
    throw ComError(E_FAIL, Utf8ToWide(message), provider);
}

} // namespace ADODB
