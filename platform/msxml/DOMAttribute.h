#pragma once
// One attribute of an element: its name and its value with the entities decoded.
#include <memory>
#include <string>

#include <pugixml.hpp>

namespace MSXML
{

class DOMAttribute
{
public:
    DOMAttribute() = default;
    DOMAttribute(std::shared_ptr<const pugi::xml_document> prmDocument, pugi::xml_attribute prmAttribute)
        : document_(std::move(prmDocument)), attribute_(prmAttribute)
    {
    }

    bool IsNull() const { return !attribute_; }
    std::wstring name() const;
    std::wstring value() const;

private:
    std::shared_ptr<const pugi::xml_document> document_;
    pugi::xml_attribute attribute_;
};

} // namespace MSXML
