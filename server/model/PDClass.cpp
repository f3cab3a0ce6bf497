/*
 * Implements what every loader class shares: display names by class id, the gathering of a class's
 * active objects together with those of its subclasses, and the flat-file dump. DumpFlatFile finds
 * the class in a fixed entity table, reads the file name and header from the meta's settings,
 * collects and sorts the active objects, then empties and writes the file through the already
 * checked folder handle. Both the gathering and the database lookup reach the database through the
 * meta; with no meta they log a failed check and give up.
 */
#include "model/PDClass.h"

#include "model/PDCalendar.h"
#include "model/PDDatabase.h"
#include "model/PDErrorCode.h"
#include "model/PDItem.h"
#include "model/PDLog.h"
#include "model/PDMeta.h"
#include "model/PDObj.h"
#include "model/PDSalesOrder.h"

#include "halcyn/HCFileStream.h"
#include "halcyn/HCOwnFile.h"

#include <fcntl.h>

#include <algorithm>

#define PD_SOURCE L"Src/PDClass"

namespace
{
// Indexed directly by class id in GetDisplayName, so the entries must stay in PDClassId order, one
// per id up to PD_CLASS_COUNT.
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
                                                     L"Reason Code"};
// The entities of the flat-file dump: the key of their settings and the file name without one.
struct FlatFileEntity
{
    int32_t clsId;
    // Looked up under both [TableName] and [OLEDBFields], so one key names the class in both
    // settings sections.
    const wchar_t* key;
    // Used when there is no meta or the [TableName] setting is absent.
    const wchar_t* defaultFileName;
};

// Ids missing here write no dump file: the two cell types, the kanban composite, completed
// schedules and reason codes. Cells still reach the dump through the production-cell composite,
// whose collection takes in both cell subclasses.
const FlatFileEntity flatFileEntities[] = {
    {PD_CLASS_ITEM, L"Item", L"item.txt"},
    {PD_CLASS_CALENDAR, L"Calendar", L"Calendar.txt"},
    {PD_CLASS_CALENDAR_LINE, L"CalendarLine", L"CalendarLine.txt"},
    {PD_CLASS_PRODUCTION_CELL, L"ProductionCell", L"ProductionCell.txt"},
    {PD_CLASS_CELL_ASSIGNMENT, L"CellAssignment", L"CellAssignment.txt"},
    {PD_CLASS_LINE_BALANCE_INFO, L"LineBalanceInfo", L"LineBalanceInfo.txt"},
    {PD_CLASS_RESOURCE, L"Resource", L"Resource.txt"},
    {PD_CLASS_ADJUSTMENT, L"Adjustment", L"Adjustment.txt"},
    {PD_CLASS_SALES_ORDER, L"SalesOrder", L"SalesOrderTest.txt"},
    {PD_CLASS_PRODUCTION_KANBAN, L"ProductionKanban", L"ProductionKanban.txt"},
    {PD_CLASS_SUPPLIER_KANBAN, L"SupplierKanban", L"SupplierKanban.txt"},
    {PD_CLASS_SCHEDULE, L"Schedule", L"Schedule.txt"},
};

// Linear search over the twelve entries; null for a class id that has no dump file.
const FlatFileEntity* FindFlatFileEntity(int32_t prmClsId)
{
    for (const FlatFileEntity& entity : flatFileEntities)
    {
        if (entity.clsId == prmClsId)
            return &entity;
    }
    return nullptr;
}

// Items, calendars and sales order lines are written in key order; the rest in class order.
void SortForDump(int32_t prmClsId, HCPointerVector<PDObj>& prmObjects)
{
    // A stable sort, so objects with equal keys keep the order CollectActiveObjects gave them. The
    // key lambda returns by value, so each comparison builds both keys afresh.
    const auto byKey = [&prmObjects](auto prmKeyOf)
    {
        std::stable_sort(prmObjects.begin(), prmObjects.end(),
                         [&](const PDObj* a, const PDObj* b) { return prmKeyOf(a) < prmKeyOf(b); });
    };
    switch (prmClsId)
    {
    case PD_CLASS_ITEM:
        // The cast assumes every collected object of this class is an item.
        byKey([](const PDObj* prmObjP) { return static_cast<const PDItem*>(prmObjP)->GetCode().str(); });
        break;
    case PD_CLASS_CALENDAR:
        byKey([](const PDObj* prmObjP) { return static_cast<const PDCalendar*>(prmObjP)->GetCode().str(); });
        break;
    case PD_CLASS_SALES_ORDER:
        byKey(
            [](const PDObj* prmObjP)
            {
                const auto* orderP = static_cast<const PDSalesOrder*>(prmObjP);
                // Order number as text first, then position as a number: ("A1", 2) comes before
                // ("A1", 10), which comes before ("B", 1).
                return std::make_pair(orderP->GetOrderNumber().str(), orderP->GetPositionNumber());
            });
        break;
    // Every other class keeps collection order: its own table first, then each subclass in turn.
    default:
        break;
    }
}
} // namespace

