/*
 * Snapshots the shown children at construction, skipping the same kinds a firstChild walk skips,
 * so indexing is direct and each item shares the document.
 */
#include "msxml/DOMNodeList.h"

#include "msxml/DOMNode.h"

namespace MSXML
{

DOMNodeList::DOMNodeList(std::shared_ptr<const pugi::xml_document> prmDocument, pugi::xml_node prmParent)
    : document_(std::move(prmDocument))
{
    for (pugi::xml_node child = DOMNode::FirstShown(prmParent.first_child()); child;
         child = DOMNode::FirstShown(child.next_sibling()))
        nodes_.push_back(child);
}

DOMNode DOMNodeList::item(long prmIndex) const
{
    if (prmIndex < 0 || prmIndex >= length())
        return DOMNode();
    return DOMNode(document_, nodes_[static_cast<std::size_t>(prmIndex)]);
}

} // namespace MSXML
