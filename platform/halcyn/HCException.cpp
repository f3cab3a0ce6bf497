/*
 * Builds exceptions that carry a message and the call stack captured at construction. what() gives
 * std::exception callers a UTF-8 copy, and What() gives the wide message with the stack appended.
 */
#include "halcyn/HCException.h"

#include <sstream>

HCException::HCException(const HCString& prmMessage, bool prmLogInErrorFile)
    : message_(prmMessage), logInErrorFile_(prmLogInErrorFile), stack_(GetCurrentStack())
{
}

const char* HCException::what() const noexcept
{
    try
    {
        // Kept in a mutable member so the returned pointer stays valid after return, until the
        // next call or the end of the exception.
        whatText_ = message_.ToUtf8();
        return whatText_.c_str();
    }
    catch (...)
    {
        // what() is noexcept, so a failed conversion falls back to a fixed text rather than
        // throwing.
        return "HCException";
    }
}

HCString HCException::What() const
{
    std::wostringstream out;
    out << message_;
    if (!message_.empty())
        out << L"\n";
    out << L"Stack: ";
    HCDumpStackToStream(out, stack_, L" <- ", false, false);
    return HCString(out.str());
}
