/*
 * Books each completion reported by the schedule-history manager onto its production cell's day
 * record for the board date. BeginLoad fixes the board date, creates a date converter and hands
 * the BusComponent to the kanban-history manager. QueryArguments then uses that date and that
 * converter, so it depends on BeginLoad having run. For each record, LoadRecord finds the cell,
 * asks FindPolicy for the kanban's policy and adds the reported hours as minutes.
 */
#include "PDBOICompleteSchedule.h"

#include "PDBOIDatabase.h"
#include "PDDatabase.h"
#include "PDErrorCode.h"
#include "PDException.h"
#include "PDFunctions.h"
#include "PDLog.h"
#include "PDProductionCell.h"
#include "PDProductionKanban.h"

#define PD_SOURCE L"BOIClasses/Src/PDBOICompleteSchedule"

PDBOICompleteSchedule::PDBOICompleteSchedule(PDMeta* prmMetaP, int32_t prmClsId)
    : PDBOIClass(prmMetaP, prmClsId, L"Q77bkvpcdScheduleHistory.ScheduleHistoryManager", 114, 101, 120)
{
}

PDObj* PDBOICompleteSchedule::NewObject(const bool&)
{
    PD_ASSERT_FAILED();
    return nullptr;
}

void PDBOICompleteSchedule::Initialize()
{
    PDBOIClass::Initialize();
    PDBOIDispatch::CreateComponent(theKanbanHistoryProgId, kanbanHistoryP_);
}

void PDBOICompleteSchedule::BeginLoad()
{
    GetCurrentDate(boardDate_);
    // A new converter is made on every load, replacing any converter left from an earlier load.
    PDBOIDispatch::CreateComponent(PDBOIDateConverter::theProgId, converterP_);
    const PDBOIDatabase* databaseP = GetBOIDatabaseP();
    const HCString busComponent = databaseP != nullptr ? databaseP->GetBusComponent() : HCString();
    // The kanban history hears the BusComponent first; the schedule history's load follows.
    PDBOIDispatch::Call(kanbanHistoryP_.get(), 115, {Variant(busComponent.str())});
}

std::vector<Variant> PDBOICompleteSchedule::QueryArguments() const
{
    const std::wstring today = boardDate_.AsString(L"%Y-%m-%d").str();
    const ComPtr<IDispatch> fromP = PDBOIDateConverter::ToDate(converterP_.get(), L"1900/01/01 00:00:00");
    const ComPtr<IDispatch> toP = PDBOIDateConverter::ToDate(converterP_.get(), L"2038/01/01 00:00:00");
    // Today is passed as both bounds of the date pair, so only history for the board date comes
    // back; the code and number pairs span everything.
    return {Variant(L""),
            Variant(L"ZZZZZZZZZZZZ"),
            Variant(int32_t{0}),
            Variant(int32_t{999}),
            Variant(today),
            Variant(today),
            Variant(int32_t{0}),
            Variant(int32_t{999}),
            PDBOIDispatch::ObjectArgument(fromP.get()),
            PDBOIDispatch::ObjectArgument(toP.get())};
}

bool PDBOICompleteSchedule::FindPolicy(const HCString& prmKanbanId, int32_t prmSeqNo, IDispatch* prmDateP,
                                       int32_t& prmPolicy)
{
    // The dynamic_cast lets a non-production kanban found under this key fall through to the
    // history lookup.
    if (auto* kanbanP = dynamic_cast<PDProductionKanban*>(
            GetDatabaseP()->FindKanban(prmKanbanId, static_cast<uint32_t>(prmSeqNo))))
    {
        prmPolicy = kanbanP->GetPolicy();
        return true;
    }
    const ComPtr<IDispatch> historyP = PDBOIDispatch::Object(
        kanbanHistoryP_.get(), 102,
        {Variant(prmKanbanId.str()), Variant(prmSeqNo), PDBOIDispatch::ObjectArgument(prmDateP)});
    if (!historyP)
    {
        LogMessage(HCString::Formatted(L"Complete Schedule without kanban or kanbanHistory: %s:%d",
                                       prmKanbanId.c_str(), static_cast<int>(prmSeqNo)),
                   2);
        return false;
    }
    const int32_t type = PDBOIDispatch::Long(historyP.get(), 194);
    // History types 10 and 30 give replenishment; every other type, an unknown one included, gives
    // one-time.
    prmPolicy = type == 10 || type == 30 ? PD_REPLENISHMENT : PD_ONE_TIME;
    return true;
}

void PDBOICompleteSchedule::LoadRecord(IDispatch* prmRecordP)
{
    const HCString cellCode = PDBOIDispatch::Text(prmRecordP, 161);
    PDProductionCell* cellP = GetDatabaseP()->FindProductionCell(cellCode);
    if (cellP == nullptr)
    {
        LogMessage(HCString(L"Completed schedule skipped, unknown production cell: ") + cellCode, 1);
        return;
    }
    const HCString kanbanId = PDBOIDispatch::Text(prmRecordP, 107);
    const int32_t seqNo = PDBOIDispatch::Long(prmRecordP, 121);
    // The date is read as an object property and passed unchanged to the kanban-history lookup.
    const ComPtr<IDispatch> dateP = PDBOIDispatch::Object(prmRecordP, 150, {}, DISPATCH_PROPERTYGET);
    int32_t policy = 0;
    if (!FindPolicy(kanbanId, seqNo, dateP.get(), policy))
        return;
    const int32_t flowLine = PDBOIDispatch::Long(prmRecordP, 117);
    // The record gives hours; for example, 1.5 becomes 90 minutes.
    const HCDouble minutes(PDBOIDispatch::Real(prmRecordP, 155) * 60.0);
    try
    {
        cellP->AddComplDurationInMinutes(boardDate_, minutes, policy, static_cast<unsigned>(flowLine), false);
    }
    catch (const PDException& e)
    {
        // Only missing staffing on the board date is tolerated; any other PDException still stops
        // the load.
        if (e.GetCode() != PD_E_NO_EFFECTIVE_RESOURCE)
            throw;
        LogMessage(HCString::Formatted(
                       L"Completed schedule skipped, %s:%d on cell %s: no staffing on the board date",
                       kanbanId.c_str(), static_cast<int>(seqNo), cellCode.c_str()),
                   1);
    }
}
