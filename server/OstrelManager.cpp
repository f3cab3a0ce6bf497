/*
 * Implements the server's manager object: connection set-up, the list of connected users, server
 * queries and maintenance, and the board, kanban and assistant entries. The first InitDbConnection
 * builds the database from the configuration under managerLock_ and keeps it in databaseP_; the
 * two idle workers reload that same database under the same lock. Every interface method runs its
 * work through Frame for its own interface entry. Argument checks run before Frame, so a bad
 * argument answers E_INVALIDARG at once, while the kanban, board and assistant entries that pass
 * their checks answer E_NOTIMPL through NotBuilt.
 */
#include "OstrelManager.h"

#include "OstrelArguments.h"
#include "OstrelConfiguration.h"
#include "OstrelLog.h"

#include "PDDBLock.h"
#include "PDErrorCode.h"
#include "PDException.h"
#include "PDFunctions.h"
#include "PDItem.h"
#include "PDKanban.h"
#include "PDLog.h"
#include "PDMeta.h"
#include "PDOLEDBDatabase.h"
#include "PDSupplierKanban.h"
#include "PDTimer.h"

#include "halcyn/HCDurationEx.h"
#include "halcyn/HCTimeZone.h"

#include <chrono>
#include <thread>
#include <unistd.h>

#define PD_SOURCE L"OstrelManager"

namespace
{

using I = IOstrelManager;

// The work of a method that is not part of this build yet.
HRESULT NotBuilt()
{
    return E_NOTIMPL;
}

// The action KillServer runs: by default _exit(0), which ends the process at once without exit
// handlers or static destructors; SetProcessEnd replaces it.
std::function<void()>& ProcessEnd()
{
    static std::function<void()> end = [] { _exit(0); };
    return end;
}

HRESULT DumpFlatFilesOf(PDDatabase& prmDatabase)
{
    prmDatabase.DumpFlatFiles();
    return S_OK;
}

// A date the kanban carries: not the "no date" values and not an open end.
bool IsSet(const HCDateEx& prmDate)
{
    HCString text;
    DateToString(prmDate, text, PD_DATE_FORMAT);
    // Both tests are needed: a null date counts as unset, and so does one whose text in
    // PD_DATE_FORMAT comes out empty.
    return !prmDate.IsNull() && !text.empty();
}

// Moves a date-time by whole days of 86400 seconds and keeps its zone, clamping at the Unix epoch:
// 3 days after the epoch shifted by -5 days gives -172800 seconds, which becomes 0.
HCDateTimeEx ShiftNotBeforeEpoch(const HCDateTimeEx& prmTime, int32_t prmDays)
{
    const int64_t seconds = prmTime.GetUnixSeconds() + static_cast<int64_t>(prmDays) * 86400;
    return HCDateTimeEx::FromUnixSeconds(seconds < 0 ? 0 : seconds, prmTime.GetZone());
}

// The test hook's shift: from 2 September 2002 to 12 March 2003.
int32_t IntegrityShiftDays()
{
    HCDateEx from;
    HCDateEx to;
    from.FromString(L"02/09/2002", L"%d/%m/%Y");
    to.FromString(L"12/03/2003", L"%d/%m/%Y");
    return to.DaysSince(from);
}

void ShiftSupplierKanban(PDSupplierKanban& prmKanban, int32_t prmDays)
{
    const HCDurationEx shift(prmDays);
    // The start date always moves; the due, shipped and acknowledged dates only when IsSet holds,
    // so their no-date values stay as they are.
    prmKanban.SetStartDate(prmKanban.GetStartDate() + shift);
    if (IsSet(prmKanban.GetDueDate()))
    {
        prmKanban.SetDueDate(prmKanban.GetDueDate() + shift);
    }
    if (IsSet(prmKanban.GetShippedDate()))
    {
        prmKanban.SetShippedDate(prmKanban.GetShippedDate() + shift);
    }
    if (IsSet(prmKanban.GetAckDate()))
    {
        prmKanban.SetAckDate(prmKanban.GetAckDate() + shift);
    }
    // Receipt and release are date-times: they move when not null and never to before the epoch.
    if (!prmKanban.GetReceiptDate().IsNull())
    {
        prmKanban.SetReceiptDate(ShiftNotBeforeEpoch(prmKanban.GetReceiptDate(), prmDays));
    }
    if (!prmKanban.GetReleaseDate().IsNull())
    {
        prmKanban.SetReleaseDate(ShiftNotBeforeEpoch(prmKanban.GetReleaseDate(), prmDays));
    }
}

} // namespace

