#pragma once
// The holder of one native type bound to the rules: owned storage or a pointer to a value owned
// elsewhere, compared as the type asks (objects by address, reals within the core library's
// precision, other values by value), and printed with the type's print text. Printing never
// throws: a text that cannot be made prints as empty.
#include "deducta/DXCPPObjectHolder.h"
#include "halcyn/HCDateEx.h"
#include "halcyn/HCDouble.h"

#include <type_traits>

// The print text of a held value; empty for the types without one. The pointer is never null.
template <class T> HCString PDPrintText(const T*)
{
    return HCString();
}

class PDKanban;
class PDProductionKanban;
class PDKanbanPV;
class PDProductionCell;
class PDItem;
class PDSchedule;
class PDCalendar;
template <> HCString PDPrintText<PDKanban>(const PDKanban* prmKanbanP);
template <> HCString PDPrintText<PDProductionKanban>(const PDProductionKanban* prmKanbanP);
template <> HCString PDPrintText<PDKanbanPV>(const PDKanbanPV* prmVectorP);
template <> HCString PDPrintText<PDProductionCell>(const PDProductionCell* prmCellP);
template <> HCString PDPrintText<PDItem>(const PDItem* prmItemP);
template <> HCString PDPrintText<PDSchedule>(const PDSchedule* prmScheduleP);
template <> HCString PDPrintText<PDCalendar>(const PDCalendar* prmCalendarP);

template <class T> class PDObjectHolder : public DXCPPObjectHolder<T>
{
    // Texts, reals, dates, numbers and enumerations; everything else is an object.
    static constexpr bool byValue = !std::is_class_v<T> || std::is_same_v<T, HCString> ||
                                    std::is_same_v<T, HCDouble> || std::is_same_v<T, HCDateEx>;

public:
    using DXCPPObjectHolder<T>::DXCPPObjectHolder;

    bool IsEqual(const DXVirtualCPPObjectHolder& prmOther) const override
    {
        if (&prmOther.GetType() != &this->GetType())
            return false;
        const T* otherP = static_cast<const T*>(prmOther.GetObjectP());
        if constexpr (!byValue)
            return otherP == this->objectP_;
        else
        {
            if (otherP == nullptr || this->objectP_ == nullptr)
                return otherP == this->objectP_;
            if constexpr (std::is_same_v<T, HCDouble>)
                return (*otherP - *this->objectP_).IsZero();
            else
                return *otherP == *this->objectP_;
        }
    }

    HCString Print() const override
    {
        if (this->objectP_ == nullptr)
            return L"null";
        try
        {
            return PDPrintText<T>(this->objectP_);
        }
        catch (...)
        {
            return HCString();
        }
    }
};
