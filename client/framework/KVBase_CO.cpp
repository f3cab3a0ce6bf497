/*
 * Helpers behind TKVBaseImpl's members. SafeCall wraps each member's work so that an exception
 * becomes an HRESULT plus error details, and RequireForm turns a missing window into an OLE error
 * that SafeCall then reports. The window-state pair maps between the automation constants and the
 * form's states, and Destroy tears an object down without letting an exception leave its
 * destructor.
 */
#include "framework/KVBase_CO.h"

#include "com/HResult.h"
#include "com/Utf.h"
#include "vcl/forms/TApplication.h"
#include "vcl/rtl/SysExceptions.h"

namespace kvbase_detail
{

namespace
{
// Records the message as the thread's error details, with source KVClient, and hands back the code
// so that a catch can return it in one expression.
HRESULT Failure(HRESULT prmCode, const String& prmMessage)
{
    ErrorDetails details;
    details.description = prmMessage;
    details.source = L"KVClient";
    SetErrorDetails(details);
    return prmCode;
}
} // namespace

// An EOleSysError keeps its own code; any other Exception and any std::exception become
// E_UNEXPECTED, with the message carried as error information.
HRESULT SafeCall(const std::function<void()>& prmWork) noexcept
{
    try
    {
        prmWork();
        return S_OK;
    }
    catch (const EOleSysError& error)
    {
        return Failure(error.ErrorCode, error.Message());
    }
    catch (const Exception& error)
    {
        return Failure(E_UNEXPECTED, error.Message());
    }
    catch (const std::exception& error)
    {
        return Failure(E_UNEXPECTED, Utf8ToWide(error.what()));
    }
}

TKVBaseForm& RequireForm(TKVBaseForm* prmForm)
{
    if (prmForm == nullptr)
    {
        throw EOleSysError(L"This object has no board window", E_FAIL);
    }
    return *prmForm;
}

void SetWindowState(TKVBaseForm& prmForm, int32_t prmState)
{
    // Any value other than the minimized and maximized constants, unknown ones included, makes the
    // window normal.
    prmForm.SetWindowState(prmState == kvwsMinimized   ? wsMinimized
                           : prmState == kvwsMaximized ? wsMaximized
                                                       : wsNormal);
}

int32_t GetWindowState(const TKVBaseForm& prmForm)
{
    switch (prmForm.WindowState())
    {
    case wsMinimized:
        return kvwsMinimized;
    case wsMaximized:
        return kvwsMaximized;
    default:
        return kvwsNormal;
    }
}

void Destroy(TKVAutoObject* prmObject, TKVFormLink& prmOwnedForm) noexcept
{
    try
    {
        UnregisterComObject(prmObject);
    }
    catch (const Exception& error)
    {
        if (Application != nullptr)
        {
            Application->HandleException(error);
        }
    }
    // The form is freed even when unregistering threw, because the handler above keeps that
    // exception inside this function.
    prmOwnedForm.FreeForm();
}

} // namespace kvbase_detail
