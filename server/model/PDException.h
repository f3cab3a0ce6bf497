#pragma once
// The one exception type of the server: an HRESULT and a detail text. Building one writes its
// log entry, thrown or not; copies write nothing.
#include "model/PDErrorCode.h"

#include "com/ComError.h"
#include "halcyn/HCException.h"
#include "halcyn/HCString.h"

class PDException : public HCException
{
public:
    PDException(HRESULT prmCode, const HCString& prmText);
    PDException(const PDException& prmOther);
    PDException& operator=(const PDException& prmOther);
    ~PDException() override = default;

    // Code 0x800C011F unless another is given; the text is the COM error's code, description and
    // message joined by "||".
    static PDException FromComError(const ComError& prmError, HRESULT prmCode = PD_E_COM_ERROR);
    // E_OUTOFMEMORY, "Not enough memory to " and what could not be done ("load Item (table x)").
    static PDException OutOfMemory(const HCString& prmWhat);
    // In a handler: the exception being handled thrown again, as OutOfMemory(prmWhat) when it is
    // memory that ran out (std::bad_alloc, or a COM error E_OUTOFMEMORY of a component or provider
    // that found none), unchanged otherwise.
    [[noreturn]] static void RethrowShortOfMemory(const HCString& prmWhat);

    HRESULT GetCode() const { return code_; }
    const HCString& GetText() const { return text_; }
    void SetCode(HRESULT prmCode) { code_ = prmCode; }
    // "%ld||text": the form in which the rule engine's bindings hand an exception to a goal.
    HCString ToString() const;
    void Log() const;

private:
    struct NoLog
    {
    };
    PDException(HRESULT prmCode, const HCString& prmText, NoLog);

    HRESULT code_;
    HCString text_;
};
