#pragma once
// Base of the server's exceptions. It notes the call stack where it was built, so the log can
// say where a failure came from.
#include "halcyn/HCStack.h"
#include "halcyn/HCString.h"

#include <exception>
#include <string>

class HCException : public std::exception
{
public:
    HCException(const HCString& prmMessage, bool prmLogInErrorFile);
    ~HCException() override = default;
    HCException(const HCException&) = default;
    HCException& operator=(const HCException&) = default;

    const char* what() const noexcept override;
    // The message followed by the stack where the exception was built.
    virtual HCString What() const;
    virtual bool LogInErrorFile() const { return logInErrorFile_; }
    const HCString& GetMessage() const { return message_; }

private:
    HCString message_;
    bool logInErrorFile_;
    HCStack stack_;
    mutable std::string whatText_;
};
