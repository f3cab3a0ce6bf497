#pragma once
// Keeps no objects: books the completions the ERP's schedule history reports for the board date
// on the production cells' day records, by the policy of the completed kanban (from the model, or
// from the kanban history when the model no longer holds it).
//
// A history record whose cell is unknown, or whose cell has no staffing on the board date, is
// logged and skipped: one bad record does not keep the server from starting.
#include "PDBOIClass.h"
#include "PDBOIDateConverter.h"

class PDBOICompleteSchedule : public PDBOIClass
{
public:
    static constexpr const wchar_t* theKanbanHistoryProgId = L"Q77bkvkanKanbanHistory.KanbanHistoryManager";

    PDBOICompleteSchedule(PDMeta* prmMetaP, int32_t prmClsId);
    // A class without objects: a failed check, and none.
    PDObj* NewObject(const bool& prmReuse) override;
    // The schedule-history manager, then the kanban-history manager (0x800C0112 with the ProgID).
    void Initialize() override;
    IDispatch* GetKanbanHistoryP() const { return kanbanHistoryP_.get(); }

    // The policy of a completion (10 or 20); false when neither the model nor the kanban history
    // knows the kanban (logged at level 2).
    bool FindPolicy(const HCString& prmKanbanId, int32_t prmSeqNo, IDispatch* prmDateP, int32_t& prmPolicy);

protected:
    std::vector<Variant> QueryArguments() const override;
    void BeginLoad() override;
    void LoadRecord(IDispatch* prmRecordP) override;

private:
    HCDateEx boardDate_;
    ComPtr<IPDDateConverter> converterP_;
    ComPtr<IDispatch> kanbanHistoryP_;
};
