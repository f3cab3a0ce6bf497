#pragma once
// A kanban: one card of the plant's pull system, a quantity of an item made by a production cell
// or bought from a supplier. Kanban id and sequence number are its key. Kanbans form a dependency
// tree: a kanban may depend on a parent production kanban.
#include "interface/OstrelCodes.h"
#include "model/PDObj.h"
#include "model/PDSharedText.h"

#include "halcyn/HCDateEx.h"
#include "halcyn/HCDateTimeEx.h"
#include "halcyn/HCDouble.h"
#include "halcyn/HCPointerVector.h"
#include "halcyn/HCString.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

class PDItem;
class PDProductionKanban;
class PDSalesOrder;

enum PDReplenishmentPolicy : int32_t
{
    PD_REPLENISHMENT = 10,
    PD_ONE_TIME = 20
};

class PDKanban : public PDObj
{
public:
    PDKanban() = default;

    // Leaves its parent's children and lets its own children go.
    void Unlink() override;

    bool GetIsReplenishment() const { return policy_ == PD_REPLENISHMENT; }
    bool GetIsOneTime() const { return policy_ == PD_ONE_TIME; }
    virtual bool GetIsProduction() const = 0;
    virtual bool GetIsSupplier() const = 0;
    // The code the kanban comes from: its cell's code, or its supplier's.
    virtual const HCString& GetPointOfOriginCode() const = 0;
    virtual const HCString& GetPointOfOriginName() const = 0;
    virtual HCDateEx GetShippedDate() const = 0;
    virtual HCDateEx GetAckDate() const = 0;
    virtual HCDateTimeEx GetReceiptDate() const = 0;
    virtual HCDateTimeEx GetCompleteDate() const = 0;
    const HCDateTimeEx& GetReleaseDate() const { return releaseDate_; }
    virtual int32_t GetKanbanType() const = 0;
    // The kanban's line of the kanban-detail document.
    virtual HCString GetXML() const = 0;

    const HCDateEx& GetDueDate() const { return dueDate_; }
    bool SetDueDate(const HCDateEx& prmDate) { return Assign(dueDate_, prmDate); }
    const HCDateEx& GetStartDate() const { return startDate_; }
    bool SetStartDate(const HCDateEx& prmDate) { return Assign(startDate_, prmDate); }
    bool SetReleaseDate(const HCDateTimeEx& prmDateTime) { return Assign(releaseDate_, prmDateTime); }
    const HCString& GetKanbanId() const { return kanbanId_; }
    bool SetKanbanId(const HCString& prmKanbanId) { return Assign(kanbanId_, prmKanbanId); }
    uint32_t GetSeqNo() const { return seqNo_; }
    bool SetSeqNo(uint32_t prmSeqNo) { return Assign(seqNo_, prmSeqNo); }
    const HCDouble& GetQuantity() const { return quantity_; }
    bool SetQuantity(const HCDouble& prmQuantity) { return Assign(quantity_, prmQuantity); }
    const HCString& GetWarehouse() const { return warehouse_; }
    bool SetWarehouse(const HCString& prmWarehouse) { return Assign(warehouse_, prmWarehouse); }
    // The kanban's own status (10 empty to 50 available); -1 until set.
    int32_t GetStatus() const { return kanbanStatus_; }
    bool SetStatus(int32_t prmStatus) { return Assign(kanbanStatus_, prmStatus); }
    int32_t GetCategory() const { return category_; }
    bool SetCategory(int32_t prmCategory) { return Assign(category_, prmCategory); }
    const HCString& GetReasonCode() const { return reasonCode_; }
    bool SetReasonCode(const HCString& prmCode) { return Assign(reasonCode_, prmCode); }
    // A code of the reason-code table.
    const HCString& GetSalesOrderPriority() const { return salesOrderPriority_; }
    bool SetSalesOrderPriority(const HCString& prmCode) { return Assign(salesOrderPriority_, prmCode); }
    int32_t GetPolicy() const { return policy_; }
    bool SetPolicy(int32_t prmPolicy) { return Assign(policy_, prmPolicy); }
    // The time of the last accepted change; the minimum date-time when never changed. The database
    // of the kanban's class learns each new one.
    const HCDateTimeEx& GetLastUpdate() const { return lastUpdate_; }
    bool SetLastUpdate(const HCDateTimeEx& prmTime);
    // Stamps the kanban with a change of its own, past its last one: the kanban, or one of its
    // schedules, left the model, and the boards that listed it (the status board's row, the
    // dependency tree) must learn it though no field of it changed.
    void Touch();
    // The reservation by a planner's request.
    bool IsBeingScheduled() const { return beingScheduled_; }
    bool SetBeingScheduled(bool prmBeingScheduled) { return Assign(beingScheduled_, prmBeingScheduled); }
    int32_t GetRequestNumber() const { return requestNumber_; }
    bool SetRequestNumber(int32_t prmNumber) { return Assign(requestNumber_, prmNumber); }
    // The parent's key as the back end read it.
    const HCString& GetParentKanbanId() const { return parentKanbanId_; }
    bool SetParentKanbanId(const HCString& prmKanbanId) { return Assign(parentKanbanId_, prmKanbanId); }
    uint32_t GetParentSeqNo() const { return parentSeqNo_; }
    bool SetParentSeqNo(uint32_t prmSeqNo) { return Assign(parentSeqNo_, prmSeqNo); }

