#pragma once
// What the document tests share: a document method's answer through the manager, a document read
// back by a real XML parser, and the comparison with a golden document.

#include "com/Bstr.h"
#include "com/ErrorInfo.h"
#include "com/HResult.h"
#include "halcyn/HCString.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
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

// Compares the document with the golden file of that name under PLANDECK_GOLDEN_DOCUMENTS (UTF-8).
// PLANDECK_WRITE_GOLDEN=1 rewrites the file with the document as it is now; read the difference
// over before committing it.
inline void ExpectGolden(const std::string& prmName, const std::wstring& prmXml)
{
    const std::string path = std::string(PLANDECK_GOLDEN_DOCUMENTS) + "/" + prmName;
    const std::string text = HCString(prmXml).ToUtf8();
    if (std::getenv("PLANDECK_WRITE_GOLDEN") != nullptr)
        std::ofstream(path, std::ios::binary) << text;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(text, golden.str()) << prmName;
}
