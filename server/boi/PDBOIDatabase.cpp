/*
 * Connects the model to the ERP through COM components. It registers one BOI class per model
 * class, loads every table once, then runs refresh passes that read change lists for the period
 * since the last update. Each pass reads the ERP server time as the period's end, collects
 * notifications from every class, sorts them, and applies them under the update lock; lastUpdate_
 * moves to that time only when no row was passed over. Write-back forwards run through Written,
 * which holds a CountedWrite, and a pass whose write count moved during its read discards its
 * notifications and reads again.
 */
#include "boi/PDBOIDatabase.h"

#include "boi/PDBOIAdjustment.h"
#include "boi/PDBOICalendar.h"
#include "boi/PDBOICalendarLine.h"
#include "boi/PDBOICellAssignment.h"
#include "boi/PDBOIClass.h"
#include "boi/PDBOICompleteSchedule.h"
#include "boi/PDBOIDispatch.h"
#include "boi/PDBOIItem.h"
#include "boi/PDBOIKanban.h"
#include "boi/PDBOILineBalanceInfo.h"
#include "boi/PDBOIMixedModelCell.h"
#include "boi/PDBOIMultiModelCell.h"
#include "boi/PDBOIProductionCell.h"
#include "boi/PDBOIProductionKanban.h"
#include "boi/PDBOIReasonCode.h"
#include "boi/PDBOIResource.h"
#include "boi/PDBOISalesOrder.h"
#include "boi/PDBOISchedule.h"
#include "boi/PDBOIServerDate.h"
#include "boi/PDBOISupplierKanban.h"
#include "model/PDDBLock.h"
#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDFunctions.h"
#include "model/PDLog.h"
#include "model/PDMeta.h"
#include "model/PDNotification.h"
#include "model/PDTimer.h"

#include "com/Apartment.h"

#include "erp/dispids/NetList.h"
#include "erp/dispids/Remarks.h"

#include <algorithm>
#include <memory>
#include <optional>

#define PD_SOURCE L"Src/PDBOIDatabase"

namespace
{
template <class T> void Register(PDMeta* prmMetaP, int32_t prmClsId)
{
    // The unique_ptr frees the class if Initialize throws. Only an initialized class is pushed
    // into the meta's list, which then holds the raw pointer.
    auto classP = std::make_unique<T>(prmMetaP, prmClsId);
    classP->Initialize();
    prmMetaP->GetClassPV().push_back(classP.release());
}

template <class T> T* ClassOf(const PDMeta* prmMetaP, int32_t prmClsId)
{
    // Null when there is no meta, no class with that id, or a class that is not a T.
    return prmMetaP != nullptr ? dynamic_cast<T*>(prmMetaP->GetClassP(prmClsId)) : nullptr;
}

// The single text form for times passed to and from the converter. Its zero-padded fields make
// text order equal time order.
const wchar_t* const theTimeFormat = L"%Y/%m/%d %H:%M:%S";
// The remarks, whose hold reasons are the reason codes.
const wchar_t* const theRemarksTable = L"kvcom001";

// "kbid=K1, seqn=3": a notification's key as it reads in the log.
HCString KeyText(const PDNotification& prmNotification)
{
    // Key fields are joined with ", " in the field map's order.
    HCString text;
    for (const auto& [name, value] : prmNotification.GetKeyFields())
    {
        if (!text.empty())
            text += L", ";
        // A number (a sequence number) as its digits.
        Variant valueText(value);
        // A value that cannot be turned into a string prints as its name and an equals sign with
        // nothing after it.
        text +=
            name + L"=" +
            (SUCCEEDED(valueText.ChangeType(VT_BSTR)) ? HCString(BstrToWide(valueText.bstrVal)) : HCString());
    }
    return text;
}

// Leaves the apartment a pass entered, on every path.
struct Apartment
{
    // True only when CoInitializeEx succeeded, so a failed entry is never balanced with
    // CoUninitialize.
    bool entered;
    ~Apartment()
    {
        if (entered)
            CoUninitialize();
    }
};
} // namespace

PDBOIDatabase::PDBOIDatabase() = default;

PDBOIDatabase::~PDBOIDatabase()
{
    // No pass may use the converter or the criteria once they are gone.
    StopRefresh();
    netListCriteriaP_.Reset();
    dateConverterP_.Reset();
}

void PDBOIDatabase::SetBusComponent(const HCString& prmBusComponent)
{
    busComponent_ = prmBusComponent;
    // Each bus component gets a new date converter, which Load then uses to read the server time.
    PDBOIDispatch::CreateComponent(PDBOIDateConverter::theProgId, dateConverterP_);
}

