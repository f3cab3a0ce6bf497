/*
 * Keeps one error object per thread: CreateErrorInfo makes an ErrorObject that stores copies of
 * its texts and hands each back as a new BSTR, SetErrorInfo puts an object in the thread_local
 * slot, and GetErrorInfo detaches it so that the slot is empty afterwards. SetErrorDetails builds
 * and installs an object from plain values; TakeErrorDetails and ComErrorFromThread go through
 * GetErrorInfo, so reading the error always clears it.
 */
#include "com/ErrorInfo.h"

#include "base/Utf.h"
#include "com/ComObject.h"
#include "com/ComPtr.h"

namespace
{

std::u16string Copy(const OLECHAR* text)
{
    // A null text is kept as the empty string, so the getter later answers with a zero-length
    // BSTR.
    return text == nullptr ? std::u16string() : std::u16string(text);
}

HRESULT Hand(const std::u16string& text, BSTR* out)
{
    if (out == nullptr)
    {
        return E_POINTER;
    }
    *out = SysAllocStringLen(text.data(), static_cast<unsigned>(text.size()));
    // An allocation failure leaves *out null and is reported as E_OUTOFMEMORY.
    return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}

// One object carries both interfaces, so SetErrorDetails can turn what CreateErrorInfo gives into
// an IErrorInfo with As.
class ErrorObject final : public ComObject<IErrorInfo, ICreateErrorInfo>
{
public:
    HRESULT GetGUID(GUID* guid) override
    {
        if (guid == nullptr)
        {
            return E_POINTER;
        }
        *guid = guid_;
        return S_OK;
    }
    HRESULT GetSource(BSTR* source) override { return Hand(source_, source); }
    HRESULT GetDescription(BSTR* description) override { return Hand(description_, description); }
    HRESULT GetHelpFile(BSTR* helpFile) override { return Hand(helpFile_, helpFile); }
    HRESULT GetHelpContext(uint32_t* helpContext) override
    {
        if (helpContext == nullptr)
        {
            return E_POINTER;
        }
        *helpContext = helpContext_;
        return S_OK;
    }

    HRESULT SetGUID(const GUID& guid) override
    {
        guid_ = guid;
        return S_OK;
    }
    HRESULT SetSource(const OLECHAR* source) override
    {
        source_ = Copy(source);
        return S_OK;
    }
    HRESULT SetDescription(const OLECHAR* description) override
    {
        description_ = Copy(description);
        return S_OK;
    }
    HRESULT SetHelpFile(const OLECHAR* helpFile) override
    {
        helpFile_ = Copy(helpFile);
        return S_OK;
    }
    HRESULT SetHelpContext(uint32_t helpContext) override
    {
        helpContext_ = helpContext;
        return S_OK;
    }

private:
    // An object nobody set reports GUID_NULL, empty texts and help context 0.
    GUID guid_ = GUID_NULL;
    std::u16string source_;
    std::u16string description_;
    std::u16string helpFile_;
    uint32_t helpContext_ = 0;
};

// The thread's error object; released when the thread ends.
thread_local ComPtr<IErrorInfo> threadError;

std::wstring ReadText(IErrorInfo* info, HRESULT (IErrorInfo::*getter)(BSTR*))
{
    // A getter that fails yields empty text rather than failing the whole read.
    BStr text;
    if (FAILED((info->*getter)(text.Out())))
    {
        return {};
    }
    return text.ToWide();
}

} // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** created)
{
    if (created == nullptr)
    {
        return E_POINTER;
    }
    *created = new ErrorObject();
    return S_OK;
}

HRESULT SetErrorInfo(uint32_t reserved, IErrorInfo* info)
{
    if (reserved != 0)
    {
        return E_INVALIDARG;
    }
    // The previous object is dropped here; passing null just empties the slot.
    threadError = ComPtr<IErrorInfo>(info);
    return S_OK;
}

HRESULT GetErrorInfo(uint32_t reserved, IErrorInfo** info)
{
    if (info == nullptr)
    {
        return E_POINTER;
    }
    *info = nullptr;
    if (reserved != 0)
    {
        return E_INVALIDARG;
    }
    *info = threadError.Detach();
    return *info != nullptr ? S_OK : S_FALSE;
}

ErrorDetails ReadErrorInfo(IErrorInfo* info)
{
    ErrorDetails details;
    if (info == nullptr)
    {
        return details;
    }
    // Results of these getters are ignored; a failing one leaves the default in details.
    info->GetGUID(&details.guid);
    details.source = ReadText(info, &IErrorInfo::GetSource);
    details.description = ReadText(info, &IErrorInfo::GetDescription);
    details.helpFile = ReadText(info, &IErrorInfo::GetHelpFile);
    info->GetHelpContext(&details.helpContext);
    return details;
}

HRESULT SetErrorDetails(const ErrorDetails& details)
{
    ComPtr<ICreateErrorInfo> created;
    HRESULT hr = CreateErrorInfo(created.Put());
    if (FAILED(hr))
    {
        return hr;
    }
    created->SetGUID(details.guid);
    // Each UTF-16 temporary lives until the end of its statement, long enough for the setter,
    // which copies the text.
    created->SetSource(WideToUtf16(details.source).c_str());
    created->SetDescription(WideToUtf16(details.description).c_str());
    created->SetHelpFile(WideToUtf16(details.helpFile).c_str());
    created->SetHelpContext(details.helpContext);
    ComPtr<IErrorInfo> info;
    hr = created.As(&info);
    // When the conversion fails, its code is returned and the thread's error object stays as it
    // was.
    return SUCCEEDED(hr) ? SetErrorInfo(0, info.get()) : hr;
}

std::optional<ErrorDetails> TakeErrorDetails()
{
    ComPtr<IErrorInfo> info;
    // S_FALSE (no object) and any failure both yield nullopt.
    if (GetErrorInfo(0, info.Put()) != S_OK)
    {
        return std::nullopt;
    }
    return ReadErrorInfo(info.get());
}

ComError ComErrorFromThread(HRESULT hr)
{
    if (const std::optional<ErrorDetails> details = TakeErrorDetails())
    {
        return ComError(hr, details->description, details->source);
    }
    // Without an error object the ComError carries only the code.
    return ComError(hr);
}

void ThrowIfFailedWithInfo(HRESULT hr)
{
    if (FAILED(hr))
    {
        throw ComErrorFromThread(hr);
    }
}
