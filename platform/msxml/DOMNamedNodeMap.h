#pragma once
// The attributes of an element, in document order.
#include "msxml/DOMAttribute.h"

#include <memory>

#include <pugixml.hpp>

namespace MSXML
{

class DOMNamedNodeMap
{
public:
    DOMNamedNodeMap() = default;
    DOMNamedNodeMap(std::shared_ptr<const pugi::xml_document> prmDocument, pugi::xml_node prmElement);

    long length() const { return length_; }
    // None (IsNull) past the end.
    DOMAttribute item(long prmIndex) const;

private:
    std::shared_ptr<const pugi::xml_document> document_;
    pugi::xml_node element_;
    long length_ = 0;
};

} // namespace MSXML
