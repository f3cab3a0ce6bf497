#pragma once

// Error objects: the rich error a failed call leaves behind (GUID, source, description, help file, help
// context). Each thread holds at most one. A caller reads it with GetErrorInfo, which also clears it,
// so an error never reaches a later call. The remoting layer clears it before every call it serves and
// carries it back only when the call set one.

#include "com/Bstr.h"
#include "com/ComError.h"
#include "com/Guid.h"
#include "com/Unknown.h"

#include <optional>
#include <string>

struct IErrorInfo : IUnknown
{
    static constexpr IID Iid = {0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};

    virtual HRESULT GetGUID(GUID* guid) = 0;
    // Each string getter hands out a new BSTR that the caller frees.
    virtual HRESULT GetSource(BSTR* source) = 0;
    virtual HRESULT GetDescription(BSTR* description) = 0;
    virtual HRESULT GetHelpFile(BSTR* helpFile) = 0;
    virtual HRESULT GetHelpContext(uint32_t* helpContext) = 0;
};

struct ICreateErrorInfo : IUnknown
{
    static constexpr IID Iid = {0x22F03340, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};

    virtual HRESULT SetGUID(const GUID& guid) = 0;
    // NUL-terminated texts; null stands for the empty text.
    virtual HRESULT SetSource(const OLECHAR* source) = 0;
    virtual HRESULT SetDescription(const OLECHAR* description) = 0;
    virtual HRESULT SetHelpFile(const OLECHAR* helpFile) = 0;
    virtual HRESULT SetHelpContext(uint32_t helpContext) = 0;
};

// An object says through this interface for which of its interfaces it leaves error objects.
struct ISupportErrorInfo : IUnknown
{
    static constexpr IID Iid = {0xDF0B3D60, 0x548F, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};

    // S_OK when the interface sets error information, S_FALSE otherwise.
    virtual HRESULT InterfaceSupportsErrorInfo(const IID& iid) = 0;
};

// A new, empty error object (also an IErrorInfo through QueryInterface).
HRESULT CreateErrorInfo(ICreateErrorInfo** created);
// Makes `info` (null: none) the calling thread's error object, replacing the one before. `reserved`
// must be 0.
HRESULT SetErrorInfo(uint32_t reserved, IErrorInfo* info);
// Hands out the thread's error object and clears it: S_OK with it, S_FALSE and null when there is none.
HRESULT GetErrorInfo(uint32_t reserved, IErrorInfo** info);

// The fields of an error object as plain values.
struct ErrorDetails
{
    GUID guid = GUID_NULL;
    std::wstring source;
    std::wstring description;
    std::wstring helpFile;
    uint32_t helpContext = 0;

    friend bool operator==(const ErrorDetails&, const ErrorDetails&) = default;
};

ErrorDetails ReadErrorInfo(IErrorInfo* info);
// Creates an error object with these fields and makes it the thread's one.
HRESULT SetErrorDetails(const ErrorDetails& details);
// GetErrorInfo as plain values (and the thread's error object is cleared).
std::optional<ErrorDetails> TakeErrorDetails();

// A ComError for a failed call: its code and the description and source of the thread's error object,
// which is taken (cleared) on the way.
ComError ComErrorFromThread(HRESULT hr);
// Throws ComErrorFromThread(hr) for a failure code.
void ThrowIfFailedWithInfo(HRESULT hr);
