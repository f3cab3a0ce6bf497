#pragma once
// A node of a loaded document. It holds a shared reference to its document, so a node kept as
// "the current node" still reads after the document object that loaded it is gone.
#include "msxml/DOMNamedNodeMap.h"
#include "msxml/DOMNodeList.h"
#include "msxml/DOMNodeType.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <pugixml.hpp>

namespace MSXML
{

class DOMNode
{
public:
    DOMNode() = default;
    DOMNode(std::shared_ptr<const pugi::xml_document> prmDocument, pugi::xml_node prmNode)
        : document_(std::move(prmDocument)), node_(prmNode)
    {
    }

    // No node: the end of a walk, a child that is not there.
    bool IsNull() const { return !node_; }
    explicit operator bool() const { return !IsNull(); }

    DOMNodeType nodeType() const;
    // An element's name; "#text" for text.
    std::wstring nodeName() const;
    // Whether the node is an element of this name, compared without converting either name.
    bool nodeNameIs(std::wstring_view prmName) const;
    // The text of the node and its descendants joined, trimmed at both ends.
    std::wstring text() const;
    DOMNode firstChild() const;
    DOMNode nextSibling() const;
    DOMNode parentNode() const;
    DOMNodeList childNodes() const;
    DOMNamedNodeMap attributes() const;
    // The attribute's value; none when the element has no such attribute (an empty value is
    // there).
    std::optional<std::wstring> getAttribute(std::wstring_view prmName) const;
    // The same value as the document holds it, in UTF-8, for a reader of many elements that
    // converts the value itself; valid while the node (or another of its document) lives.
    std::optional<std::string_view> getAttributeUtf8(std::wstring_view prmName) const;
    // The element's attributes in document order, names and values in UTF-8 as the document holds
    // them: the first prmCapacity into prmOut, and the count of all of them (0 for no element).
    std::size_t attributesUtf8(std::pair<std::string_view, std::string_view>* prmOut,
                               std::size_t prmCapacity) const;
    // The first element along a simple path of element names: "/CLBData/Layout/Line" from the
    // document, "Layout/Line" from this node. None when a step is missing.
    DOMNode selectSingleNode(const std::wstring& prmPath) const;

    bool operator==(const DOMNode& prmOther) const { return node_ == prmOther.node_; }

    // The node itself or the first sibling after it that the document shows.
    static pugi::xml_node FirstShown(pugi::xml_node prmNode);

private:
    std::shared_ptr<const pugi::xml_document> document_;
    pugi::xml_node node_;
    // Where the next attribute search starts: after the attribute found last.
    mutable pugi::xml_attribute attributeHint_;
};

} // namespace MSXML
