#pragma once
// The DOM document the client reads the server's documents with. The text arrives decoded as
// wide text whatever its declaration names ("ISO-8859-1"): it is parsed as the UTF-8 form of
// that text. Whitespace-only text between elements, the declaration and comments are no nodes,
// and entities are decoded, so a walker of a board document meets its elements only.
#include "msxml/DOMNode.h"
#include "msxml/DOMParseError.h"

#include <memory>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace MSXML
{

class DOMDocument
{
public:
    DOMDocument();

    // False when the text is not a well-formed document; parseError then says why and where, and
    // the document is empty.
    bool loadXML(const std::wstring& prmText);
    // The same with the text's UTF-8 form.
    bool loadUtf8(std::string_view prmUtf8);
    const DOMParseError& parseError() const { return parseError_; }

    // The root element; none before a successful load.
    DOMNode documentElement() const;
    DOMNode selectSingleNode(const std::wstring& prmPath) const;

private:
    std::shared_ptr<pugi::xml_document> document_;
    DOMParseError parseError_;
};

} // namespace MSXML
