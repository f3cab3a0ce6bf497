#pragma once
// Why a document did not load: the parser's description and where, in characters of the text
// that was given (not bytes of its UTF-8 form). errorCode is 0 after a load that succeeded.
#include <string>

namespace MSXML
{

struct DOMParseError
{
    long errorCode = 0;
    std::wstring reason;
    long filepos = 0;
};

} // namespace MSXML
