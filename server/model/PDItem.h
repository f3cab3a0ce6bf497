#pragma once
// An item, with the production and supplier kanbans that carry it.
#include "model/PDObj.h"
#include "model/PDSharedText.h"

#include "halcyn/HCDouble.h"
#include "halcyn/HCPointerVector.h"
#include "halcyn/HCString.h"
#include "halcyn/HMClassPool.h"

#include <cstdint>

class PDKanban;

enum PDItemType : int32_t
{
    PD_MANUFACTURED = 10,
    PD_PURCHASED = 20
};

class PDItem : public PDObj
{
public:
    PDItem() = default;
    // Plants hold tens of thousands of them.
    HM_POOLED_CLASS(PDItem)

    void WriteDumpLine(std::wostream& prmStream) const override;

    // Kanbans in key order.
    void Resolve() override;
    // Every kanban of the item leaves the database with it.
    void Unlink() override;

    const HCString& GetCode() const { return code_; }
    bool SetCode(const HCString& prmCode) { return Assign(code_, prmCode); }
    const HCString& GetDescription() const { return description_; }
    bool SetDescription(const HCString& prmDescription) { return Assign(description_, prmDescription); }
    const HCString& GetWarehouse() const { return warehouse_; }
    bool SetWarehouse(const HCString& prmWarehouse) { return Assign(warehouse_, prmWarehouse); }
    int32_t GetItemType() const { return itemType_; }
    bool SetItemType(int32_t prmType) { return Assign(itemType_, prmType); }
    const HCDouble& GetLeadTime() const { return leadTime_; }
    bool SetLeadTime(const HCDouble& prmLeadTime) { return Assign(leadTime_, prmLeadTime); }
    int32_t GetLeadTimeUnit() const { return leadTimeUnit_; }
    bool SetLeadTimeUnit(int32_t prmUnit) { return Assign(leadTimeUnit_, prmUnit); }

    HCPointerVector<PDKanban>& GetKanbanPV() { return kanbanPV_; }
    const HCPointerVector<PDKanban>& GetKanbanPV() const { return kanbanPV_; }
    // With all set every kanban leaves the database and the list empties; otherwise the kanban
    // leaves the list. False when it was not listed.
    bool RemoveKanban(PDKanban* prmKanbanP, const bool& all);

    // The opening element of the item in the line-balance document.
    HCString GetXML() const;

private:
    // The type in the bytes after the object's status, so that no bytes go to padding.
    int32_t itemType_ = PD_MANUFACTURED;
    HCString code_;
    HCString description_;
    PDSharedText warehouse_;
    HCPointerVector<PDKanban> kanbanPV_;
    HCDouble leadTime_;
    int32_t leadTimeUnit_ = 0;
};
