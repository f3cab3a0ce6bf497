/*
 * Builds a ComError's what() text once, at construction, and throws ComError for any failure code
 * handed to the helpers.
 */
#include "com/ComError.h"

#include "base/Utf.h"

#include <cstdio>
#include <utility>

ComError::ComError(HRESULT error, std::wstring description, std::wstring source)
    : error_(error), description_(std::move(description)), source_(std::move(source))
{
    // Sixteen chars hold "0x", eight hex digits and the terminator; a code of 0x80004005 prints as
    // "0x80004005" whatever its sign.
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(error_));
    what_ = code;
    what_ += ": ";
    what_ += WideToUtf8(HResultMessage(error_));
    if (!description_.empty())
    {
        what_ += ": ";
        what_ += WideToUtf8(description_);
    }
}

void ThrowComError(HRESULT error, std::wstring description)
{
    throw ComError(error, std::move(description));
}

void ThrowIfFailed(HRESULT hr)
{
    if (FAILED(hr))
    {
        throw ComError(hr);
    }
}