void PDBOIDatabase::Connect(const HCString&, const HCString&, const HCString&, const HCString&,
                            const HCString&)
{
    // The connection arguments are ignored; only the object tables are created.
    CreateObjectTables();
}

void PDBOIDatabase::CreateClasses()
{
    // Registration order is the order of the meta's class list, and GetAllNetLists asks the
    // classes in that same order.
    PDMeta* metaP = GetMetaP();
    Register<PDBOIItem>(metaP, PD_CLASS_ITEM);
    Register<PDBOICalendar>(metaP, PD_CLASS_CALENDAR);
    Register<PDBOICalendarLine>(metaP, PD_CLASS_CALENDAR_LINE);
    Register<PDBOIMultiModelCell>(metaP, PD_CLASS_MULTI_MODEL_CELL);
    Register<PDBOIMixedModelCell>(metaP, PD_CLASS_MIXED_MODEL_CELL);
    Register<PDBOIProductionCell>(metaP, PD_CLASS_PRODUCTION_CELL);
    Register<PDBOICellAssignment>(metaP, PD_CLASS_CELL_ASSIGNMENT);
    Register<PDBOILineBalanceInfo>(metaP, PD_CLASS_LINE_BALANCE_INFO);
    Register<PDBOIResource>(metaP, PD_CLASS_RESOURCE);
    Register<PDBOIAdjustment>(metaP, PD_CLASS_ADJUSTMENT);
    Register<PDBOISalesOrder>(metaP, PD_CLASS_SALES_ORDER);
    Register<PDBOIProductionKanban>(metaP, PD_CLASS_PRODUCTION_KANBAN);
    Register<PDBOISupplierKanban>(metaP, PD_CLASS_SUPPLIER_KANBAN);
    Register<PDBOIKanban>(metaP, PD_CLASS_KANBAN);
    Register<PDBOISchedule>(metaP, PD_CLASS_SCHEDULE);
    Register<PDBOICompleteSchedule>(metaP, PD_CLASS_COMPLETE_SCHEDULE);
    Register<PDBOIReasonCode>(metaP, PD_CLASS_REASON_CODE);
}

HCDateTimeEx PDBOIDatabase::ReadServerTime(IPDDateConverter* prmConverterP) const
{
    HCString text;
    {
        // The server-date object lives only in this block, so it is released before the text is
        // parsed.
        PDBOIServerDate serverDate(busComponent_);
        const ComPtr<IDispatch> timeP = serverDate.GetServerTime();
        text = PDBOIDateConverter::ToText(prmConverterP, PDBOIDispatch::Required(timeP));
    }
    HCDateTimeEx time;
    // The text must match theTimeFormat in the local zone; any other text fails the load or the
    // pass.
    if (!time.FromString(text, theTimeFormat, HCTimeZone::GetLocal()))
        throw PDException(E_FAIL, HCString(L"The ERP server time does not read as a time: ") + text);
    return time;
}

void PDBOIDatabase::Load()
{
    // Log readers find these checks by file and line; both stay as they are.
    PDMeta* metaP = GetMetaP();
    if (metaP == nullptr)
        LogAssertion(L"metaP_ != NULL", PD_SOURCE, 195);
    if (metaP == nullptr || metaP->GetClassPV().size() == 0)
        LogAssertion(L"metaP_->GetClassPV().size() > 0", PD_SOURCE, 196);
    // Read before the tables: what the ERP commits while they are read comes with the first pass.
    HCDateTimeEx loadTime;
    try
    {
        loadTime = ReadServerTime(dateConverterP_.get());
    }
    catch (...)
    {
        // Every failure is passed to RethrowShortOfMemory along with a description of what was
        // being read.
        PDException::RethrowShortOfMemory(L"read the ERP's time");
    }
    // Without a meta the tables are skipped, and the assertions above have already been logged.
    if (metaP != nullptr)
        metaP->LoadAll();
    ResolveAllObjects();
    {
        std::lock_guard<std::mutex> lock(lastUpdateMutex_);
        // lastUpdate_ is shared with the refresh thread, so it is set under its mutex and only
        // after all objects are resolved.
        lastUpdate_ = loadTime;
    }
    // The refresh thread starts last, so its first pass finds lastUpdate_ already set to the load
    // time.
    StartRefreshThread();
}

