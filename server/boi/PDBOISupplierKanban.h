#pragma once
// Loads the supplier (purchase) kanbans and keeps two supplier maps: supplier code to description,
// which the supplier list is written from, and item and supplier to supplier name. An entry once
// made is never replaced: the first record read of a supplier gives its description.
#include "boi/PDBOIKanbanLoader.h"
#include "model/PDSupplierKanban.h"

#include "halcyn/HCStringHash.h"

#include <map>

class PDBOISupplierKanban : public PDBOIKanbanLoader<PDSupplierKanban>
{
public:
    // Ascending by the core library's text comparison.
    struct Less
    {
        bool operator()(const HCString& prmA, const HCString& prmB) const { return prmA.Compare(prmB) < 0; }
    };
    using SupplierMap = std::map<HCString, HCString, Less>;

    PDBOISupplierKanban(PDMeta* prmMetaP, int32_t prmClsId);

    // Maps the record onto the kanban, links it to its item and sales-order line and keeps both
    // maps. Everything is read and every partner found first: a failure (0x800C0103 item,
    // 0x800C011E "%s:%d" sales-order line, a COM error) leaves the kanban and the maps as they were.
    bool CopyFromTRV(PDSupplierKanban* prmKanbanP, IDispatch* prmRecordP) override;
    // The supplier name, resp. description, of the kanban's ERP record; empty without a record.
    HCString GetSupplierNameFromTRV(const PDSupplierKanban* prmKanbanP);
    HCString GetSupplierDescriptionFromTRV(const PDSupplierKanban* prmKanbanP);
    // One "Supplier" line per supplier met so far, in code order, code and description escaped.
    void WriteSuppliersXML(HCString& prmText) const;

    const SupplierMap& GetSuppliersMap() const { return suppliersMap_; }
    const SupplierMap& GetSupplierNamesMap() const { return supplierNamesMap_; }

    // A change of a purchase kanban. Only a production kanban becomes the parent of an inserted
    // kanban; an update never changes the parent. A change stamps the kanban and its supplier (the
    // supplier-less kanbans' stamp without one), and the supplier it left; a delete stamps its
    // supplier too.
    void ApplyNotification(PDNotification* prmNotificationP) override;

protected:
    const NetListPlan* GetNetListPlan() const override;
    // The manager's own change-list call: the key ranges the load takes and the period as ERP date
    // objects, made from its local-time texts by a converter of the class's own.
    ComPtr<IDispatch> QueryChangeRows(const NetListPlan& prmPlan, IDispatch* prmCriteriaP,
                                      const HCDateTimeEx& prmFrom, const HCDateTimeEx& prmTo) override;

private:
    // Sets what the notification carries; whether a value or a link changed.
    bool UpdateFields(PDSupplierKanban& prmKanban, const PDNotification& prmNotification);
    // The supplier's own change time, or the one of the supplier-less kanbans.
    void StampSupplier(const HCString& prmSupplierCode, const HCDateTimeEx& prmNow) const;
    ComPtr<IDispatch> FetchKanbanRecord(const PDSupplierKanban* prmKanbanP) const;

    SupplierMap supplierNamesMap_;
    SupplierMap suppliersMap_;
};
