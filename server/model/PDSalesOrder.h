#pragma once
// One sales order line, with the kanbans that serve it. The kanbans' sales-order setters keep the
// two lists.
#include "model/PDObj.h"

#include "halcyn/HCDateEx.h"
#include "halcyn/HCPointerVector.h"
#include "halcyn/HCString.h"

#include <cstdint>

class PDProductionKanban;
class PDSupplierKanban;

class PDSalesOrder : public PDObj
{
public:
    PDSalesOrder() = default;

    void WriteDumpLine(std::wostream& prmStream) const override;

    // The kanbans stay in the database, without a sales order.
    void Unlink() override;

    const HCString& GetOrderNumber() const { return orderNumber_; }
    bool SetOrderNumber(const HCString& prmOrderNumber) { return Assign(orderNumber_, prmOrderNumber); }
    int32_t GetPositionNumber() const { return positionNumber_; }
    bool SetPositionNumber(int32_t prmPosition) { return Assign(positionNumber_, prmPosition); }
    const HCDateEx& GetDeliveryDate() const { return deliveryDate_; }
    bool SetDeliveryDate(const HCDateEx& prmDate) { return Assign(deliveryDate_, prmDate); }

    HCPointerVector<PDProductionKanban>& GetProductionKanbanPV() { return productionKanbanPV_; }
    const HCPointerVector<PDProductionKanban>& GetProductionKanbanPV() const { return productionKanbanPV_; }
    HCPointerVector<PDSupplierKanban>& GetSupplierKanbanPV() { return supplierKanbanPV_; }
    const HCPointerVector<PDSupplierKanban>& GetSupplierKanbanPV() const { return supplierKanbanPV_; }
    // True when the kanban was listed.
    bool RemoveProductionKanban(PDProductionKanban* prmKanbanP);
    bool RemoveSupplierKanban(PDSupplierKanban* prmKanbanP);

private:
    HCString orderNumber_;
    int32_t positionNumber_ = 0;
    HCDateEx deliveryDate_ = HCDateEx::minimum;
    HCPointerVector<PDProductionKanban> productionKanbanPV_;
    HCPointerVector<PDSupplierKanban> supplierKanbanPV_;
};