HCDateTimeEx PDBOIDatabase::GetLastUpdate() const
{
    std::lock_guard<std::mutex> lock(lastUpdateMutex_);
    return lastUpdate_;
}

// ---- The refresh pass

bool PDBOIDatabase::NotificationBefore(const PDNotification* prmAP, const PDNotification* prmBP)
{
    // Sorting is by action first, then by class id. For example, deletes of classes 3 and 7 run 7
    // then 3, while inserts of the same classes run 3 then 7.
    if (prmAP->GetAction() != prmBP->GetAction())
        return prmAP->GetAction() < prmBP->GetAction();
    // Deletes go from the dependent classes down, everything else from the referenced ones up.
    if (prmAP->GetAction() == PD_NOTIFY_DELETE)
        return prmAP->GetClassId() > prmBP->GetClassId();
    return prmAP->GetClassId() < prmBP->GetClassId();
}

void PDBOIDatabase::ApplyNetList()
{
    PDTimer timer;
    try
    {
        // Every failure empties the queue and is recorded as the last refresh error, then leaves
        // as a PDException; only an unknown exception gets a fixed text.
        RunPass();
    }
    catch (const PDException& e)
    {
        ClearNotifications();
        SetLastRefreshError(e);
        throw;
    }
    catch (const ComError& e)
    {
        ClearNotifications();
        const PDException error = PDException::FromComError(e);
        SetLastRefreshError(error);
        throw error;
    }
    catch (...)
    {
        ClearNotifications();
        const PDException error(E_FAIL, L"Unknown Error in Ostrel.");
        SetLastRefreshError(error);
        throw error;
    }
    timer.LogElapsed(L"NetList time (All)", 2, true);
    // Only a pass that returned normally updates the last refresh time.
    SetLastRefresh(HCDateTimeEx::Now());
}

void PDBOIDatabase::RunPass()
{
    // Each pass enters a single-threaded apartment on its own thread, and the components below are
    // created in it.
    const HRESULT hRes = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(hRes))
        LogAssertion(L"SUCCEEDED(hRes)", PD_SOURCE, 264);
    const Apartment apartment{SUCCEEDED(hRes)};

    // The criteria are kept in a member but created anew on each pass; the period and the
    // converter live only for this pass.
    PDBOIDispatch::CreateComponent(theCriteriaProgId, netListCriteriaP_);
    ComPtr<IDispatch> periodP;
    PDBOIDispatch::CreateComponent(thePeriodProgId, periodP);
    ComPtr<IPDDateConverter> converterP;
    PDBOIDispatch::CreateComponent(PDBOIDateConverter::theProgId, converterP);

    // Rows read while a write-back ran, or before it ended, are older than what it brought into the
    // model: applied, they would take it back until the next pass. They are read again, up to the new
    // ERP time, while the write-backs go on.
    for (int read = 0; read < theMostReads; ++read)
    {
        // The write count is taken before each read. ReadAndApply returns false when the count
        // moved, and the loop tries again, up to theMostReads times.
        if (ReadAndApply(converterP.get(), periodP.get(), writes_.load(), false))
            return;
    }
    // Write-backs overtook every read: the last one holds them off, so that the pass still applies
    // what the ERP holds (a forced refresh answers only then) and its period never grows pass after
    // pass. A lock it cannot have fails the pass.
    PDDBLock update(this, PD_UPDATE);
    // The result is not checked here: this call holds the update lock for its whole read and
    // apply.
    ReadAndApply(converterP.get(), periodP.get(), writes_.load(), true);
}

