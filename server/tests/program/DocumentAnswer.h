#pragma once
// What the document tests share: a document method's answer through the manager, and a document
// read back by a real XML parser.

#include "com/Bstr.h"
#include "com/ErrorInfo.h"
#include "com/HResult.h"

#include <pugixml.hpp>

#include <optional>
#include <string>

// The code, the description of the error object the call left ("<none>" without one) and the text
// it handed over ("<unset>" without one). Takes the thread's error object.
struct DocumentAnswer
{
    HRESULT hr;
    std::wstring description;
    std::wstring xml;
};

inline DocumentAnswer TakeDocumentAnswer(HRESULT prmHr, const BStr& prmXml)
{
    const std::optional<ErrorDetails> error = TakeErrorDetails();
    return {prmHr, error ? error->description : L"<none>", prmXml.get() ? prmXml.ToWide() : L"<unset>"};
}

// The document's text as the server wrote it (wide characters), parsed.
inline pugi::xml_parse_result ParseDocument(pugi::xml_document& prmDocument, const std::wstring& prmXml)
{
    return prmDocument.load_buffer(prmXml.data(), prmXml.size() * sizeof(wchar_t), pugi::parse_default,
                                   pugi::encoding_wchar);
}
