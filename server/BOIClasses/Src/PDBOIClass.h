#pragma once
// The common shape of every loader that reads an ERP manager: Initialize creates the manager from
// the class's ProgID; a load hands it the BusComponent, runs the class's query, walks the
// enumeration and hands each record to the class, then makes the end-of-read call.
//
// A record is read in full, and every partner it names found, before the new object is linked to
// any of them: a record that fails leaves no trace in a partner's list, and its object is freed.
//
// The change lists come later: until then GetNetList and ApplyNotification change nothing.
#include "PDBOIDispatch.h"
#include "PDClass.h"

#include "com/ComPtr.h"
#include "com/Variant.h"
#include "halcyn/HCDateEx.h"
#include "halcyn/HCDateTimeEx.h"
#include "halcyn/HCDouble.h"
#include "halcyn/HCString.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

class PDBOIDatabase;
class PDCalendar;
class PDItem;
class PDProductionCell;
class PDSalesOrder;

class PDBOIClass : public PDClass
{
public:
    // prmProgId names the manager; the three dispids are the manager's BusComponent call, its load
    // query and its end-of-read call.
    PDBOIClass(PDMeta* prmMetaP, int32_t prmClsId, const wchar_t* prmProgId, DISPID prmBusComponentId,
               DISPID prmQueryId, DISPID prmEndId);

    // PDException 0x800C0112 with the ProgID when the manager cannot be created.
    void Initialize() override;
    void LoadAllObjects() override;
    void GetNetList(const HCDateTimeEx&, const HCDateTimeEx&) override {}
    void ApplyNotification(PDNotification*) override {}

    IDispatch* GetManagerP() const { return managerP_.get(); }
    const wchar_t* GetProgId() const { return progId_; }

    // Every element of an enumeration in turn; an element that is not an object is E_POINTER.
    static void ForEachElement(IDispatch* prmEnumerationP, const std::function<void(IDispatch*)>& prmElement);

    // ---- Conversions of record fields
    // A text "%Y-%m-%d"; what the parser leaves when it does not read.
    static HCDateEx ToDate(const HCString& prmText);
    static HCDateEx ReadDate(IDispatch* prmRecordP, DISPID prmId);
    // A text that gives no date is the open start, resp. the open end.
    static HCDateEx ReadEffectiveDate(IDispatch* prmRecordP, DISPID prmId);
    static HCDateEx ReadExpiryDate(IDispatch* prmRecordP, DISPID prmId);
    // An ERP date object through the database's converter, read in UTC; one before 1970/01/01
    // 00:00:00, and any failure on the way, is that epoch (the absent date-time).
    HCDateTimeEx ReadDateTime(IDispatch* prmRecordP, DISPID prmId) const;
    // prmCount letters z: the open upper bound of a code range.
    static std::wstring Zs(int prmCount) { return std::wstring(static_cast<std::size_t>(prmCount), L'z'); }
    // Two reals of a record and of the model differ by the precision or more.
    static bool Differs(double prmRecord, const HCDouble& prmModel)
    {
        return std::fabs(prmRecord - prmModel.Value()) >= HCDouble::thePrecision;
    }
    // 10 is yes, every other value no.
    static bool ReadYesNo(IDispatch* prmRecordP, DISPID prmId)
    {
        return PDBOIDispatch::Long(prmRecordP, prmId) == 10;
    }

protected:
    virtual std::vector<Variant> QueryArguments() const = 0;
    virtual void BeginLoad() {}
    virtual void LoadRecord(IDispatch* prmRecordP) = 0;
    virtual void EndLoad() {}

    // The BusComponent to the manager, its first call before any load or fetch.
    void HandBusComponent() const;
    // The BusComponent, then one record by the manager's fetch call; none when the ERP has none.
    ComPtr<IDispatch> FetchRecord(DISPID prmId, const std::vector<Variant>& prmKey) const;
    // "K1:3", "ORD1:5": a key of a text and a number, as the texts of errors give it.
    static HCString KeyText(const HCString& prmKanbanId, int32_t prmSeqNo);
    PDBOIDatabase* GetBOIDatabaseP() const;

    template <class T> std::unique_ptr<T> NewRecordObject()
    {
        return std::unique_ptr<T>(static_cast<T*>(NewObject(false)));
    }
    // The database owns the object from now on.
    void AddRecordObject(std::unique_ptr<PDObj> prmObjP);

    // The partners a record names; none found: PDException 0x800C0101 (cell), 0x800C0103 (item),
    // 0x800C011D (calendar) with the code.
    PDProductionCell* RequireProductionCell(const HCString& prmCode) const;
    PDItem* RequireItem(const HCString& prmCode) const;
    PDCalendar* RequireCalendar(const HCString& prmCode) const;
    // The sales-order line of a kanban record: none for an empty order number (the position is then
    // not read); one the model lacks is 0x800C011E "order:position".
    PDSalesOrder* ReadSalesOrder(IDispatch* prmRecordP, DISPID prmOrderId, DISPID prmPositionId) const;

    // The loads' window around the board date, both ends inclusive: BackTimeFence days before and
    // FrontTimeFence days after ([TimeHorizon]; missing or empty is 0).
    void GetTimeWindow(HCDateEx& prmStart, HCDateEx& prmEnd) const;

private:
    const wchar_t* progId_;
    DISPID busComponentId_;
    DISPID queryId_;
    DISPID endId_;
    ComPtr<IDispatch> managerP_;
};
