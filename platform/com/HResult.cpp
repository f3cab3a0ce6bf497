/*
 * Turns HRESULT codes into message text. A fixed table pairs known codes with their texts and is
 * searched in order. Codes it lacks get a text formatted from the number, and the range 0x80040200
 * to 0x8004FFFF is named as IDispatch errors. Formatted texts are built narrow and then widened,
 * which works because they are plain ASCII.
 */
#include "com/HResult.h"

#include <cstdio>

namespace
{

struct MessageEntry
{
    HRESULT code;
    const wchar_t* text;
};

// The search returns the first match, so a later entry with the same code would never be seen.
constexpr MessageEntry kMessages[] = {
    {S_OK, L"The operation completed successfully."},
    {S_FALSE, L"Incorrect function."},
    {E_NOTIMPL, L"Not implemented"},
    {E_NOINTERFACE, L"No such interface supported"},
    {E_POINTER, L"Invalid pointer"},
    {E_ABORT, L"Operation aborted"},
    {E_FAIL, L"Unspecified error"},
    {E_UNEXPECTED, L"Catastrophic failure"},
    {E_ACCESSDENIED, L"General access denied error"},
    {E_HANDLE, L"The handle is invalid."},
    {E_OUTOFMEMORY, L"Not enough memory resources are available to complete this operation."},
    {E_INVALIDARG, L"The parameter is incorrect."},
    {DISP_E_UNKNOWNINTERFACE, L"Unknown interface."},
    {DISP_E_MEMBERNOTFOUND, L"Member not found."},
    {DISP_E_PARAMNOTFOUND, L"Parameter not found."},
    {DISP_E_TYPEMISMATCH, L"Type mismatch."},
    {DISP_E_UNKNOWNNAME, L"Unknown name."},
    {DISP_E_NONAMEDARGS, L"Does not support named arguments."},
    {DISP_E_BADVARTYPE, L"Bad variable type."},
    {DISP_E_EXCEPTION, L"Exception occurred."},
    {DISP_E_OVERFLOW, L"Out of present range."},
    {DISP_E_BADINDEX, L"Invalid index."},
    {DISP_E_BADPARAMCOUNT, L"Invalid number of parameters."},
    {CLASS_E_NOAGGREGATION, L"Class does not support aggregation (or class object is remote)"},
    {CLASS_E_CLASSNOTAVAILABLE, L"ClassFactory cannot supply requested class"},
    {REGDB_E_CLASSNOTREG, L"Class not registered"},
    {CO_E_NOTINITIALIZED, L"CoInitialize has not been called."},
    {CO_E_CLASSSTRING, L"Invalid class string"},
    {CO_E_SERVER_EXEC_FAILURE, L"Server execution failed"},
    {CO_E_SERVER_STOPPING, L"Object server is stopping when OLE service contacts it"},
    {REGDB_E_READREGDB, L"Could not read key from registry"},
    {REGDB_E_WRITEREGDB, L"Could not write key to registry"},
    {REGDB_E_IIDNOTREG, L"Interface not registered"},
    {RPC_E_CALL_REJECTED, L"Call was rejected by callee."},
    {RPC_E_SERVERFAULT, L"The server threw an exception."},
    {RPC_E_DISCONNECTED, L"The object invoked has disconnected from its clients."},
    {RPC_E_CHANGED_MODE, L"Cannot change thread mode after it is set."},
    {RPC_E_TOO_LATE, L"Security must be initialized before any interfaces are marshalled or unmarshalled. It "
                     L"cannot be changed once initialized."},
    {RPC_E_ACCESS_DENIED, L"Access is denied."},
    {RPC_E_TIMEOUT, L"This operation returned because the timeout period expired."},
    {RPC_S_SERVER_UNAVAILABLE_HR, L"The RPC server is unavailable."},
    {RPC_S_SERVER_TOO_BUSY_HR, L"The RPC server is too busy to complete this operation."},
    {RPC_S_DUPLICATE_ENDPOINT_HR, L"The endpoint is a duplicate."},
    {TYPE_E_ELEMENTNOTFOUND, L"Element not found."},
};

// Linear scan; nullptr means the code has no table text.
const wchar_t* FindMessage(HRESULT hr)
{
    for (const MessageEntry& entry : kMessages)
    {
        if (entry.code == hr)
        {
            return entry.text;
        }
    }
    return nullptr;
}

// Copies each byte into one wide character, which is exact only for ASCII input such as the
// formatted messages.
std::wstring Widen(const char* ascii)
{
    std::wstring out;
    for (; *ascii != '\0'; ++ascii)
    {
        out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*ascii)));
    }
    return out;
}

} // namespace

bool HResultHasSystemMessage(HRESULT hr)
{
    return FindMessage(hr) != nullptr;
}

std::wstring HResultMessage(HRESULT hr)
{
    if (const wchar_t* text = FindMessage(hr))
    {
        return text;
    }
    const uint32_t code = static_cast<uint32_t>(hr);
    char buffer[64];
    // 0x80040201 gives "IDispatch error #1". The difference stays below 0x10000, so the int cast
    // cannot overflow.
    if (code >= 0x80040200u && code <= 0x8004FFFFu)
    {
        std::snprintf(buffer, sizeof buffer, "IDispatch error #%d", static_cast<int>(code - 0x80040200u));
    }
    else
    {
        // The 0 flag has no width, so nothing is padded: 0x80070002 prints as "Unknown error
        // 0x80070002" and 2 as "Unknown error 0x2".
        std::snprintf(buffer, sizeof buffer, "Unknown error 0x%0lX", static_cast<unsigned long>(code));
    }
    return Widen(buffer);
}
