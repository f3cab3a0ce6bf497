/*
 * Books completed production time from the ERP's schedule history onto production cells. At load,
 * BeginLoad fixes the board date, creates a fresh date converter and hands the bus component to
 * the kanban-history component. QueryArguments then asks for that day's history, and LoadRecord
 * books each record. During a refresh, GetNetList reads the period's days and turns each
 * completion inside [from, to) into an insert notification, which ApplyNotification books later.
 * Both paths go through FindPolicy and BookOnce, and they share booked_, so a completion reached
 * by both is booked only once.
 */
#include "boi/PDBOICompleteSchedule.h"

#include "boi/PDBOIDatabase.h"
#include "model/PDDatabase.h"
#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDFunctions.h"
#include "model/PDLog.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDTimer.h"

#include "erp/dispids/KanbanHistory.h"
#include "erp/dispids/ScheduleHistory.h"

#include <climits>

namespace D = ErpDispid;

#define PD_SOURCE L"BOIClasses/Src/PDBOICompleteSchedule"

PDBOICompleteSchedule::PDBOICompleteSchedule(PDMeta* prmMetaP, int32_t prmClsId)
    : PDBOIClass(prmMetaP, prmClsId, L"Q77bkvpcdScheduleHistory.ScheduleHistoryManager",
                 D::ScheduleHistory::BusComponent, D::ScheduleHistory::Load, D::ScheduleHistory::End)
{
}

PDObj* PDBOICompleteSchedule::NewObject(const bool&)
{
    // If the assertion macro returns, the caller gets null.
    PD_ASSERT_FAILED();
    return nullptr;
}

void PDBOICompleteSchedule::Initialize()
{
    PDBOIClass::Initialize();
    // The kanban-history component backs FindPolicy when the model lacks a kanban. It is created
    // once here and is not reset anywhere in this class.
    PDBOIDispatch::CreateComponent(theKanbanHistoryProgId, kanbanHistoryP_);
}

void PDBOICompleteSchedule::BeginLoad()
{
    // The board date is read once per load, and QueryArguments uses it for both ends of the day
    // range.
    GetCurrentDate(boardDate_);
    // Reset followed by OwnConverter gives each load a new converter instead of one left over from
    // an earlier pass.
    converterP_.Reset();
    OwnConverter();
    const PDBOIDatabase* databaseP = GetBOIDatabaseP();
    // Without a BOI database, the kanban history is handed an empty bus component.
    const HCString busComponent = databaseP != nullptr ? databaseP->GetBusComponent() : HCString();
    // The kanban history hears the BusComponent first; the schedule history's load follows.
    PDBOIDispatch::Call(kanbanHistoryP_.get(), ErpDispid::KanbanHistory::BusComponent,
                        {Variant(busComponent.str())});
}

std::vector<Variant> PDBOICompleteSchedule::QueryArguments() const
{
    // Both bounds are the board date, so the query covers a single day.
    const HCString today = boardDate_.AsString(L"%Y-%m-%d");
    return HistoryArguments(today, today);
}

std::vector<Variant> PDBOICompleteSchedule::HistoryArguments(const HCString& prmFirstDay,
                                                             const HCString& prmLastDay) const
{
    // The converter must already exist: BeginLoad and GetNetList both create it before this is
    // called.
    const ComPtr<IDispatch> fromP = PDBOIDateConverter::ToDate(converterP_.get(), L"1900/01/01 00:00:00");
    const ComPtr<IDispatch> toP = PDBOIDateConverter::ToDate(converterP_.get(), L"2038/01/01 00:00:00");
    // The day range goes in the fifth and sixth places, between constant arguments that are passed
    // as they stand.
    return {Variant(L""),
            Variant(L"ZZZZZZZZZZZZ"),
            Variant(int32_t{0}),
            Variant(int32_t{999}),
            Variant(prmFirstDay.str()),
            Variant(prmLastDay.str()),
            Variant(int32_t{0}),
            Variant(int32_t{999}),
            PDBOIDispatch::ObjectArgument(fromP.get()),
            PDBOIDispatch::ObjectArgument(toP.get())};
}

IPDDateConverter* PDBOICompleteSchedule::OwnConverter()
{
    // The converter is created only when absent, so repeated calls share one converter until a
    // Reset.
    if (!converterP_)
        PDBOIDispatch::CreateComponent(PDBOIDateConverter::theProgId, converterP_);
    return converterP_.get();
}

