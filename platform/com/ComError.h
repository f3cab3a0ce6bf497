#pragma once

// A failed automation call carried as a C++ exception: its HRESULT and, when the callee gave one, its
// description and source.

#include "com/HResult.h"

#include <exception>
#include <string>

class ComError : public std::exception
{
public:
    explicit ComError(HRESULT error, std::wstring description = {}, std::wstring source = {});

    HRESULT Error() const noexcept { return error_; }
    const std::wstring& Description() const noexcept { return description_; }
    bool HasDescription() const noexcept { return !description_.empty(); }
    const std::wstring& Source() const noexcept { return source_; }
    // The system message text of the code.
    std::wstring ErrorMessage() const { return HResultMessage(error_); }
    // UTF-8 "0x%08X: message" followed by ": description" when there is one.
    const char* what() const noexcept override { return what_.c_str(); }

private:
    HRESULT error_;
    std::wstring description_;
    std::wstring source_;
    std::string what_;
};

[[noreturn]] void ThrowComError(HRESULT error, std::wstring description = {});
// Throws ComError for a failure code; success codes (S_FALSE included) pass.
void ThrowIfFailed(HRESULT hr);
