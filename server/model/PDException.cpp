/*
 * Builds the server's exceptions and writes their log entries. Each way to build one logs it once.
 * The public constructor goes through the private NoLog constructor and then logs, and
 * FromComError builds with NoLog and logs once its text is complete. Copying and assignment never
 * log. RethrowShortOfMemory must run inside a catch handler: with no exception being handled, its
 * bare throw ends the program.
 */
#include "model/PDException.h"

#include "model/PDLog.h"

#include "base/LogText.h"

#include <new>
#include <ostream>

PDException::PDException(HRESULT prmCode, const HCString& prmText, NoLog)
    : HCException(HCString(), false), code_(prmCode), text_(prmText)
{
}

PDException::PDException(HRESULT prmCode, const HCString& prmText) : PDException(prmCode, prmText, NoLog{})
{
    Log();
}

PDException::PDException(const PDException& prmOther) = default;

PDException& PDException::operator=(const PDException& prmOther)
{
    HCException::operator=(prmOther);
    code_ = prmOther.code_;
    text_ = prmOther.text_;
    return *this;
}

PDException PDException::FromComError(const ComError& prmError, HRESULT prmCode)
{
    HCString text;
    text.Format(L"%d||", static_cast<int>(prmError.Error()));
    text += HCString(prmError.Description());
    text += L"||";
    text += HCString(prmError.ErrorMessage());
    PDException e(prmCode, text, NoLog{});
    e.Log();
    return e;
}

PDException PDException::OutOfMemory(const HCString& prmWhat)
{
    return PDException(E_OUTOFMEMORY, HCString(L"Not enough memory to ") + prmWhat);
}

void PDException::RethrowShortOfMemory(const HCString& prmWhat)
{
    try
    {
        // Throws the exception in flight again so the handlers below can sort it; a type that
        // neither handler catches leaves unchanged.
        throw;
    }
    catch (const std::bad_alloc&)
    {
        throw OutOfMemory(prmWhat);
    }
    catch (const ComError& e)
    {
        if (e.Error() != E_OUTOFMEMORY)
            throw;
        throw OutOfMemory(prmWhat);
    }
}

HCString PDException::ToString() const
{
    HCString out;
    // Code 5 with the text "x" gives "5||x".
    out.Format(L"%ld||", static_cast<long>(code_));
    return out + text_;
}

void PDException::Log() const
{
    // Level 0 writes nothing; level 2 or more adds What() and a separator line after the one-line
    // entry.
    const int level = PDGetLogLevel();
    if (level == 0)
        return;
    HCCriticalSection::Lock lock(PDGetLogLock());
    std::wostream* stream = PDBeginLogEntry();
    if (!stream)
        return;
    *stream << PDLogTimeStamp() << L", HRESULT:" << static_cast<long>(code_) << L", Description:"
            << EscapeControls(text_.str()) << std::endl;
    if (level >= 2)
    {
        *stream << What() << std::endl;
        *stream << L"-----------------------" << std::endl;
        *stream << std::endl;
    }
}
