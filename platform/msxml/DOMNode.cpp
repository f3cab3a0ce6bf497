/*
 * Presents a loaded pugixml tree as an MSXML-style DOM. Each DOMNode pairs a pugi node with a
 * shared pointer to its document and passes that pointer on to every node it returns. Walks by
 * firstChild, nextSibling and childNodes go through FirstShown, so only elements, text and CDATA
 * are met. Names and values stay UTF-8 in the tree and become wide strings only at this boundary.
 */
#include "msxml/DOMNode.h"

#include "base/Blanks.h"
#include "base/Utf.h"

namespace MSXML
{

namespace
{

bool IsShown(pugi::xml_node prmNode)
{
    const pugi::xml_node_type type = prmNode.type();
    return type == pugi::node_element || type == pugi::node_pcdata || type == pugi::node_cdata;
}

// Depth first, so text is joined in document order; a node of another kind adds nothing of its
// own, but its children are still visited.
void AppendText(pugi::xml_node prmNode, std::string& prmText)
{
    if (prmNode.type() == pugi::node_pcdata || prmNode.type() == pugi::node_cdata)
    {
        prmText += prmNode.value();
        return;
    }
    for (pugi::xml_node child = prmNode.first_child(); child; child = child.next_sibling())
        AppendText(child, prmText);
}

} // namespace

pugi::xml_node DOMNode::FirstShown(pugi::xml_node prmNode)
{
    while (prmNode && !IsShown(prmNode))
        prmNode = prmNode.next_sibling();
    return prmNode;
}

DOMNodeType DOMNode::nodeType() const
{
    switch (node_.type())
    {
    case pugi::node_element:
        return NODE_ELEMENT;
    case pugi::node_pcdata:
        return NODE_TEXT;
    case pugi::node_cdata:
        return NODE_CDATA_SECTION;
    default:
        return NODE_INVALID;
    }
}

std::wstring DOMNode::nodeName() const
{
    switch (nodeType())
    {
    case NODE_ELEMENT:
        return Utf8ToWide(node_.name());
    case NODE_TEXT:
        return L"#text";
    case NODE_CDATA_SECTION:
        return L"#cdata-section";
    default:
        return std::wstring();
    }
}

bool DOMNode::nodeNameIs(std::wstring_view prmName) const
{
    // Only elements have names to match, so text, CDATA and a null node never match.
    if (node_.type() != pugi::node_element)
        return false;
    const char* name = node_.name();
    std::size_t i = 0;
    for (; i < prmName.size(); ++i)
    {
        // A name beyond plain ASCII is compared converted.
        if (prmName[i] <= 0 || prmName[i] >= 0x80)
            return Utf8ToWide(name) == prmName;
        // A shorter element name meets its terminator here, which differs from the nonzero wide
        // character, so the loop stops there instead of reading past the end.
        if (name[i] != static_cast<char>(prmName[i]))
            return false;
    }
    // Every character matched, so the names are equal only if the element name ends here too:
    // "Line" does not match "Lines".
    return name[i] == '\0';
}

std::wstring DOMNode::text() const
{
    if (!node_)
        return std::wstring();
    std::string text;
    AppendText(node_, text);
    // Trimming happens after conversion, so "  A b " reads back as "A b".
    return std::wstring(Blanks::Trim(Utf8ToWide(text)));
}

DOMNode DOMNode::firstChild() const
{
    return node_ ? DOMNode(document_, FirstShown(node_.first_child())) : DOMNode();
}

DOMNode DOMNode::nextSibling() const
{
    return node_ ? DOMNode(document_, FirstShown(node_.next_sibling())) : DOMNode();
}

DOMNode DOMNode::parentNode() const
{
    // The root element's parent is the document node, which is not an element, so a walk upwards
    // stops at the root element.
    if (!node_ || node_.parent().type() != pugi::node_element)
        return DOMNode();
    return DOMNode(document_, node_.parent());
}

DOMNodeList DOMNode::childNodes() const
{
    return node_ ? DOMNodeList(document_, node_) : DOMNodeList();
}

DOMNamedNodeMap DOMNode::attributes() const
{
    return node_.type() == pugi::node_element ? DOMNamedNodeMap(document_, node_) : DOMNamedNodeMap();
}

std::optional<std::wstring> DOMNode::getAttribute(std::wstring_view prmName) const
{
    const std::optional<std::string_view> value = getAttributeUtf8(prmName);
    if (!value)
        return std::nullopt;
    return Utf8ToWide(*value);
}

std::optional<std::string_view> DOMNode::getAttributeUtf8(std::wstring_view prmName) const
{
    if (node_.type() != pugi::node_element)
        return std::nullopt;
    // Attribute names are short and plain: a reader of many elements asks without a conversion of
    // the name each time, and from the attribute after the one it found last, as readers mostly
    // ask in the order the writer wrote.
    char plain[64];
    // The terminator needs one slot, so at most 63 characters go through the buffer. A longer
    // name, or one with a character outside 1..127, takes the converted path.
    bool ascii = prmName.size() < sizeof(plain);
    for (std::size_t i = 0; ascii && i < prmName.size(); ++i)
    {
        ascii = prmName[i] > 0 && prmName[i] < 0x80;
        plain[i] = static_cast<char>(prmName[i]);
    }
    if (ascii)
        plain[prmName.size()] = '\0';
    // The hinted lookup updates attributeHint_, which is why that field is mutable in a const
    // method.
    const pugi::xml_attribute attribute = ascii
                                              ? node_.attribute(plain, attributeHint_)
                                              : node_.attribute(WideToUtf8(prmName).c_str(), attributeHint_);
    if (!attribute)
        return std::nullopt;
    return std::string_view(attribute.value());
}

std::size_t DOMNode::attributesUtf8(std::pair<std::string_view, std::string_view>* prmOut,
                                    std::size_t prmCapacity) const
{
    if (node_.type() != pugi::node_element)
        return 0;
    std::size_t count = 0;
    for (pugi::xml_attribute attribute = node_.first_attribute(); attribute;
         attribute = attribute.next_attribute(), ++count)
    {
        // Counting goes on past the capacity, so a call with capacity 0 returns just the count.
        // With three attributes and capacity 2, two pairs are written and 3 is returned.
        if (count < prmCapacity)
            prmOut[count] = {attribute.name(), attribute.value()};
    }
    return count;
}

DOMNode DOMNode::selectSingleNode(const std::wstring& prmPath) const
{
    if (!node_)
        return DOMNode();
    pugi::xml_node at = node_;
    std::size_t from = 0;
    // A leading slash starts from the document node, so the first step must name the root element.
    if (!prmPath.empty() && prmPath[0] == L'/')
    {
        at = node_.root();
        from = 1;
    }
    while (from <= prmPath.size())
    {
        const std::size_t slash = prmPath.find(L'/', from);
        const std::wstring step =
            prmPath.substr(from, slash == std::wstring::npos ? std::wstring::npos : slash - from);
        // An empty step, from "", "a//b" or a trailing slash, finds nothing.
        if (step.empty())
            return DOMNode();
        // This takes the first element child of that name, so "Layout/Line" gives the first Line
        // in the first Layout.
        at = at.child(WideToUtf8(step).c_str());
        if (!at)
            return DOMNode();
        if (slash == std::wstring::npos)
            break;
        from = slash + 1;
    }
    return DOMNode(document_, at);
}

} // namespace MSXML
