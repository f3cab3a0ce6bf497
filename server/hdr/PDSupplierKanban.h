/*
 * Its point of origin is its supplier code, so on the boards it sorts among that supplier's
 * kanbans, after any production kanbans whose cell has the same code.
 */
#pragma once
// A kanban bought from a supplier.
#include "PDKanban.h"

class PDSalesOrder;

class PDSupplierKanban : public PDKanban
{
public:
    PDSupplierKanban() = default;

    bool GetIsProduction() const override { return false; }
    bool GetIsSupplier() const override { return true; }
    // Returns the same field as GetSupplierCode, so changing the supplier code also moves the
    // kanban on the boards.
    const HCString& GetPointOfOriginCode() const override { return supplierCode_; }

    const HCString& GetSupplierCode() const { return supplierCode_; }
    bool SetSupplierCode(const HCString& prmCode) { return Assign(supplierCode_, prmCode); }
    const HCString& GetSupplierName() const { return supplierName_; }
    bool SetSupplierName(const HCString& prmName) { return Assign(supplierName_, prmName); }

    PDSalesOrder* GetSalesOrderP() const { return salesOrderP_; }
    // Relation setter over the line's list of supplier kanbans.
    bool SetSalesOrderP(PDSalesOrder* prmSalesOrderP);

private:
    // Not owned; null until the kanban is put on a sales order line.
    PDSalesOrder* salesOrderP_ = nullptr;
    HCString supplierCode_;
    HCString supplierName_;
};
