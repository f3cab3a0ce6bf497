/*
 * Implements the date converter's COM methods. DateToText formats an ERP date object's seconds as
 * slashed text in a newly allocated BSTR, and TextToDate parses such text into a new date object
 * that it hands to the caller. Every failure goes through Fail, which records error details under
 * the converter's interface id before returning the HRESULT. InterfaceSupportsErrorInfo answers
 * S_OK for that same id, so callers know to read those details.
 */
#include "erp/DateConverter.h"

#include "com/Utf.h"
#include "erp/ErpDateObject.h"
#include "erp/ErpTime.h"

namespace
{

HRESULT Fail(HRESULT hr, const std::wstring& description)
{
    ErrorDetails details;
    details.guid = IPDDateConverter::Iid;
    details.source = L"PDHelper.DateConverter";
    details.description = L"PDHelper.DateConverter: " + description;
    SetErrorDetails(details);
    return hr;
}

} // namespace

HRESULT DateConverter::DateToText(IDispatch* date, BSTR* text)
{
    if (text == nullptr)
    {
        return Fail(E_POINTER, L"no place for the text");
    }
    *text = nullptr;
    // The out text was set to null just above, so on this failure the caller gets no string.
    const ComPtr<ErpDateObject> own = ErpDispatch::Own<ErpDateObject>(date);
    if (!own)
    {
        return Fail(E_INVALIDARG, L"the argument is not an ERP date object");
    }
    *text = SysAllocUtf8(ErpTime::FormatSlashed(own->Seconds()));
    return S_OK;
}

HRESULT DateConverter::Operation2(VARIANT, VARIANT*)
{
    return Fail(E_NOTIMPL, L"operation 2 is not implemented");
}

HRESULT DateConverter::Operation3(VARIANT, VARIANT*)
{
    return Fail(E_NOTIMPL, L"operation 3 is not implemented");
}

HRESULT DateConverter::TextToDate(BSTR text, IDispatch** date)
{
    if (date == nullptr)
    {
        return Fail(E_POINTER, L"no place for the date");
    }
    *date = nullptr;
    const std::string value = BstrToUtf8(text);
    // ParseSlashed gives no value for text that is not in the slashed form, and that text is
    // quoted back in the message.
    const auto seconds = ErpTime::ParseSlashed(value);
    if (!seconds)
    {
        return Fail(E_INVALIDARG,
                    Utf8ToWide("\"" + value + "\" is not a date of the form YYYY/MM/DD HH:MM:SS"));
    }
    *date = ErpDateObject::Make(*seconds).Detach();
    return S_OK;
}

HRESULT DateConverter::InterfaceSupportsErrorInfo(const IID& iid)
{
    return iid == IPDDateConverter::Iid ? S_OK : S_FALSE;
}
