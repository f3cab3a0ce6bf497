/*
 * Stores an equality filter and raises OnChange after each setter, once per call; Set replaces
 * both parts with a single report.
 */
#include "memtable/TNXRAMFilter.h"

void TNXRAMFilter::Changed()
{
    if (OnChange)
    {
        OnChange(*this);
    }
}

void TNXRAMFilter::SetField(TNXRAMFieldDef* prmField)
{
    field_ = prmField;
    Changed();
}

void TNXRAMFilter::SetValue(const System::Variant& prmValue)
{
    value_ = prmValue;
    Changed();
}

void TNXRAMFilter::Set(TNXRAMFieldDef* prmField, const System::Variant& prmValue)
{
    field_ = prmField;
    value_ = prmValue;
    Changed();
}
