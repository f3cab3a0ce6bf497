#pragma once
// Loads the schedules with nothing completed; a schedule of the board date with a completed
// quantity only books its minutes on its cell's day. Fetches the open schedule record of a kanban
// for the write-backs and re-checks, which come later and refuse with E_NOTIMPL.
#include "PDBOIClass.h"

class PDLineBalanceInfo;
class PDProductionCell;
class PDProductionKanban;
class PDSchedule;

class PDBOISchedule : public PDBOIClass
{
public:
    PDBOISchedule(PDMeta* prmMetaP, int32_t prmClsId);
    PDObj* NewObject(const bool& prmReuse) override;

    // Maps the record onto the schedule and links it to its cell, kanban and line balance. Every
    // field is read and every partner found first: a failure (0x800C0101 cell, 0x800C0105 "%s:%d"
    // kanban, 0x800C0122 "%s||%s||%s||%d||%d" line balance, a COM error) leaves the schedule as it
    // was. The schedule is not added to the database here.
    bool CopyFromTRV(PDSchedule* prmScheduleP, IDispatch* prmRecordP);
    // The BusComponent, then the kanban's open schedule record; none when the ERP has none.
    ComPtr<IDispatch> FetchScheduleRecord(const HCString& prmKanbanId, int32_t prmKanbanSeqNo);

    void CompletedQuantity(PDSchedule* prmScheduleP, double prmQuantity, int32_t prmFlowLine,
                           double& prmCompleteDuration);
    void SetLineBalance(PDProductionCell* prmCellP, const HCDateEx& prmDate,
                        PDLineBalanceInfo* prmLineBalanceP, const HCString& prmItemCode);

protected:
    std::vector<Variant> QueryArguments() const override;
    void BeginLoad() override;
    void LoadRecord(IDispatch* prmRecordP) override;

private:
    // The line balance of the id on the cell: on a multi-model cell the one of the kanban's item.
    PDLineBalanceInfo* FindLineBalance(PDProductionCell* prmCellP, const HCString& prmLineBalanceId,
                                       const PDProductionKanban* prmKanbanP) const;

    HCDateEx boardDate_;
};
