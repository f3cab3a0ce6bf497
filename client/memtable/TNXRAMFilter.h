#pragma once
// The equality filter of a cursor: a field and the value it must have. Every change is reported
// through OnChange.
#include "vcl/rtl/TObject.h"
#include "vcl/rtl/Variant.h"

#include <functional>

class TNXRAMFieldDef;

class TNXRAMFilter : public TObject
{
    VCL_CLASS(TNXRAMFilter, TObject)

    using TFilterChangeEvent = std::function<void(TNXRAMFilter& prmFilter)>;

    TNXRAMFieldDef* Field() const { return field_; }
    const System::Variant& Value() const { return value_; }
    void SetField(TNXRAMFieldDef* prmField);
    void SetValue(const System::Variant& prmValue);
    // Both at once, reported once.
    void Set(TNXRAMFieldDef* prmField, const System::Variant& prmValue);

    TFilterChangeEvent OnChange;

private:
    void Changed();

    TNXRAMFieldDef* field_ = nullptr;
    System::Variant value_ = System::Variant::Null();
};