bool PDBOIDatabase::ReadAndApply(IPDDateConverter* prmConverterP, IDispatch* prmPeriodP, uint64_t prmWrites,
                                 bool prmLocked)
{
    // The period runs from the last update to the ERP's current time. Both ends go through text in
    // the local zone, then back into date objects.
    const HCDateTimeEx current = ReadServerTime(prmConverterP);
    const HCDateTimeEx lastUpdate = GetLastUpdate();
    const HCString lastText = lastUpdate.AsString(theTimeFormat, HCTimeZone::GetLocal());
    const HCString currentText = current.AsString(theTimeFormat, HCTimeZone::GetLocal());
    const bool logging = PDGetLogLevel() > 0;
    const auto writeLine = [](const HCString& prmText)
    {
        HCCriticalSection::Lock lock(PDGetLogLock());
        if (std::wostream* streamP = PDGetLogStream())
            *streamP << PDLogTimeStamp().str() << prmText.str() << L'\n' << std::flush;
    };
    if (logging)
    {
        {
            HCCriticalSection::Lock lock(PDGetLogLock());
            if (std::wostream* streamP = PDGetLogStream())
                *streamP << L'\n';
        }
        writeLine(HCString(L"lastUpdate: ") + lastText);
        writeLine(HCString(L"currentDate: ") + currentText);
    }
    // Each call has date objects of its own.
    PDBOIDispatch::Call(
        prmPeriodP, ErpDispid::NetList::PeriodSetFrom,
        {PDBOIDispatch::ObjectArgument(PDBOIDateConverter::ToDate(prmConverterP, lastText).get())});
    PDBOIDispatch::Call(
        prmPeriodP, ErpDispid::NetList::PeriodSetTo,
        {PDBOIDispatch::ObjectArgument(PDBOIDateConverter::ToDate(prmConverterP, currentText).get())});
    if (logging)
    {
        const auto dateText = [&](const ComPtr<IDispatch>& prmDateP)
        { return PDBOIDateConverter::ToText(prmConverterP, PDBOIDispatch::Required(prmDateP)); };
        // For logging only: the dates rebuilt from the texts are written next to those the period
        // holds, so any difference shows in the log.
        writeLine(HCString(L"DATE 1: ") + dateText(PDBOIDateConverter::ToDate(prmConverterP, currentText)));
        writeLine(HCString(L"DATE 3: ") + dateText(PDBOIDateConverter::ToDate(prmConverterP, lastText)));
        writeLine(HCString(L"DATE 2: ") +
                  dateText(PDBOIDispatch::Object(prmPeriodP, ErpDispid::NetList::PeriodGetFrom)));
        writeLine(HCString(L"DATE 4: ") +
                  dateText(PDBOIDispatch::Object(prmPeriodP, ErpDispid::NetList::PeriodGetTo)));
    }
    PDBOIDispatch::Call(netListCriteriaP_.get(), ErpDispid::NetList::CriteriaSetPeriod,
                        {PDBOIDispatch::ObjectArgument(prmPeriodP)});

    // Reset before every read, so a row passed over in an earlier read does not affect this one.
    rowPassedOver_ = false;
    GetAllNetLists(lastUpdate, current);
    HCPointerVector<PDNotification>& queue = GetNotificationPV();
    // Sorting happens before the lock is taken, so the locked span covers only the count check and
    // the apply.
    std::sort(queue.begin(), queue.end(), NotificationBefore);
    {
        PDTimer lockedTimer;
        {
            std::optional<PDDBLock> update;
            // On the last read, RunPass already holds the lock, so it is not taken a second time.
            if (!prmLocked)
                update.emplace(this, PD_UPDATE);
            // No write-back runs now: they hold the lock. One that ran since the count was taken
            // moved it.
            if (writes_.load() != prmWrites)
            {
                ClearNotifications();
                return false;
            }
            // ApplyNotifications empties the queue on every exit.
            ApplyNotifications();
        }
        lockedTimer.LogElapsed(L"NetList database locked elapsed time", 2, true);
    }
    // lastUpdate_ is left unchanged, so the next pass starts again from the same time.
    if (rowPassedOver_)
        return true;
    std::lock_guard<std::mutex> lock(lastUpdateMutex_);
    lastUpdate_ = current;
    return true;
}

void PDBOIDatabase::GetAllNetLists(const HCDateTimeEx& prmFrom, const HCDateTimeEx& prmTo)
{
    PDMeta* metaP = GetMetaP();
    if (metaP == nullptr)
        return;
    // Every non-null class is asked in registration order, and each adds its notifications to the
    // shared queue.
    for (PDClass* classP : metaP->GetClassPV())
    {
        if (classP != nullptr)
            classP->GetNetList(prmFrom, prmTo);
    }
}

