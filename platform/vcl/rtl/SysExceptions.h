#pragma once
// The exception family of the run-time part. Every one carries its message and its class name;
// what() gives the message in UTF-8 so that standard handlers print it too.
#include "vcl/rtl/TObject.h"

#include <cstdint>
#include <exception>
#include <string>

class Exception : public TObject, public std::exception
{
    VCL_CLASS(Exception, TObject)

    explicit Exception(String prmMessage);

    const String& Message() const { return message_; }
    void SetMessage(String prmMessage);
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    String message_;
    std::string utf8_;
};

class EConvertError : public Exception
{
    VCL_CLASS(EConvertError, Exception)
    using Exception::Exception;
};

class EListError : public Exception
{
    VCL_CLASS(EListError, Exception)
    using Exception::Exception;
};

class EInOutError : public Exception
{
    VCL_CLASS(EInOutError, Exception)
    EInOutError(String prmMessage, int prmErrorCode)
        : Exception(std::move(prmMessage)), ErrorCode(prmErrorCode)
    {
    }

    int ErrorCode;
};

class EDatabaseError : public Exception
{
    VCL_CLASS(EDatabaseError, Exception)
    using Exception::Exception;
};

// A picture or other named resource that the program does not have.
class EResNotFound : public Exception
{
    VCL_CLASS(EResNotFound, Exception)
    using Exception::Exception;
};

class EOleError : public Exception
{
    VCL_CLASS(EOleError, Exception)
    using Exception::Exception;
};

// A failed HRESULT without error information.
class EOleSysError : public EOleError
{
    VCL_CLASS(EOleSysError, EOleError)
    EOleSysError(String prmMessage, std::int32_t prmErrorCode)
        : EOleError(std::move(prmMessage)), ErrorCode(prmErrorCode)
    {
    }

    std::int32_t ErrorCode;
};

// A failed HRESULT with error information: the message is the error's description.
class EOleException : public EOleSysError
{
    VCL_CLASS(EOleException, EOleSysError)
    EOleException(String prmMessage, std::int32_t prmErrorCode, String prmSource, String prmHelpFile,
                  int prmHelpContext)
        : EOleSysError(std::move(prmMessage), prmErrorCode), Source(std::move(prmSource)),
          HelpFile(std::move(prmHelpFile)), HelpContext(prmHelpContext)
    {
    }

    String Source;
    String HelpFile;
    int HelpContext;
};
