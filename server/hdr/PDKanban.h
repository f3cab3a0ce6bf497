#pragma once
// A kanban: one card of the plant's pull system, a quantity of an item made by a production cell
// or bought from a supplier. Kanban id and sequence number are its key.
#include "PDObj.h"

#include "halcyn/HCString.h"

#include <cstdint>

class PDItem;

enum PDKanbanCategory : int32_t
{
    // A production kanban of this category may lack a production cell.
    PD_CAT_NO_FILL = 30
};

class PDKanban : public PDObj
{
public:
    PDKanban() = default;

    virtual bool GetIsProduction() const = 0;
    virtual bool GetIsSupplier() const = 0;
    // The code the kanban comes from: its cell's code, or its supplier's.
    virtual const HCString& GetPointOfOriginCode() const = 0;

    const HCString& GetKanbanId() const { return kanbanId_; }
    bool SetKanbanId(const HCString& prmKanbanId) { return Assign(kanbanId_, prmKanbanId); }
    uint32_t GetSeqNo() const { return seqNo_; }
    bool SetSeqNo(uint32_t prmSeqNo) { return Assign(seqNo_, prmSeqNo); }
    const HCString& GetWarehouse() const { return warehouse_; }
    bool SetWarehouse(const HCString& prmWarehouse) { return Assign(warehouse_, prmWarehouse); }
    // The kanban's own status (10 empty to 50 available); -1 until set.
    int32_t GetStatus() const { return kanbanStatus_; }
    bool SetStatus(int32_t prmStatus) { return Assign(kanbanStatus_, prmStatus); }
    int32_t GetCategory() const { return category_; }
    bool SetCategory(int32_t prmCategory) { return Assign(category_, prmCategory); }

    PDItem* GetItemP() const { return itemP_; }
    // Relation setter over the item's list of kanbans.
    bool SetItemP(PDItem* prmItemP);

private:
    HCString kanbanId_;
    uint32_t seqNo_ = 0;
    PDItem* itemP_ = nullptr;
    HCString warehouse_;
    int32_t kanbanStatus_ = -1;
    int32_t category_ = 10;
};