bool PDBOICompleteSchedule::FindPolicy(const HCString& prmKanbanId, int32_t prmSeqNo, IDispatch* prmDateP,
                                       int32_t& prmPolicy)
{
    // A production kanban still in the model gives its own policy without any ERP call. A kanban
    // that is found but is not a production kanban falls through to the history.
    if (auto* kanbanP = dynamic_cast<PDProductionKanban*>(
            GetDatabaseP()->FindKanban(prmKanbanId, static_cast<uint32_t>(prmSeqNo))))
    {
        prmPolicy = kanbanP->GetPolicy();
        return true;
    }
    // The kanban history is searched by id, sequence number and the completion date object.
    const ComPtr<IDispatch> historyP = PDBOIDispatch::Object(
        kanbanHistoryP_.get(), ErpDispid::KanbanHistory::Find,
        {Variant(prmKanbanId.str()), Variant(prmSeqNo), PDBOIDispatch::ObjectArgument(prmDateP)});
    if (!historyP)
    {
        LogMessage(HCString::Formatted(L"Complete Schedule without kanban or kanbanHistory: %s:%d",
                                       prmKanbanId.c_str(), static_cast<int>(prmSeqNo)),
                   2);
        return false;
    }
    const int32_t type = PDBOIDispatch::Long(historyP.get(), ErpDispid::KanbanHistory::ktyp);
    // History type 10 or 30 maps to replenishment, and every other type maps to one-time.
    prmPolicy = type == 10 || type == 30 ? PD_REPLENISHMENT : PD_ONE_TIME;
    return true;
}

void PDBOICompleteSchedule::LoadRecord(IDispatch* prmRecordP)
{
    const HCString cellCode = PDBOIDispatch::Text(prmRecordP, D::ScheduleHistory::cell);
    PDProductionCell* cellP = GetDatabaseP()->FindProductionCell(cellCode);
    // An unknown cell is logged and returned from, not thrown, so the load goes on with the next
    // record.
    if (cellP == nullptr)
    {
        LogMessage(HCString(L"Completed schedule skipped, unknown production cell: ") + cellCode, 1);
        return;
    }
    const HCString kanbanId = PDBOIDispatch::Text(prmRecordP, D::ScheduleHistory::kbid);
    const int32_t seqNo = PDBOIDispatch::Long(prmRecordP, D::ScheduleHistory::kbsq);
    const ComPtr<IDispatch> dateP =
        PDBOIDispatch::Object(prmRecordP, D::ScheduleHistory::cdatObject, {}, DISPATCH_PROPERTYGET);
    int32_t policy = 0;
    // FindPolicy has already logged why no policy was found.
    if (!FindPolicy(kanbanId, seqNo, dateP.get(), policy))
        return;
    const int32_t flowLine = PDBOIDispatch::Long(prmRecordP, D::ScheduleHistory::flln);
    const double hours = PDBOIDispatch::Real(prmRecordP, D::ScheduleHistory::dutn);
    HCString completedAt;
    // When the time cannot be read, completedAt stays empty, and the booking key then carries an
    // empty time text.
    try
    {
        completedAt = ReadDateText(prmRecordP, D::ScheduleHistory::cdat);
    }
    catch (const ComError&)
    {
        // Booked all the same; only its match with the change list is lost.
    }
    try
    {
        BookOnce({completedAt.str(), cellCode.str(), kanbanId.str(), seqNo, flowLine}, cellP, hours, policy);
    }
    catch (const PDException& e)
    {
        // Only a missing resource on the board date is tolerated here; any other model error
        // aborts the load.
        if (e.GetCode() != PD_E_NO_EFFECTIVE_RESOURCE)
            throw;
        LogMessage(HCString::Formatted(
                       L"Completed schedule skipped, %s:%d on cell %s: no staffing on the board date",
                       kanbanId.c_str(), static_cast<int>(seqNo), cellCode.c_str()),
                   1);
    }
}

bool PDBOICompleteSchedule::BookOnce(const Completion& prmCompletion, PDProductionCell* prmCellP,
                                     double prmHours, int32_t prmPolicy)
{
    // The whole tuple is the key, so the same kanban completed at another time or on another flow
    // line is booked separately.
    if (booked_.count(prmCompletion) != 0)
        return false;
    HCDateEx boardDate;
    // The minutes go on the date GetCurrentDate gives at the time of the call, not on the
    // completion time.
    GetCurrentDate(boardDate);
    // Hours become minutes: 1.5 hours books 90.0 minutes.
    const HCDouble minutes(prmHours * 60.0);
    prmCellP->AddComplDurationInMinutes(boardDate, minutes, prmPolicy,
                                        static_cast<unsigned>(std::get<4>(prmCompletion)), false);
    // The key is recorded only after the cell accepted the minutes, so if the call above throws,
    // the completion can still be booked later.
    booked_.insert(prmCompletion);
    return true;
}

// ---- The change list