// Both idle workers run the same Reload, so either can load the model again.
COstrelManager::COstrelManager()
    : firstWorker_(std::make_unique<OstrelIdleWorker>([this] { Reload(); })),
      secondWorker_(std::make_unique<OstrelIdleWorker>([this] { Reload(); }))
{
}

COstrelManager::~COstrelManager()
{
    // Both workers get their end posted before either is destroyed, the second before the first in
    // each step.
    secondWorker_->PostEnd();
    firstWorker_->PostEnd();
    secondWorker_.reset();
    firstWorker_.reset();
}

void COstrelManager::SetProcessEnd(std::function<void()> prmEnd)
{
    ProcessEnd() = std::move(prmEnd);
}

HRESULT COstrelManager::InterfaceSupportsErrorInfo(const IID& prmIid)
{
    // Only IOstrelManager reports rich error information; every other interface gets S_FALSE.
    return prmIid == IOstrelManager::Iid ? S_OK : S_FALSE;
}

void COstrelManager::Reload()
{
    // The manager lock keeps a set-up from handing over the database meanwhile, the update lock
    // keeps every reader out of the model while it is loaded again.
    HCCriticalSection::Lock lock(managerLock_);
    // A reload before any set-up has made the database logs an assertion and does nothing.
    if (!databaseP_)
    {
        LogAssertion(L"databaseP_ != NULL", PD_SOURCE, __LINE__);
        return;
    }
    try
    {
        // The update lock is taken inside the try, so it is released on the way out even when Load
        // throws.
        PDDBLock update(databaseP_.get(), PD_UPDATE);
        databaseP_->Load();
    }
    catch (...)
    {
        // A server exception has logged itself; nothing may end this thread.
    }
}

// ---- Connection

std::unique_ptr<PDDatabase> COstrelManager::CreateDatabase(const HCString& prmType,
                                                           const HCConfigFile& prmConfig)
{
    // Only OLEDB builds a database; its connection string comes from ConnectionString in the
    // [DatabaseConnection] section.
    if (prmType == L"OLEDB")
    {
        auto databaseP = std::make_unique<PDOLEDBDatabase>();
        databaseP->SetConnectionString(prmConfig.Get(L"DatabaseConnection", L"ConnectionString"));
        return databaseP;
    }
    // BOI is a known kind that throws E_NOTIMPL; any other text trips the assertion and throws
    // E_FAIL naming the value.
    if (prmType == L"BOI")
    {
        throw PDException(
            E_NOTIMPL,
            L"[DatabaseConnection] ConnectionType=BOI: the business-object back end is not available");
    }
    PD_ASSERT_FAILED();
    throw PDException(E_FAIL, HCString(L"[DatabaseConnection] ConnectionType=\"") + prmType +
                                  L"\" is not a database kind (OLEDB or BOI)");
}

// Settings, board date and log level are applied before Connect, so the log file is open before
// any connection or load work runs; Connect gets only empty strings, and the classes exist before
// the first Load fills them. An exception from any step leaves the caller without a database.
std::unique_ptr<PDDatabase> COstrelManager::SetUpDatabase()
{
    HCString folder;
    // Find also returns the folder the configuration was found in, which is where the log file
    // goes.
    std::shared_ptr<HCConfigFile> configP = OstrelConfiguration::Find(folder);
    std::unique_ptr<PDDatabase> databaseP =
        databaseFactory_(configP->Get(L"DatabaseConnection", L"ConnectionType"), *configP);
    OstrelConfiguration::ApplySettings(*configP, *databaseP);
    databaseP->GetMetaP()->SetConfigFile(configP);
    OstrelConfiguration::ApplyBoardDate(*configP);
    OstrelLog::SetUp(OstrelConfiguration::LogLevel(*configP), folder);
    databaseP->Connect(HCString(), HCString(), HCString(), HCString(), HCString());
    databaseP->CreateClasses();
    databaseP->Load();
    return databaseP;
}

