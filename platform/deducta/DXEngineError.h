#pragma once
// A failure of the engine itself (a value of the wrong kind, out of range, a wrong count, an index
// past the end, a null or foreign object, an object marked invalid). At the boundary it becomes
// the goal error "-2147467259||" followed by its text.
#include "halcyn/HCString.h"

#include <exception>
#include <string>

enum class DXEngineErrorKind
{
    Kind,
    Range,
    Count,
    Index,
    Null,
    Class,
    Validity
};

class DXEngineError : public std::exception
{
public:
    // E_FAIL as a signed decimal, the code every engine error carries.
    static constexpr const wchar_t* codePrefix = L"-2147467259||";

    DXEngineError(DXEngineErrorKind prmKind, const HCString& prmText);

    DXEngineErrorKind GetKind() const { return kind_; }
    const HCString& GetText() const { return text_; }
    // "-2147467259||" and the text.
    HCString GetGoalText() const { return HCString(codePrefix) + text_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    DXEngineErrorKind kind_;
    HCString text_;
    std::string utf8_;
};