void PDBOICompleteSchedule::GetNetList(const HCDateTimeEx& prmFrom, const HCDateTimeEx& prmTo)
{
    // The query asks for whole local days; the exact time window is applied per record below.
    const HCString firstDay = prmFrom.GetDate(HCTimeZone::GetLocal()).AsString(L"%Y-%m-%d");
    const HCString lastDay = prmTo.GetDate(HCTimeZone::GetLocal()).AsString(L"%Y-%m-%d");
    PDTimer timer;
    // A new converter for every pass, as in BeginLoad.
    converterP_.Reset();
    OwnConverter();
    HandBusComponent();
    // A completion before the period is never asked for again.
    const HCString fromText = prmFrom.AsString(L"%Y/%m/%d %H:%M:%S", HCTimeZone::GetLocal());
    // Keys sort by time text first, and the zero-padded format sorts like time. lower_bound with
    // empty strings and INT32_MIN finds the first key whose text equals fromText, so those keys
    // are kept. Every earlier text, including an empty one, is dropped.
    booked_.erase(booked_.begin(),
                  booked_.lower_bound(Completion{fromText.str(), L"", L"", INT32_MIN, INT32_MIN}));
    const ComPtr<IDispatch> enumerationP =
        PDBOIDispatch::Object(GetManagerP(), D::ScheduleHistory::Load, HistoryArguments(firstDay, lastDay));
    ForEachElement(
        PDBOIDispatch::Required(enumerationP),
        [&](IDispatch* prmRecordP)
        {
            HCString completedAt;
            // An unreadable or unparsable time becomes the minimum, which the window check rejects
            // unless prmFrom is itself the minimum.
            HCDateTimeEx completion = HCDateTimeEx::minimum;
            try
            {
                completedAt = ReadDateText(prmRecordP, D::ScheduleHistory::cdat);
                if (!completion.FromString(completedAt, L"%Y/%m/%d %H:%M:%S", HCTimeZone::GetLocal()))
                    completion = HCDateTimeEx::minimum;
            }
            catch (const ComError&)
            {
                completion = HCDateTimeEx::minimum;
            }
            // The window is half-open: a completion exactly at prmTo is left for the next pass,
            // whose period starts there.
            if (completion < prmFrom || completion >= prmTo)
                return;
            // Cell, kanban and sequence number form the key; flow line, hours and the raw time
            // text travel as values for ApplyNotification.
            auto notificationP = std::make_unique<PDNotification>(GetClsId(), PD_NOTIFY_INSERT);
            notificationP->SetKeyField(
                L"cell", Variant(PDBOIDispatch::Text(prmRecordP, D::ScheduleHistory::cell).str()));
            notificationP->SetKeyField(
                L"kbid", Variant(PDBOIDispatch::Text(prmRecordP, D::ScheduleHistory::kbid).str()));
            notificationP->SetKeyField(L"kbsq",
                                       Variant(PDBOIDispatch::Long(prmRecordP, D::ScheduleHistory::kbsq)));
            notificationP->SetValueField(L"flln",
                                         Variant(PDBOIDispatch::Long(prmRecordP, D::ScheduleHistory::flln)));
            notificationP->SetValueField(L"dutn",
                                         Variant(PDBOIDispatch::Real(prmRecordP, D::ScheduleHistory::dutn)));
            notificationP->SetValueField(L"cdat", Variant(completedAt.str()));
            // Released into the database's queue, where it stays until it is applied or cleared.
            GetDatabaseP()->AddNotification(notificationP.release());
        });
    PDBOIDispatch::Call(GetManagerP(), D::ScheduleHistory::End);
    timer.LogElapsed(HCString::Formatted(L"Get %-18s", GetDisplayName()), 2, false);
}

void PDBOICompleteSchedule::ApplyNotification(PDNotification* prmNotificationP)
{
    PDTimer timer;
    const PDNotification::FieldMap& keys = prmNotificationP->GetKeyFields();
    const PDNotification::FieldMap& values = prmNotificationP->GetValueFields();
    const HCString cellCode = FieldText(keys, L"cell");
    const HCString kanbanId = FieldText(keys, L"kbid");
    const int32_t seqNo = FieldLong(keys, L"kbsq");
    const HCString completedAt = FieldText(values, L"cdat");
    // Unlike LoadRecord, an unknown cell throws here, failing only this notification;
    // ApplyNotifications logs it and goes on.
    PDProductionCell* cellP = RequireProductionCell(cellCode);
    // The kanban history is searched with a date object rebuilt from the notification's time text.
    const ComPtr<IDispatch> dateP = PDBOIDateConverter::ToDate(OwnConverter(), completedAt);
    int32_t policy = 0;
    // This logs only when a policy was found and the completion was already booked, for example by
    // the load of the same day. A missing policy was already logged by FindPolicy.
    if (FindPolicy(kanbanId, seqNo, dateP.get(), policy) &&
        !BookOnce({completedAt.str(), cellCode.str(), kanbanId.str(), seqNo, FieldLong(values, L"flln")},
                  cellP, FieldReal(values, L"dutn"), policy))
        LogMessage(HCString::Formatted(L"Completed schedule %s:%d on cell %s at %s booked before",
                                       kanbanId.c_str(), static_cast<int>(seqNo), cellCode.c_str(),
                                       completedAt.c_str()),
                   2);
    timer.LogElapsed(HCString::Formatted(L"NetList Call End %-18s", GetDisplayName()), 2, false);
}