HRESULT COstrelManager::InitDbConnection(BSTR prmUser, BSTR, BSTR prmHost, BSTR)
{
    // The password and the database name are not used; the password is never logged.
    const HCString user = OstrelArguments::Text(prmUser);
    const HCString host = OstrelArguments::Text(prmHost);
    return Frame<&I::InitDbConnection>(
        [&]
        {
            // Recording the user and making the database both happen under managerLock_, so Reload
            // cannot run in between.
            HCCriticalSection::Lock lock(managerLock_);
            // An empty user ID still gets the database set up but is not listed among the users.
            if (!user.empty())
            {
                HCString date;
                FormatCurrentTime(date, PD_DATE_TIME_FORMAT, HCTimeZone::GetLocal());
                // Each call adds an entry, so a user who connects twice is listed twice; the date
                // is the local connect time.
                userPV_.push_back(userDetails{user, host, date});
            }
            if (!databaseP_)
            {
                // A failed set-up leaves no database behind, so the next call starts over.
                databaseP_ = SetUpDatabase();
            }
            return S_OK;
        });
}

HRESULT COstrelManager::CloseDbConnection(BSTR prmUser, BSTR prmLocation)
{
    const HCString user = OstrelArguments::Text(prmUser);
    const HCString location = OstrelArguments::Text(prmLocation);
    return Frame<&I::CloseDbConnection>(
        [&]
        {
            // Removes only the first entry whose user and location match; an unknown pair leaves
            // the list as it is and still answers S_OK.
            for (auto it = userPV_.begin(); it != userPV_.end(); ++it)
            {
                if (it->userId == user && it->system == location)
                {
                    userPV_.erase(it);
                    break;
                }
            }
            return S_OK;
        });
}

