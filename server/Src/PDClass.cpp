/*
 * Class-level helpers for the object model: display names by class ID, the owning database through
 * the meta object, and gathering the active objects of a class and its subclasses. The database is
 * reached only through GetMetaP, and a missing meta object is logged as an assertion and yields
 * nothing.
 */
#include "PDClass.h"

#include "PDDatabase.h"
#include "PDLog.h"
#include "PDMeta.h"
#include "PDObj.h"

#define PD_SOURCE L"Src/PDClass"

namespace
{
// Looked up by class ID, so entry n names class n; the last entry is empty.
const wchar_t* const displayNames[PD_CLASS_COUNT] = {L"Item",
                                                     L"Calendar",
                                                     L"Calendar lines",
                                                     L"Multi Model Cell",
                                                     L"Mixed Model Cell",
                                                     L"Production Cell",
                                                     L"Cell Assignment",
                                                     L"Line Balance Info",
                                                     L"Resource",
                                                     L"Adjustment",
                                                     L"Sales Order",
                                                     L"Production Kanban",
                                                     L"Supplier Kanban",
                                                     L"Kanban",
                                                     L"Schedule",
                                                     L"Completed Schedule",
                                                     L""};
} // namespace

const wchar_t* PDClass::GetDisplayName(int32_t prmClsId)
{
    // IDs outside 0 to PD_CLASS_COUNT - 1 give an empty name instead of reading past the table: -1
    // gives an empty name, 0 gives Item.
    return prmClsId >= 0 && prmClsId < PD_CLASS_COUNT ? displayNames[prmClsId] : L"";
}

PDDatabase* PDClass::GetDatabaseP() const
{
    PDMeta* metaP = GetMetaP();
    // Without a meta object the assertion is logged and the caller gets no database.
    if (!PD_ASSERT(metaP != NULL))
        return nullptr;
    return metaP->GetDatabaseP();
}

void PDClass::CollectActiveObjects(HCPointerVector<PDObj>& prmList) const
{
    PDMeta* metaP = GetMetaP();
    if (!PD_ASSERT(metaP != NULL))
        return;
    // A class ID outside the meta object's class list is logged and adds nothing, subclasses
    // included.
    if (!(clsId_ >= 0 && static_cast<size_t>(clsId_) < metaP->GetClassPV().size()))
    {
        LogAssertion(L"static_cast<size_t>(clsId_) < metaP_->GetClassPV().size() != NULL", PD_SOURCE,
                     __LINE__);
        return;
    }
    PDDatabase* databaseP = metaP->GetDatabaseP();
    // A missing database or object table skips this class's own objects but still walks the
    // subclasses.
    const HCPointerVector<PDObj>* tableP =
        databaseP != nullptr ? databaseP->GetObjectTableP(clsId_) : nullptr;
    if (tableP != nullptr)
    {
        for (PDObj* objP : *tableP)
        {
            // Only objects with PD_ACTIVE status are added; the list is appended to and never
            // cleared, so entries already in it are kept.
            if (objP->GetObjectStatus() == PD_ACTIVE)
                prmList.push_back(objP);
        }
    }
    // Subclasses are walked depth-first after this class's own objects, each from its own table;
    // null entries in the subclass list are skipped.
    for (const PDClass* subClassP : subClassPV_)
    {
        if (subClassP != nullptr)
            subClassP->CollectActiveObjects(prmList);
    }
}
