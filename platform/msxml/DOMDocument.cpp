/*
 * Parses text with pugixml into a shared document, records why and where parsing failed, and hands
 * out nodes that share ownership of the document they came from.
 */
#include "msxml/DOMDocument.h"

#include "base/Utf.h"

namespace MSXML
{

namespace
{

// The characters of the wide text before a byte offset of its UTF-8 form.
long CharactersBefore(std::string_view prmUtf8, std::ptrdiff_t prmOffset)
{
    long characters = 0;
    for (std::ptrdiff_t i = 0; i < prmOffset && i < static_cast<std::ptrdiff_t>(prmUtf8.size()); ++i)
    {
        // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx), so each code point
        // counts once: "Zü" is 5A C3 BC, and offset 3 gives 2.
        if ((static_cast<unsigned char>(prmUtf8[static_cast<std::size_t>(i)]) & 0xC0) != 0x80)
            ++characters;
    }
    return characters;
}

} // namespace

DOMDocument::DOMDocument() : document_(std::make_shared<pugi::xml_document>()) {}

bool DOMDocument::loadXML(const std::wstring& prmText)
{
    return loadUtf8(WideToUtf8(prmText));
}

bool DOMDocument::loadUtf8(std::string_view prmUtf8)
{
    // A fresh document: nodes handed out before keep the one they came from.
    auto document = std::make_shared<pugi::xml_document>();
    const std::string_view utf8 = prmUtf8;
    const pugi::xml_parse_result result =
        document->load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8);
    parseError_ = DOMParseError();
    if (!result || !document->document_element())
    {
        // A parse that succeeds but has no root element gets code -1; otherwise the parser's
        // status is used.
        parseError_.errorCode = result ? -1 : static_cast<long>(result.status);
        parseError_.reason = result ? std::wstring(L"No root element") : Utf8ToWide(result.description());
        parseError_.filepos = CharactersBefore(utf8, result.offset);
        // An empty document replaces the old one, so after a failed load documentElement finds
        // nothing from an earlier load.
        document_ = std::make_shared<pugi::xml_document>();
        return false;
    }
    document_ = std::move(document);
    return true;
}

DOMNode DOMDocument::documentElement() const
{
    const pugi::xml_node root = document_->document_element();
    return root ? DOMNode(document_, root) : DOMNode();
}

DOMNode DOMDocument::selectSingleNode(const std::wstring& prmPath) const
{
    // Starting at the document node, not the root element, lets a path name the root element as
    // its first step.
    return DOMNode(document_, document_->root()).selectSingleNode(prmPath);
}

} // namespace MSXML
