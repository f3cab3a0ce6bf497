#pragma once
// Loads the production kanbans; re-reads one kanban's ERP record before a write-back (a kanban the
// ERP no longer has leaves the model), compares it with the model and loads a kanban the model lacks
// with the parents it lacks. Writes holds, releases and completions back to the ERP.
#include "boi/PDBOIKanbanLoader.h"
#include "model/PDProductionKanban.h"

class PDKanbanChange;

class PDBOIProductionKanban : public PDBOIKanbanLoader<PDProductionKanban>
{
public:
    PDBOIProductionKanban(PDMeta* prmMetaP, int32_t prmClsId);

    // Maps the record onto the kanban and links it to its item, sales-order line and cell. Every
    // field is read and every partner found before anything is assigned: a failure (0x800C0103
    // item, 0x800C011E "%s:%d" sales-order line, 0x800C0126 "%s||%s||%d" cell of a kanban that must
    // have one, or a COM error) leaves the kanban as it was.
    bool CopyFromTRV(PDProductionKanban* prmKanbanP, IDispatch* prmRecordP) override;
    // The kanban's current ERP record. A kanban the ERP no longer has leaves the model (its
    // schedules, cell, sales-order line and both kanban indexes) and 0x800C0105 with its key follows.
    void LoadKanban(PDProductionKanban* prmKanbanP, ComPtr<IDispatch>& prmRecordP);
    // Creates the kanban of the key from its full ERP record (its item loaded first when the model
    // lacks it), then the parents the model lacks in the same way. A key the ERP does not know:
    // 0x800C0105 "%s:%d"; kanbans created before stay.
    bool LoadKanbanTreeIntoMemory(const HCString& prmKanbanId, int32_t prmSeqNo);

    // Returns when the kanban agrees with its record (its hold, reason code, priority, dates,
    // quantities and status). Otherwise the model takes the ERP's state (a
    // kanban released in the ERP gets its schedule back; one held there is mapped again; one
    // completed there loses its open schedule, which the ERP deletes, and is mapped again), every
    // board that shows the kanban is stamped as by another user's change (StampShown) and
    // 0x800C010E, naming its key, follows.
    void RefreshFromTRV(PDProductionKanban* prmKanbanP, IDispatch* prmRecordP);
    // The re-check of a write-back that changes the kanban: its record loaded (LoadKanban) and
    // compared (RefreshFromTRV).
    void Recheck(PDProductionKanban* prmKanbanP);
    // Stamps, as a change another ERP user made, every board that shows the kanban: its cell's (all
    // days) and the one it left (prmFormerCellP, when the ERP moved it).
    static void StampShown(PDKanbanChange& prmChange, PDProductionKanban& prmKanban,
                           PDProductionCell* prmFormerCellP);
    // The kanban's ERP schedule into its effective schedule, or into a new one that joins the model
    // only once it is copied. No ERP schedule: nothing for a kanban with nothing left to make, else
    // 0x800C010F "CRITICAL LOGIC ERROR:" and the key text.
    void RescheduleFromTRV(PDProductionKanban* prmKanbanP);

    // Before a release, with nothing written: what the release brings back is the kanban's ERP
    // schedule, so one with quantity left that the ERP keeps none for is refused (0x800C0124, its
    // key text).
    void CheckRelease(const PDProductionKanban& prmKanban);
    // Puts the kanban on hold (prmHold true) or releases it in the ERP, after the re-checks, and
    // commits; then a release gets its schedule from the ERP. A held kanban keeps its schedule, as
    // the ERP keeps it and a load takes it. A release whose schedule another ERP user deleted after
    // the check before it (CheckRelease) is taken back in the ERP and refused as that check refuses
    // it (0x800C0124); when the ERP refuses the take-back, 0x800C010F. The on-hold flag, reason code
    // and stamps are the caller's to set. Answers 0.
    long HoldKanban(PDProductionKanban* prmKanbanP, const HCString& prmReasonCode, bool& prmHold);
    // Completes the kanban in the ERP, after the re-checks; accepted, its status is 40 and its open
    // schedules, which the ERP deletes, leave the model. Refused: 0x800C0129 with the ERP's first
    // message (or a text saying it gave none); a COM error: 0x800C0121.
    void CompleteKanban(PDProductionKanban* prmKanbanP, double prmQuantity);
    // After a write-back of the kanban: its ERP record taken whole, as the change list takes it, so
    // that the model holds what the ERP made of the change (its status, completed quantity and
    // complete date). What else differs another ERP user changed meanwhile: stamped so
    // (StampShown). A kanban the ERP no longer has, or a record the model cannot take, is left to
    // the next pass, which is requested.
    void TakeWritten(PDProductionKanban& prmKanban);
    // Checks and saves the record edits made through the manager. A check that does not answer 0
    // requests a refresh and is 0x800C0121 "status||The ERP refused to save the changes.||"; a COM
    // error is 0x800C0121 with its text.
    void CommitToTRV();

    // A change of table "kvkan120". An insert of a kanban the model holds is applied as an update
    // that always stamps; an item or parent the model lacks is loaded from the ERP; only a production
    // kanban becomes a parent. A change stamps the kanban and the cell that shows it (the cell-less
    // kanbans' stamp without one), and the one it left; a delete takes the kanban's schedules along
    // and stamps its cell.
    void ApplyNotification(PDNotification* prmNotificationP) override;

protected:
    const NetListPlan* GetNetListPlan() const override;

private:
    // Removes the kanban's open schedules from the model.
    static void RemoveOpenSchedules(PDProductionKanban& prmKanban);
    // Out of its cell's and sales-order line's lists and both indexes, then out of the database
    // with all its schedules.
    void RemoveKanban(PDProductionKanban* prmKanbanP);
    // The production kanban the kanban's parent fields name, loaded when the model lacks it; none
    // for sequence number 0, and none (after the logged check) for a kanban of another kind.
    PDProductionKanban* FindParent(const PDKanban& prmKanban);
    // The values a notification carries, onto the kanban (an insert, prmInsert, always stamps;
    // prmCreated: the insert made it).
    void UpdateFromNotification(PDProductionKanban& prmKanban, const PDNotification& prmNotification,
                                bool prmInsert, bool prmCreated);
    // The cell's own change time, or the one of the kanbans without a cell.
    void StampPlace(PDProductionCell* prmCellP, const HCDateTimeEx& prmNow) const;

    // The hold field and reason code onto the record, with the log line.
    static void WriteHold(const PDProductionKanban& prmKanban, IDispatch* prmRecordP,
                          const HCString& prmReasonCode, bool prmHold);
    // Puts the kanban back on hold with the reason code in the ERP, a refresh requested; false when
    // the ERP has it no more or refuses the write.
    bool TakeBackRelease(const PDProductionKanban& prmKanban, const HCString& prmReasonCode);
    // The record of the key; none when the ERP has none.
    ComPtr<IDispatch> FetchKanbanRecord(const HCString& prmKanbanId, int32_t prmSeqNo) const;
};
