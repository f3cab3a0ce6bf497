/*
 * Declares a pooled kanban kind whose point of origin is a supplier. It answers the kanban's
 * virtual questions with fixed values or with its own fields. It keeps the supplier's code and
 * name, the order number and position, three quantities, the shipment, acknowledgement and receipt
 * dates, and the previous due and start dates. Each setter passes its field to Assign and returns
 * Assign's answer, while the sales order link goes through the relation setter in the source.
 */
#pragma once
// A kanban bought from a supplier.
#include "model/PDKanban.h"

#include "halcyn/HMClassPool.h"

class PDSalesOrder;

class PDSupplierKanban : public PDKanban
{
public:
    PDSupplierKanban() = default;
    // Plants hold hundreds of thousands of them.
    HM_POOLED_CLASS(PDSupplierKanban)

    void WriteDumpLine(std::wostream& prmStream) const override;

    // Leaves its sales order line, its parent and its children.
    void Unlink() override;
    // Fixed answers: a supplier kanban is never a production kanban.
    bool GetIsProduction() const override { return false; }
    bool GetIsSupplier() const override { return true; }
    // The point of origin is the supplier, by code and by name.
    const HCString& GetPointOfOriginCode() const override { return supplierCode_; }
    const HCString& GetPointOfOriginName() const override { return supplierName_; }
    HCDateEx GetShippedDate() const override { return shippedDate_; }
    HCDateEx GetAckDate() const override { return ackDate_; }
    HCDateTimeEx GetReceiptDate() const override { return receiptDate_; }
    // The absent date-time (1970/01/01 00:00:00 UTC).
    HCDateTimeEx GetCompleteDate() const override;
    int32_t GetKanbanType() const override;
    HCString GetXML() const override;

    const HCString& GetSupplierCode() const { return supplierCode_; }
    // Codes and names go into shared texts, so equal ones across kanbans hold one copy.
    bool SetSupplierCode(const HCString& prmCode) { return Assign(supplierCode_, prmCode); }
    const HCString& GetSupplierName() const { return supplierName_; }
    bool SetSupplierName(const HCString& prmName) { return Assign(supplierName_, prmName); }
    bool SetShippedDate(const HCDateEx& prmDate) { return Assign(shippedDate_, prmDate); }
    // The received quantity.
    const HCDouble& GetAvailableQuantity() const { return availableQuantity_; }
    bool SetAvailableQuantity(const HCDouble& prmQuantity) { return Assign(availableQuantity_, prmQuantity); }
    const HCDouble& GetAcknowledgedQuantity() const { return acknowledgedQuantity_; }
    bool SetAcknowledgedQuantity(const HCDouble& prmQuantity)
    {
        return Assign(acknowledgedQuantity_, prmQuantity);
    }
    const HCDouble& GetShippedQuantity() const { return shippedQuantity_; }
    bool SetShippedQuantity(const HCDouble& prmQuantity) { return Assign(shippedQuantity_, prmQuantity); }
    bool SetAckDate(const HCDateEx& prmDate) { return Assign(ackDate_, prmDate); }
    bool SetReceiptDate(const HCDateTimeEx& prmDateTime) { return Assign(receiptDate_, prmDateTime); }
    // The dates before a move under way.
    const HCDateEx& GetOldDueDate() const { return oldDueDate_; }
    bool SetOldDueDate(const HCDateEx& prmDate) { return Assign(oldDueDate_, prmDate); }
    const HCDateEx& GetOldStartDate() const { return oldStartDate_; }
    bool SetOldStartDate(const HCDateEx& prmDate) { return Assign(oldStartDate_, prmDate); }
    const HCString& GetPONumber() const { return poNumber_; }
    bool SetPONumber(const HCString& prmNumber) { return Assign(poNumber_, prmNumber); }
    int32_t GetPOPosition() const { return poPosition_; }
    bool SetPOPosition(int32_t prmPosition) { return Assign(poPosition_, prmPosition); }

    // Not owned; SetSalesOrderP is the member that changes it.
    PDSalesOrder* GetSalesOrderP() const { return salesOrderP_; }
    // Relation setter over the line's list of supplier kanbans.
    bool SetSalesOrderP(PDSalesOrder* prmSalesOrderP);

private:
    // By size, so that no bytes go to padding: a plant holds hundreds of thousands of these.
    PDSalesOrder* salesOrderP_ = nullptr;
    // Default HCDouble values until the quantities are set.
    HCDouble availableQuantity_;
    HCDouble acknowledgedQuantity_;
    HCDouble shippedQuantity_;
    // The receipt, shipment and acknowledgement dates start at the minimum value until they are
    // set.
    HCDateTimeEx receiptDate_ = HCDateTimeEx::minimum;
    PDSharedText supplierCode_;
    PDSharedText supplierName_;
    PDSharedText poNumber_;
    HCDateEx shippedDate_ = HCDateEx::minimum;
    HCDateEx ackDate_ = HCDateEx::minimum;
    // The previous dates start at day number 0 rather than at the minimum.
    HCDateEx oldDueDate_ = HCDateEx::FromDayNumber(0);
    HCDateEx oldStartDate_ = HCDateEx::FromDayNumber(0);
    // Zero until an order position is set.
    int32_t poPosition_ = 0;
};
