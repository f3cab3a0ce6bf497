#pragma once

// How the objects of this layer fail: always a ComError, with the code, a description and the name of
// the object or provider that raised it as source.

#include "com/ComError.h"

#include <string>
#include <string_view>

namespace ADODB
{

// ADO's description of one of its own codes (AdoConstants.h); empty for any other code.
const wchar_t* AdoErrorText(HRESULT code);
// One of ADO's own codes (AdoConstants.h), with ADO's text for it as description.
[[noreturn]] void ThrowAdoError(HRESULT code, const wchar_t* source);
[[noreturn]] void ThrowAdoError(HRESULT code, std::wstring description, const wchar_t* source);
// A failure the database reported: E_FAIL with the database's own message (UTF-8) as description.
[[noreturn]] void ThrowProviderError(const wchar_t* provider, std::string_view message);

} // namespace ADODB