    PDItem* GetItemP() const { return itemP_; }
    // Relation setter over the item's list of kanbans.
    bool SetItemP(PDItem* prmItemP);
    // The production kanban this one depends on.
    PDProductionKanban* GetParentP() const { return parentP_; }
    // Relation setter over the parent's children.
    bool SetParentP(PDProductionKanban* prmParentP);
    uint32_t GetNbChildren() const { return static_cast<uint32_t>(GetChildrenPV().size()); }
    // None, after a logged check, past the last child.
    PDKanban* GetChild(uint32_t prmIth) const;
    HCPointerVector<PDKanban>& GetChildrenPV();
    const HCPointerVector<PDKanban>& GetChildrenPV() const
    {
        return childrenPV_ ? *childrenPV_ : noChildren_;
    }
    // True when the kanban was a child of this one.
    bool RemoveChild(PDKanban* prmKanbanP);

    // "id:sequence", the detail text of the planner checks' exceptions.
    HCString GetKeyText() const;
    // The descriptions the boards show beside the reason code and the priority code: the loaded
    // reason code's description, empty for an empty or unknown code.
    HCString GetReasonDescription() const { return ReasonDescription(reasonCode_); }
    HCString GetPriorityDescription() const { return ReasonDescription(salesOrderPriority_); }
    // The description of a reason code; empty for an empty or unknown code.
    HCString ReasonDescription(const HCString& prmCode) const;
    // The category as a filter bit: 10, 20, 30, 40 give 1, 2, 4, 8; any other gives 10, after a
    // logged check.
    int32_t GetCategoryMask() const;
    // The same rule without the check.
    static int32_t CategoryMask(int32_t prmCategory);
    static constexpr int32_t unknownCategoryMask = 10;
    // The refusals before a planner changes the kanban, one set and order for each change; the
    // first that fails throws. A move names the kanban by its key text in each: changed since the
    // client's stamp, not a production kanban, completed, reserved by the scheduler assistant.
    void CheckCanSchedule(const HCDateTimeEx& clientStamp) const;
    // A hold or release, a booked quantity and a completion name the kanban's id, as the client's
    // messages for them read. Hold: completed, reserved, changed;
    // booked quantity: completed, changed; completion: reserved, changed.
    void CheckCanHold(const HCDateTimeEx& prmClientStamp) const;
    void CheckCanBookQuantity(const HCDateTimeEx& prmClientStamp) const;
    void CheckCanComplete(const HCDateTimeEx& prmClientStamp) const;
    // A supplier kanban has no cell to hold, book or count it on: refused with its key text.
    void CheckIsProduction() const;

protected:
    // What the detail line of each kind of kanban writes in its own way.
    struct XMLQuantity
    {
        const wchar_t* name;
        HCDouble value;
    };
    struct XMLVariant
    {
        std::vector<XMLQuantity> quantities; // the attributes between Quantity and Type
        HCDouble remainingQuantity;
        const PDSalesOrder* salesOrderP;
        HCString poNumber;
        int32_t poPosition;
    };
    HCString FormatXML(const XMLVariant& prmVariant) const;

private:
    enum class Refusal
    {
        changed,
        notProduction,
        completed,
        reserved
    };
    // The refusals in the order given; prmNamesKey: every one names the key text, else the
    // kanban's id.
    void Refuse(const HCDateTimeEx& prmClientStamp, bool prmNamesKey,
                std::initializer_list<Refusal> prmRefusals) const;

    // By size, so that no bytes go to padding: a plant holds hundreds of thousands of these.
    HCDateEx dueDate_ = HCDateEx::minimum;
    HCDateEx startDate_ = HCDateEx::minimum;
    uint32_t seqNo_ = 0;
    int32_t kanbanStatus_ = -1;
    int32_t category_ = 10;
    int32_t policy_ = 0;
    int32_t requestNumber_ = 0;
    uint32_t parentSeqNo_ = 0;
    bool beingScheduled_ = false;
    HCDateTimeEx releaseDate_ = HCDateTimeEx::minimum;
    HCDateTimeEx lastUpdate_ = HCDateTimeEx::minimum;
    HCDouble quantity_;
    PDItem* itemP_ = nullptr;
    PDProductionKanban* parentP_ = nullptr;
    PDSharedText kanbanId_;
    PDSharedText warehouse_;
    PDSharedText reasonCode_;
    PDSharedText salesOrderPriority_;
    PDSharedText parentKanbanId_;
    // Made with the first child: most kanbans never have one.
    std::unique_ptr<HCPointerVector<PDKanban>> childrenPV_;
    static const HCPointerVector<PDKanban> noChildren_;
};