HCString PDClass::GetFlatFileDirectory(const PDMeta* prmMetaP)
{
    const wchar_t* const defaultDirectory = L"FlatFileDump";
    // With no meta, or no such setting, the relative folder name below is used.
    return prmMetaP != nullptr ? prmMetaP->GetSetting(L"DatabaseDump", L"FlatFileDirectory", defaultDirectory)
                               : HCString(defaultDirectory);
}

void PDClass::DumpFlatFile(const HCCheckedFile& prmFolder)
{
    const FlatFileEntity* entityP = FindFlatFileEntity(clsId_);
    if (entityP == nullptr)
        return;
    const PDMeta* metaP = GetMetaP();
    const HCString fileName = metaP != nullptr
                                  ? metaP->GetSetting(L"TableName", entityP->key, entityP->defaultFileName)
                                  : HCString(entityP->defaultFileName);
    // The header falls back to the literal "xxx" when there is no meta or no [OLEDBFields] entry
    // for the key.
    const HCString header =
        metaP != nullptr ? metaP->GetSetting(L"OLEDBFields", entityP->key, L"xxx") : HCString(L"xxx");
    // Used only in error texts; the file itself is opened relative to the folder handle, not by
    // this path.
    const HCString path = HCString::FromUtf8(prmFolder.path + "/") + fileName;

    // Objects are collected and sorted before the file is opened, so a failure here leaves an
    // earlier dump's file untouched.
    HCPointerVector<PDObj> objects;
    CollectActiveObjects(objects);
    SortForDump(clsId_, objects);

    // An earlier dump's file is emptied where it is; nothing is removed.
    HCCheckedFile file = HCOwnFile::OpenAt(prmFolder, fileName.ToUtf8(), O_TRUNC, "the dump file");
    // A Refused open becomes E_ACCESSDENIED; any other failure becomes PD_E_FLAT_FILE. Both carry
    // the reason the open reported.
    if (!file)
        throw PDException(file.failure == HCCheckedFile::Failure::Refused ? E_ACCESSDENIED : PD_E_FLAT_FILE,
                          HCString::FromUtf8(file.reason));
    HCFileStream stream;
    // The descriptor passes from the checked file to the stream; a refused handover throws with
    // the path.
    if (!stream.Adopt(file.fd.Release()))
        throw PDException(PD_E_FLAT_FILE, path);
    stream << header.str() << L'\n';
    // One line per object, in the sorted order; each object writes its own line.
    for (const PDObj* objP : objects)
        objP->WriteDumpLine(stream);
    // Close is checked, so a failure that only shows when buffered data is flushed still throws
    // instead of leaving a short file.
    if (!stream.Close())
        throw PDException(PD_E_FLAT_FILE, path);
}

const wchar_t* PDClass::GetDisplayName(int32_t prmClsId)
{
    // The range check keeps the array index in bounds for negative or too-large ids.
    return prmClsId >= 0 && prmClsId < PD_CLASS_COUNT ? displayNames[prmClsId] : L"";
}

PDDatabase* PDClass::GetDatabaseP() const
{
    PDMeta* metaP = GetMetaP();
    // PD_ASSERT logs the failed check and yields false, so a class without a meta answers null.
    if (!PD_ASSERT(metaP != NULL))
        return nullptr;
    return metaP->GetDatabaseP();
}

void PDClass::CollectActiveObjects(HCPointerVector<PDObj>& prmList) const
{
    PDMeta* metaP = GetMetaP();
    if (!PD_ASSERT(metaP != NULL))
        return;
    // The id must lie inside the meta's class list; otherwise the failure is logged and nothing is
    // appended.
    if (!(clsId_ >= 0 && static_cast<size_t>(clsId_) < metaP->GetClassPV().size()))
    {
        LogAssertion(L"static_cast<size_t>(clsId_) < metaP_->GetClassPV().size() != NULL", PD_SOURCE,
                     __LINE__);
        return;
    }
    PDDatabase* databaseP = metaP->GetDatabaseP();
    // With no database or no table for the id, only the subclasses contribute.
    const HCPointerVector<PDObj>* tableP =
        databaseP != nullptr ? databaseP->GetObjectTableP(clsId_) : nullptr;
    if (tableP != nullptr)
    {
        for (PDObj* objP : *tableP)
        {
            // RemoveObject only marks an object and leaves it in its table, so removed objects are
            // filtered out here.
            if (objP->GetObjectStatus() == PD_ACTIVE)
                prmList.push_back(objP);
        }
    }
    // Recurses depth first. Composites fill this list in Initialize, so before that a composite
    // gathers only its own table.
    for (const PDClass* subClassP : subClassPV_)
    {
        // A registered subclass may be null when the meta had no class at that id; it is skipped.
        if (subClassP != nullptr)
            subClassP->CollectActiveObjects(prmList);
    }
}
