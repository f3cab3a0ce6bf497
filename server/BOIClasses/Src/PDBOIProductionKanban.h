#pragma once
// Loads the production kanbans; re-reads one kanban's ERP record before a write-back (a kanban the
// ERP no longer has leaves the model) and loads a kanban the model lacks with the parents it lacks.
// The write-backs themselves come later and refuse with E_NOTIMPL.
#include "PDBOIClass.h"

class PDProductionKanban;

class PDBOIProductionKanban : public PDBOIClass
{
public:
    PDBOIProductionKanban(PDMeta* prmMetaP, int32_t prmClsId);
    PDObj* NewObject(const bool& prmReuse) override;

    // Maps the record onto the kanban and links it to its item, sales-order line and cell. Every
    // field is read and every partner found before anything is assigned: a failure (0x800C0103
    // item, 0x800C011E "%s:%d" sales-order line, 0x800C0126 "%s||%s||%d" cell of a kanban that must
    // have one, or a COM error) leaves the kanban as it was.
    bool CopyFromTRV(PDProductionKanban* prmKanbanP, IDispatch* prmRecordP);
    // The kanban's current ERP record. A kanban the ERP no longer has leaves the model (its
    // schedules, cell, sales-order line and both kanban indexes) and 0x800C0105 with its key follows.
    void LoadKanban(PDProductionKanban* prmKanbanP, ComPtr<IDispatch>& prmRecordP);
    // Creates the kanban of the key from its full ERP record (its item loaded first when the model
    // lacks it), then the parents the model lacks in the same way. A key the ERP does not know:
    // 0x800C0105 "%s:%d"; kanbans created before stay.
    bool LoadKanbanTreeIntoMemory(const HCString& prmKanbanId, int32_t prmSeqNo);

    long HoldKanban(PDProductionKanban* prmKanbanP, const HCString& prmReasonCode, bool& prmHold);
    void CompleteKanban(PDProductionKanban* prmKanbanP, double prmQuantity);

protected:
    std::vector<Variant> QueryArguments() const override;
    void LoadRecord(IDispatch* prmRecordP) override;

private:
    // The record of the key; none when the ERP has none.
    ComPtr<IDispatch> FetchKanbanRecord(const HCString& prmKanbanId, int32_t prmSeqNo) const;
};