void PDBOIDatabase::ApplyNotifications()
{
    // Emptied clears the queue however the method leaves, whether by return or by an exception
    // that escapes the loop.
    struct Emptied
    {
        PDDatabase& database;
        ~Emptied() { database.ClearNotifications(); }
    } emptied{*this};
    PDMeta* metaP = GetMetaP();
    for (PDNotification* notificationP : GetNotificationPV())
    {
        PDClass* classP = metaP != nullptr ? metaP->GetClassP(notificationP->GetClassId()) : nullptr;
        // A notification for a class the meta does not know is skipped without a log line.
        if (classP == nullptr)
            continue;
        // One change that cannot be applied does not hold back the others.
        try
        {
            classP->ApplyNotification(notificationP);
        }
        catch (const PDException& e)
        {
            LogMessage(HCString::Formatted(L"NetList change of %s (%s) not applied: 0x%08X %s",
                                           classP->GetDisplayName(), KeyText(*notificationP).c_str(),
                                           static_cast<unsigned>(e.GetCode()), e.GetText().c_str()),
                       1);
            // The pass still completes and sets its refresh time; the failure is kept only as the
            // last refresh error.
            SetLastRefreshError(e);
        }
        catch (const ComError& e)
        {
            const PDException error = PDException::FromComError(e);
            LogMessage(HCString::Formatted(L"NetList change of %s (%s) not applied: 0x%08X %s",
                                           classP->GetDisplayName(), KeyText(*notificationP).c_str(),
                                           static_cast<unsigned>(error.GetCode()), error.GetText().c_str()),
                       1);
            SetLastRefreshError(error);
        }
    }
}

// ---- Documents

void PDBOIDatabase::GetReasonCodesXML(HCString& prmText)
try
{
    // Each call creates its own remarks manager and hands it the bus component.
    ComPtr<IDispatch> managerP;
    PDBOIDispatch::CreateComponent(theRemarksProgId, managerP);
    PDBOIDispatch::Call(managerP.get(), ErpDispid::Remarks::BusComponent, {Variant(busComponent_.str())});
    const ComPtr<IDispatch> enumerationP =
        PDBOIDispatch::Object(managerP.get(), ErpDispid::Remarks::Load, {Variant(L""), Variant(L"zzz")});
    PDLoadedKeys codes;
    PDBOIClass::ForEachElement(
        PDBOIDispatch::Required(enumerationP),
        [&prmText, &codes](IDispatch* prmRecordP)
        {
            // Only the hold reasons.
            if (PDBOIDispatch::Long(prmRecordP, ErpDispid::Remarks::rtyp) != 20)
                return;
            const HCString code = PDBOIDispatch::Text(prmRecordP, ErpDispid::Remarks::recoSecond);
            // Each code read is also noted in codes under the remarks table.
            NoteReasonCode(codes, theRemarksTable, code);
            const HCString description = PDBOIDispatch::Text(prmRecordP, ErpDispid::Remarks::dscaSecond);
            // Code and description are XML-escaped, and each element is tab-indented, ends in CR
            // LF, and is appended to what prmText already holds.
            prmText += HCString::Formatted(L"\t<ReasonCode Code=\"%s\" Description=\"%s\"/>\r\n",
                                           XMLEscape(code).c_str(), XMLEscape(description).c_str());
        });
    PDBOIDispatch::Call(managerP.get(), ErpDispid::Remarks::End);
}
catch (...)
{
    // Read at connect time before the tables load, and for every reason-code list: memory that ran
    // out says so as a load short of memory does.
    PDException::RethrowShortOfMemory(L"load " +
                                      PDBOIClass::DescribeTable(PD_CLASS_REASON_CODE, theRemarksTable));
}

void PDBOIDatabase::GetSuppliersXML(HCString& prmText)
{
    // Without a supplier-kanban class nothing is written, and prmText stays as it was.
    if (const auto* suppliersP = ClassOf<PDBOISupplierKanban>(GetMetaP(), PD_CLASS_SUPPLIER_KANBAN))
        suppliersP->WriteSuppliersXML(prmText);
}

// ---- Forwards of the write-backs

namespace
{
[[noreturn]] void NoLoader()
{
    // Thrown when the meta lacks the class that a write-back is forwarded to.
    throw PDException(E_POINTER, L"The business-object loader of the write-back is missing");
}

PDBOISchedule& ScheduleLoader(const PDMeta* prmMetaP)
{
    auto* classP = ClassOf<PDBOISchedule>(prmMetaP, PD_CLASS_SCHEDULE);
    if (classP == nullptr)
        NoLoader();
    return *classP;
}
} // namespace

template <class Calls> auto PDBOIDatabase::ErpCalls(const Calls& prmCalls) -> decltype(prmCalls())
{
    try
    {
        return prmCalls();
    }
    catch (const ComError& e)
    {
        // Out-of-memory COM errors pass through unchanged; every other COM error becomes a
        // PDException.
        if (e.Error() == E_OUTOFMEMORY)
            throw;
        throw PDException::FromComError(e);
    }
}

template <class Write> auto PDBOIDatabase::Written(const Write& prmWrite) -> decltype(prmWrite())
{
    // The CountedWrite is held for the whole ERP call, including when the call throws.
    const CountedWrite counted(*this);
    return ErpCalls(prmWrite);
}

