#pragma once
// The children of a node, in document order.
#include <memory>
#include <vector>

#include <pugixml.hpp>

namespace MSXML
{

class DOMNode;

class DOMNodeList
{
public:
    DOMNodeList() = default;
    DOMNodeList(std::shared_ptr<const pugi::xml_document> prmDocument, pugi::xml_node prmParent);

    long length() const { return static_cast<long>(nodes_.size()); }
    // None (IsNull) past the end.
    DOMNode item(long prmIndex) const;

private:
    std::shared_ptr<const pugi::xml_document> document_;
    std::vector<pugi::xml_node> nodes_;
};

} // namespace MSXML
