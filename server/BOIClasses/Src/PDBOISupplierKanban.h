#pragma once
// Loads the supplier (purchase) kanbans and keeps two supplier maps: supplier code to description,
// which the supplier list is written from, and item and supplier to supplier name. An entry once
// made is never replaced: the first record read of a supplier gives its description.
#include "PDBOIClass.h"

#include "halcyn/HCStringHash.h"

#include <map>

class PDSupplierKanban;

class PDBOISupplierKanban : public PDBOIClass
{
public:
    // Ascending by the core library's text comparison.
    struct Less
    {
        bool operator()(const HCString& prmA, const HCString& prmB) const { return prmA.Compare(prmB) < 0; }
    };
    using SupplierMap = std::map<HCString, HCString, Less>;

    PDBOISupplierKanban(PDMeta* prmMetaP, int32_t prmClsId);
    PDObj* NewObject(const bool& prmReuse) override;

    // Maps the record onto the kanban, links it to its item and sales-order line and keeps both
    // maps. Everything is read and every partner found first: a failure (0x800C0103 item,
    // 0x800C011E "%s:%d" sales-order line, a COM error) leaves the kanban and the maps as they were.
    bool CopyFromTRV(PDSupplierKanban* prmKanbanP, IDispatch* prmRecordP);
    // The supplier name, resp. description, of the kanban's ERP record; empty without a record.
    HCString GetSupplierNameFromTRV(const PDSupplierKanban* prmKanbanP);
    HCString GetSupplierDescriptionFromTRV(const PDSupplierKanban* prmKanbanP);
    // One "Supplier" line per supplier met so far, in code order, code and description escaped.
    void WriteSuppliersXML(HCString& prmText) const;

    const SupplierMap& GetSuppliersMap() const { return suppliersMap_; }
    const SupplierMap& GetSupplierNamesMap() const { return supplierNamesMap_; }

protected:
    std::vector<Variant> QueryArguments() const override;
    void LoadRecord(IDispatch* prmRecordP) override;

private:
    ComPtr<IDispatch> FetchKanbanRecord(const PDSupplierKanban* prmKanbanP) const;

    SupplierMap supplierNamesMap_;
    SupplierMap suppliersMap_;
};