long PDBOIDatabase::HoldKanban(PDProductionKanban* prmKanbanP, const HCString& prmReasonCode, bool& prmHold)
{
    auto* classP = ClassOf<PDBOIProductionKanban>(GetMetaP(), PD_CLASS_PRODUCTION_KANBAN);
    if (classP == nullptr)
        NoLoader();
    // The hold result and prmHold come back from the production-kanban class as it set them.
    return Written([&] { return classP->HoldKanban(prmKanbanP, prmReasonCode, prmHold); });
}

void PDBOIDatabase::CheckRelease(const PDProductionKanban& prmKanban)
{
    auto* classP = ClassOf<PDBOIProductionKanban>(GetMetaP(), PD_CLASS_PRODUCTION_KANBAN);
    if (classP == nullptr)
        NoLoader();
    // Only a read of the ERP: nothing for a pass to wait for.
    ErpCalls([&] { classP->CheckRelease(prmKanban); });
}

void PDBOIDatabase::CompleteKanban(PDProductionKanban* prmKanbanP, double prmQuantity)
{
    auto* classP = ClassOf<PDBOIProductionKanban>(GetMetaP(), PD_CLASS_PRODUCTION_KANBAN);
    if (classP == nullptr)
        NoLoader();
    Written([&] { classP->CompleteKanban(prmKanbanP, prmQuantity); });
}

void PDBOIDatabase::CompletedQuantity(PDSchedule* prmScheduleP, double prmQuantity, int32_t prmFlowLine,
                                      double& prmCompleteDuration)
{
    Written(
        [&]
        {
            ScheduleLoader(GetMetaP())
                .CompletedQuantity(prmScheduleP, prmQuantity, prmFlowLine, prmCompleteDuration);
        });
}

void PDBOIDatabase::SetLineBalance(PDProductionCell* prmCellP, const HCDateEx& prmDate,
                                   PDLineBalanceInfo* prmLineBalanceP, const HCString& prmItemCode)
{
    Written(
        [&] {
            ScheduleLoader(GetMetaP())
                .SetLineBalance(prmCellP->GetCellId(), prmDate, prmLineBalanceP, prmItemCode);
        });
}

void PDBOIDatabase::WriteLineBalance(PDProductionCell* prmCellP, const HCDateEx& prmDate,
                                     PDLineBalanceInfo* prmLineBalanceP, const HCString& prmItemCode)
{
    // A line-balance write goes through the same counted call as SetLineBalance.
    SetLineBalance(prmCellP, prmDate, prmLineBalanceP, prmItemCode);
}

void PDBOIDatabase::WriteKanbanSchedule(PDSchedule* prmScheduleP, double prmProductionOrder,
                                        const HCDateEx& prmDate, int32_t prmFlowLine)
{
    Written(
        [&]
        {
            ScheduleLoader(GetMetaP())
                .ScheduleKanban(prmScheduleP, HCDouble(prmProductionOrder), prmDate, prmFlowLine);
        });
}

void PDBOIDatabase::WriteSchedulerAssistantUpdate(const HCPointerVector<PDKanban>& prmKanbanPV)
{
    // The loader's manager lives from CreateClasses on: the refresh thread may be using it.
    Written([&] { ScheduleLoader(GetMetaP()).SchedulerAssistantUpdate(prmKanbanPV); });
}

HRESULT PDBOIDatabase::RescheduleFlowLine(PDProductionCell* prmCellP, const HCDateEx& prmDate,
                                          int32_t prmFlowLine)
{
    // The loader's HRESULT for the flow line is returned to the caller.
    return Written([&]
                   { return ScheduleLoader(GetMetaP()).RescheduleFlowLine(prmCellP, prmDate, prmFlowLine); });
}

void PDBOIDatabase::TakeWrittenKanban(PDProductionKanban& prmKanban)
{
    auto* classP = ClassOf<PDBOIProductionKanban>(GetMetaP(), PD_CLASS_PRODUCTION_KANBAN);
    if (classP == nullptr)
        NoLoader();
    // Even taking the written kanban runs as a counted write, so a pass that overlaps it reads
    // again.
    Written([&] { classP->TakeWritten(prmKanban); });
}

void PDBOIDatabase::TakeWrittenSchedules(const std::vector<PDSchedule*>& prmSchedules)
{
    Written([&] { ScheduleLoader(GetMetaP()).TakeWritten(prmSchedules); });
}
