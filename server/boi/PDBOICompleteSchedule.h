#pragma once
// Keeps no objects: books the completions the ERP's schedule history reports for the board date
// on the production cells' day records, by the policy of the completed kanban (from the model, or
// from the kanban history when the model no longer holds it).
//
// A history record whose cell is unknown, or whose cell has no staffing on the board date, is
// logged and skipped: one bad record does not keep the server from starting.
//
// Each completion (cell, kanban, flow line, completion time) is booked once: the load and the
// change list remember what they booked, so a completion met by both counts once.
#include "boi/PDBOIClass.h"
#include "boi/PDBOIDateConverter.h"

#include <set>
#include <string>
#include <tuple>

class PDBOICompleteSchedule : public PDBOIClass
{
public:
    static constexpr const wchar_t* theKanbanHistoryProgId = L"Q77bkvkanKanbanHistory.KanbanHistoryManager";

    PDBOICompleteSchedule(PDMeta* prmMetaP, int32_t prmClsId);
    // A class without objects: a failed check, and none.
    PDObj* NewObject(const bool& prmReuse) override;
    // The schedule-history manager, then the kanban-history manager (0x800C0112 with the ProgID).
    void Initialize() override;

    // The policy of a completion (10 or 20); false when neither the model nor the kanban history
    // knows the kanban (logged at level 2).
    bool FindPolicy(const HCString& prmKanbanId, int32_t prmSeqNo, IDispatch* prmDateP, int32_t& prmPolicy);

    // One insert notification per completion of the period's days whose completion time lies in
    // [prmFrom, prmTo); the completion time is read in the local zone, as the period is.
    void GetNetList(const HCDateTimeEx& prmFrom, const HCDateTimeEx& prmTo) override;
    // Books the completion on its cell's board date, unless it was booked before. A cell the model
    // lacks: 0x800C0101 with its code.
    void ApplyNotification(PDNotification* prmNotificationP) override;

protected:
    std::vector<Variant> QueryArguments() const override;
    void BeginLoad() override;
    void LoadRecord(IDispatch* prmRecordP) override;

private:
    // Completion time text (first: the key sorts by time), cell, kanban id, sequence number, flow line.
    using Completion = std::tuple<std::wstring, std::wstring, std::wstring, int32_t, int32_t>;
    // The ten arguments of the schedule-history query for the days, both as "%Y-%m-%d".
    std::vector<Variant> HistoryArguments(const HCString& prmFirstDay, const HCString& prmLastDay) const;
    // Books the minutes on the cell's board date once per completion; false when booked before.
    bool BookOnce(const Completion& prmCompletion, PDProductionCell* prmCellP, double prmHours,
                  int32_t prmPolicy);
    IPDDateConverter* OwnConverter();

    HCDateEx boardDate_;
    std::set<Completion> booked_;
    ComPtr<IPDDateConverter> converterP_;
    ComPtr<IDispatch> kanbanHistoryP_;
};