HRESULT COstrelManager::GetUserList(BSTR* prmXmlStreamP)
{
    return Frame<&I::GetUserList>(
        [&]
        {
            PDTimer timer;
            // Every value passes through XMLEscape and each line ends in CR LF.
            HCString xml(L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<ClientData>\r\n");
            for (const userDetails& user : userPV_)
            {
                xml += HCString::Formatted(L"\t<User Id=\"%s\" System=\"%s\" Date=\"%s\"/>\r\n",
                                           XMLEscape(user.userId).c_str(), XMLEscape(user.system).c_str(),
                                           XMLEscape(user.date).c_str());
            }
            xml += L"</ClientData>\r\n";
            OstrelCallFrame::SetOutText(prmXmlStreamP, xml);
            timer.LogElapsed(L"Get All Users", 2, true);
            return S_OK;
        });
}

// ---- Server queries and maintenance

HRESULT COstrelManager::GetPDDate(BSTR* prmCurrentDateP)
{
    return Frame<&I::GetPDDate>(
        [&]
        {
            HCDateEx date;
            GetCurrentDate(date);
            OstrelCallFrame::SetOutText(prmCurrentDateP, date.AsString(PD_DATE_FORMAT));
            return S_OK;
        });
}

HRESULT COstrelManager::GetLastUpdatedTime(BSTR* prmLastUpdatedTimeP)
{
    // Formats the time of the last change-list refresh in local time with PD_DATE_TIME_FORMAT.
    return Frame<&I::GetLastUpdatedTime>(
        [&]
        {
            // Empty before the first change-list refresh.
            OstrelCallFrame::SetOutText(
                prmLastUpdatedTimeP,
                databaseP_->GetLastRefresh().AsString(PD_DATE_TIME_FORMAT, HCTimeZone::GetLocal()));
            return S_OK;
        });
}

HRESULT COstrelManager::GetClientRefreshRate(int32_t* prmRefreshRate)
{
    return Frame<&I::GetClientRefreshRate>(
        [&]
        {
            *prmRefreshRate = databaseP_->GetClientRefreshRate();
            return S_OK;
        });
}

HRESULT COstrelManager::ForceNetListRefresh()
{
    return Frame<&I::ForceNetListRefresh>(
        [&]
        {
            PDDatabase& database = *databaseP_;
            // The OLE DB database keeps no change list: there is no refresh to wait for.
            if (database.GetDatabaseType() == PD_OLEDB_DATABASE)
            {
                return S_OK;
            }
            // The refresh time before the request; any change to it counts as a finished pass.
            const HCDateTimeEx before = database.GetLastRefresh();
            database.RequestRefresh();
            // Without a time-out of its own the wait still ends: a pass that has not changed the time
            // within two refresh periods is not coming.
            int64_t timeOut = database.GetNetListTimeOut();
            // Time-outs are in milliseconds; with none set, a refresh rate of 30 seconds gives 2 *
            // 30 * 1000 = 60000.
            if (timeOut <= 0)
            {
                timeOut = 2 * static_cast<int64_t>(database.GetNetListRefreshRate()) * 1000;
            }
            // The time is checked before each pause and once after the last: 60000 ms gives 120
            // pauses of 500 ms and 121 checks, and a time-out under 500 gives a single check
            // without waiting.
            const int64_t pauses = timeOut / 500;
            for (int64_t paused = 0;; ++paused)
            {
                if (database.GetLastRefresh() != before)
                {
                    return S_OK;
                }
                if (paused >= pauses)
                {
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
            // A failed refresh passes on its own code and text; otherwise the caller hears that
            // the schedule did not catch up.
            if (database.GetLastRefreshErrorCode() != 0)
            {
                return OstrelCallFrame::Refuse(database.GetLastRefreshErrorCode(),
                                               database.GetLastRefreshErrorText());
            }
            return OstrelCallFrame::Refuse(PD_E_SCHEDULE_NOT_SYNCHRONIZED, HCString());
        });
}

HRESULT COstrelManager::GetCompanyNumber(int32_t* prmCompanyNumber)
{
    return Frame<&I::GetCompanyNumber>(
        [&]
        {
            *prmCompanyNumber = 0;
            // The output was set to 0 first, so it holds a value on every path; only a BOI
            // database goes on to NotBuilt.
            if (!databaseP_ || databaseP_->GetDatabaseType() != PD_BOI_DATABASE)
            {
                return S_OK;
            }
            // The ERP's helper components come with the business-object back end.
            return NotBuilt();
        });
}

HRESULT COstrelManager::GetHelpInfo(BSTR, BSTR* prmHelpServer, BSTR* prmUserLang, BSTR* prmPVRC)
{
    return Frame<&I::GetHelpInfo>(
        [&]
        {
            // All three outputs are set to empty text before the database kind is checked, so they
            // are set whatever the answer.
            OstrelCallFrame::SetOutText(prmHelpServer, HCString());
            OstrelCallFrame::SetOutText(prmUserLang, HCString());
            OstrelCallFrame::SetOutText(prmPVRC, HCString());
            if (!databaseP_ || databaseP_->GetDatabaseType() != PD_BOI_DATABASE)
            {
                return S_OK;
            }
            return NotBuilt();
        });
}

HRESULT COstrelManager::DumpDatabase()
{
    // Answers S_OK whenever the dump returns.
    return Frame<&I::DumpDatabase>([&] { return DumpFlatFilesOf(*databaseP_); });
}

HRESULT COstrelManager::CheckIntegrity(BSTR* prmResP)
{
    return Frame<&I::CheckIntegrity>(
        [&]
        {
            // Without a kanban index nothing is shifted and the result is still empty text.
            if (const PDIterator<PDKanban>* kanbansP = databaseP_->GetKanbanKeyIndexP())
            {
                const int32_t days = IntegrityShiftDays();
                for (PDKanban* kanbanP : *kanbansP)
                {
                    // Only non-production kanbans of the item with this code are shifted, by the
                    // day count IntegrityShiftDays gives; a non-production kanban is cast to
                    // PDSupplierKanban.
                    if (!kanbanP->GetIsProduction() && kanbanP->GetItemP() != nullptr &&
                        kanbanP->GetItemP()->GetCode() == L"CAP-2240")
                    {
                        ShiftSupplierKanban(*static_cast<PDSupplierKanban*>(kanbanP), days);
                    }
                }
            }
            // The result text is always empty.
            OstrelCallFrame::SetOutText(prmResP, HCString());
            return S_OK;
        });
}

HRESULT COstrelManager::test(BSTR*)
{
    return Frame<&I::test>([] { return S_OK; });
}

HRESULT COstrelManager::KillServer()
{
    // Under the update lock no write-back is under way; the process then ends without an answer.
    return Frame<&I::KillServer>(
        []
        {
            // With the default end the process stops here and S_OK never reaches the caller; only
            // a replaced end that returns lets it through.
            ProcessEnd()();
            return S_OK;
        });
}

// ---- Board documents, kanban and line-balance changes, scheduler assistant: their arguments are
// checked here already, their work is not part of this build.

HRESULT COstrelManager::GenerateKSB(int32_t, int32_t, BSTR, int32_t, BSTR*)
{
    return Frame<&I::GenerateKSB>(NotBuilt);
}

// A kanban ID that OstrelArguments::Id rejects answers E_INVALIDARG before Frame runs; an accepted
// one reaches NotBuilt and E_NOTIMPL.
HRESULT COstrelManager::GenerateKDB(BSTR prmKanbanID, int32_t, BSTR*)
{
    HCString kanbanId;
    if (!OstrelArguments::Id(prmKanbanID, kanbanId))
    {
        return E_INVALIDARG;
    }
    return Frame<&I::GenerateKDB>(NotBuilt);
}

HRESULT COstrelManager::GenerateCLB(BSTR prmCellID, VARIANT prmDate, BSTR*)
{
    HCDateEx date;
    HCString cellId;
    // The date is checked before the cell ID; either failing answers E_INVALIDARG.
    if (!OstrelArguments::Date(prmDate, date) || !OstrelArguments::Id(prmCellID, cellId))
    {
        return E_INVALIDARG;
    }
    return Frame<&I::GenerateCLB>(NotBuilt);
}

HRESULT COstrelManager::GeneratePLB(BSTR prmCellID, VARIANT prmStartDate, int32_t, BSTR*)
{
    HCDateEx date;
    HCString cellId;
    if (!OstrelArguments::Date(prmStartDate, date) || !OstrelArguments::Id(prmCellID, cellId))
    {
        return E_INVALIDARG;
    }
    return Frame<&I::GeneratePLB>(NotBuilt);
}

// List entries have no arguments to check and go straight to NotBuilt.
HRESULT COstrelManager::GetAllCells(BSTR*)
{
    return Frame<&I::GetAllCells>(NotBuilt);
}

HRESULT COstrelManager::ScheduleKanban(BSTR prmCellID, VARIANT prmSelectedDate, BSTR prmKanbanID, int32_t,
                                       int32_t, double, VARIANT*, int32_t*)
{
    HCString kanbanId;
    HCString cellId;
    HCDateEx date;
    // The kanban ID, the cell ID and then the selected date must all parse; the first failure ends
    // the checks.
    if (!OstrelArguments::Id(prmKanbanID, kanbanId) || !OstrelArguments::Id(prmCellID, cellId) ||
        !OstrelArguments::Date(prmSelectedDate, date))
    {
        return E_INVALIDARG;
    }
    return Frame<&I::ScheduleKanban>(NotBuilt);
}

HRESULT COstrelManager::HoldKanban(BSTR prmKanbanID, int32_t, BSTR, int32_t, VARIANT*, double*, int32_t*,
                                   int32_t*)
{
    HCString kanbanId;
    if (!OstrelArguments::Id(prmKanbanID, kanbanId))
    {
        return E_INVALIDARG;
    }
    return Frame<&I::HoldKanban>(NotBuilt);
}

// Only the new scheduled date is checked; the other arguments reach NotBuilt unexamined.
HRESULT COstrelManager::ChangeKanbanScheduledDate(BSTR, BSTR, VARIANT prmNewScheduledDate, int32_t*, VARIANT)
{
    HCDateEx date;
    if (!OstrelArguments::Date(prmNewScheduledDate, date))
    {
        return E_INVALIDARG;
    }
    return Frame<&I::ChangeKanbanScheduledDate>(NotBuilt);
}

HRESULT COstrelManager::SetLineBalance(BSTR, VARIANT prmDate, BSTR, int32_t*, VARIANT, BSTR)
{
    HCDateEx date;
    if (!OstrelArguments::Date(prmDate, date))
    {
        return E_INVALIDARG;
    }
    return Frame<&I::SetLineBalance>(NotBuilt);
}

HRESULT COstrelManager::GetLineBalances(BSTR, BSTR, int32_t, VARIANT prmDate, BSTR*)
{
    HCDateEx date;
    if (!OstrelArguments::Date(prmDate, date))
    {
        return E_INVALIDARG;
    }
    return Frame<&I::GetLineBalances>(NotBuilt);
}

HRESULT COstrelManager::GetKanbanDetail(BSTR prmKanbanID, int32_t, BSTR*)
{
    HCString kanbanId;
    if (!OstrelArguments::Id(prmKanbanID, kanbanId))
    {
        return E_INVALIDARG;
    }
    return Frame<&I::GetKanbanDetail>(NotBuilt);
}

HRESULT COstrelManager::CellNeedRefresh(BSTR, VARIANT prmStartDate, int32_t, VARIANT, int32_t*)
{
    HCDateEx date;
    if (!OstrelArguments::Date(prmStartDate, date))
    {
        return E_INVALIDARG;
    }
    return Frame<&I::CellNeedRefresh>(NotBuilt);
}

HRESULT COstrelManager::KSBNeedRefresh(BSTR, BSTR, VARIANT, int32_t, int32_t, int32_t*)
{
    return Frame<&I::KSBNeedRefresh>(NotBuilt);
}

HRESULT COstrelManager::KanbanNeedRefresh(BSTR prmKanbanIDList, BSTR prmSeqNoList, VARIANT, int32_t*)
{
    std::vector<HCString> kanbanIds;
    std::vector<int32_t> seqNos;
    // The kanban IDs and the sequence numbers are parsed together into two lists; a rejection
    // answers E_INVALIDARG.
    if (!OstrelArguments::KanbanList(prmKanbanIDList, prmSeqNoList, kanbanIds, seqNos))
    {
        return E_INVALIDARG;
    }
    return Frame<&I::KanbanNeedRefresh>(NotBuilt);
}

HRESULT COstrelManager::GetAllReasonCodes(BSTR*)
{
    return Frame<&I::GetAllReasonCodes>(NotBuilt);
}

HRESULT COstrelManager::GetDXStatus(int32_t, int32_t*)
{
    return Frame<&I::GetDXStatus>(NotBuilt);
}

HRESULT COstrelManager::GetDXRequest(int32_t, BSTR*)
{
    return Frame<&I::GetDXRequest>(NotBuilt);
}

HRESULT COstrelManager::GetDXResult(int32_t, BSTR*)
{
    return Frame<&I::GetDXResult>(NotBuilt);
}

HRESULT COstrelManager::SetDXResponse(int32_t, int32_t)
{
    return Frame<&I::SetDXResponse>(NotBuilt);
}

HRESULT COstrelManager::CompletedQuantity(BSTR prmKanbanID, int32_t, double, int32_t, VARIANT*, double*,
                                          double*)
{
    HCString kanbanId;
    if (!OstrelArguments::Id(prmKanbanID, kanbanId))
    {
        return E_INVALIDARG;
    }
    return Frame<&I::CompletedQuantity>(NotBuilt);
}

HRESULT COstrelManager::RescheduleFlowLine(BSTR prmCellID, VARIANT prmSelectedDate, int32_t)
{
    HCString cellId;
    HCDateEx date;
    if (!OstrelArguments::Id(prmCellID, cellId) || !OstrelArguments::Date(prmSelectedDate, date))
    {
        return E_INVALIDARG;
    }
    return Frame<&I::RescheduleFlowLine>(NotBuilt);
}

HRESULT COstrelManager::GetAllSuppliers(BSTR*)
{
    return Frame<&I::GetAllSuppliers>(NotBuilt);
}

HRESULT COstrelManager::GetNbFlowLine(BSTR prmKanbanID, int32_t, int32_t*)
{
    HCString kanbanId;
    if (!OstrelArguments::Id(prmKanbanID, kanbanId))
    {
        return E_INVALIDARG;
    }
    return Frame<&I::GetNbFlowLine>(NotBuilt);
}

HRESULT COstrelManager::GetAllSalesOrders(BSTR*)
{
    return Frame<&I::GetAllSalesOrders>(NotBuilt);
}

// The sales order goes through the same ID check as kanban and cell IDs.
HRESULT COstrelManager::GenerateSODB(BSTR prmSalesOrder, int32_t, BSTR*)
{
    HCString salesOrder;
    if (!OstrelArguments::Id(prmSalesOrder, salesOrder))
    {
        return E_INVALIDARG;
    }
    return Frame<&I::GenerateSODB>(NotBuilt);
}

HRESULT COstrelManager::CompleteKanban(BSTR prmKanbanID, int32_t, double, VARIANT*)
{
    HCString kanbanId;
    if (!OstrelArguments::Id(prmKanbanID, kanbanId))
    {
        return E_INVALIDARG;
    }
    return Frame<&I::CompleteKanban>(NotBuilt);
}
