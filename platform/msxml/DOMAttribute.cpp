/*
 * Returns the attribute's UTF-8 name and value as wide text, or empty text for a null attribute.
 */
#include "msxml/DOMAttribute.h"

#include "base/Utf.h"

namespace MSXML
{

std::wstring DOMAttribute::name() const
{
    return attribute_ ? Utf8ToWide(attribute_.name()) : std::wstring();
}

std::wstring DOMAttribute::value() const
{
    return attribute_ ? Utf8ToWide(attribute_.value()) : std::wstring();
}

} // namespace MSXML
