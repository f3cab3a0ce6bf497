/*
 * Counts an element's attributes once at construction and serves them by index, keeping the
 * document alive through the shared pointer.
 */
#include "msxml/DOMNamedNodeMap.h"

namespace MSXML
{

DOMNamedNodeMap::DOMNamedNodeMap(std::shared_ptr<const pugi::xml_document> prmDocument,
                                 pugi::xml_node prmElement)
    : document_(std::move(prmDocument)), element_(prmElement)
{
    for (pugi::xml_attribute attribute = element_.first_attribute(); attribute;
         attribute = attribute.next_attribute())
        ++length_;
}

DOMAttribute DOMNamedNodeMap::item(long prmIndex) const
{
    if (prmIndex < 0 || prmIndex >= length_)
        return DOMAttribute();
    pugi::xml_attribute attribute = element_.first_attribute();
    // Attributes are walked one by one from the first, so reaching index n takes n steps.
    for (long i = 0; i < prmIndex; ++i)
        attribute = attribute.next_attribute();
    return DOMAttribute(document_, attribute);
}

} // namespace MSXML
