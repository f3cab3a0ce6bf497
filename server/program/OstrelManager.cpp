/*
 * Implements the IOstrelManager calls: the first InitDbConnection builds the plant database from
 * configuration, and each later request works on that shared databaseP_. Each method checks and
 * copies its arguments, then runs the work inside Frame for its interface member. The work goes to
 * a list or board document builder, a kanban or line-balance change, a refresh check, or the
 * scheduler assistant. Out values are written only when that work succeeds. Two idle workers call
 * Reload, which takes managerLock_ (also held during set-up) and the update lock before loading
 * the model again. KillServer reaps finished assistant runs and then calls the end action, which
 * SetProcessEnd can replace.
 */
#include "program/OstrelManager.h"

#include "program/OstrelArguments.h"
#include "program/OstrelCellLeaderBoard.h"
#include "program/OstrelConfiguration.h"
#include "program/OstrelDependencyBoard.h"
#include "program/OstrelKanbanChanges.h"
#include "program/OstrelKanbanDetailDocument.h"
#include "program/OstrelLevelingBoard.h"
#include "program/OstrelLineBalanceChanges.h"
#include "program/OstrelLineBalanceDocument.h"
#include "program/OstrelListDocuments.h"
#include "program/OstrelLog.h"
#include "program/OstrelRefreshChecks.h"
#include "program/OstrelStatusBoard.h"

#include "boi/PDBOIDatabase.h"
#include "boi/PDBOIDispatch.h"
#include "model/PDClass.h"
#include "model/PDDBLock.h"
#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDFunctions.h"
#include "model/PDItem.h"
#include "model/PDKanban.h"
#include "model/PDLog.h"
#include "model/PDMeta.h"
#include "model/PDSupplierKanban.h"
#include "model/PDTimer.h"
#include "oledb/PDOLEDBDatabase.h"
#include "rules/PDRuleBinding.h"

#include "com/Bstr.h"
#include "com/CallContext.h"
#include "com/ComError.h"
#include "erp/ErpHelperInterfaces.h"
#include "halcyn/HCDurationEx.h"
#include "halcyn/HCTimeZone.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <set>
#include <thread>
#include <unistd.h>

// The source name that Reload passes to LogAssertion.
#define PD_SOURCE L"OstrelManager"

namespace
{

using I = IOstrelManager;

// The text a work gives, as the out value of the call when the work succeeds.
HRESULT TextOut(BSTR* prmOutP, const std::function<HRESULT(HCString&)>& prmWork)
{
    // The work fills the text. On failure the out parameter is never touched, so a caller sees no
    // partial text.
    HCString text;
    const HRESULT hr = prmWork(text);
    if (SUCCEEDED(hr))
    {
        OstrelCallFrame::SetOutText(prmOutP, text);
    }
    return hr;
}

std::function<void()>& ProcessEnd()
{
    // The function-local static exists from first use. By default the action ends the process at
    // once with _exit(0), which skips atexit handlers and static destructors; SetProcessEnd swaps
    // in another action.
    static std::function<void()> end = [] { _exit(0); };
    return end;
}

// A date the kanban carries: not the "no date" values and not an open end.
bool IsSet(const HCDateEx& prmDate)
{
    // Both tests must pass: a null date is unset, and so is a non-null date that formats to empty
    // text under PD_DATE_FORMAT.
    HCString text;
    DateToString(prmDate, text, PD_DATE_FORMAT);
    return !prmDate.IsNull() && !text.empty();
}

HCDateTimeEx ShiftNotBeforeEpoch(const HCDateTimeEx& prmTime, int32_t prmDays)
{
    // The days become seconds at 86400 a day, widened to 64 bits before the multiply. The result
    // is clamped at zero and keeps the original zone. For example, 10 days back (864000 s) from
    // 100000 s gives 0, not -764000.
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
    // The start date always moves. The due, shipped and ack dates move only when IsSet, so their
    // unset values stay as they were.
    const HCDurationEx shift(prmDays);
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
    // Receipt and release are date-times. They move whenever they are not null, by seconds, and
    // can never land before the epoch.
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

// Both idle workers run Reload on their own threads. Reload shares managerLock_ with
// InitDbConnection, so a reload never meets a database that is still being installed.
COstrelManager::COstrelManager()
    : firstWorker_(std::make_unique<OstrelIdleWorker>([this] { Reload(); })),
      secondWorker_(std::make_unique<OstrelIdleWorker>([this] { Reload(); }))
{
    // Before any request can start a goal.
    RegisterCppMeta();
}

COstrelManager::~COstrelManager()
{
    // Both workers are told to end before either is destroyed, and both go before any other
    // member. Their callbacks use this object's lock and database, which therefore still exist
    // while the workers stop.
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
    // Rich error info is claimed only for IOstrelManager; any other interface id answers S_FALSE.
    return prmIid == IOstrelManager::Iid ? S_OK : S_FALSE;
}

void COstrelManager::Reload()
{
    // The manager lock keeps a set-up from handing over the database meanwhile, the update lock
    // keeps every reader out of the model while it is loaded again.
    HCCriticalSection::Lock lock(managerLock_);
    // Without a database there is nothing to reload, so an assertion is logged and the worker
    // simply returns.
    if (!databaseP_)
    {
        LogAssertion(L"databaseP_ != NULL", PD_SOURCE, __LINE__);
        return;
    }
    try
    {
        // The update lock lives inside the try, so it is released before an exception reaches the
        // catch.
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
    // The kind is chosen by exact match on the ConnectionType text; any other value, including
    // empty text, asserts and throws.
    if (prmType == L"OLEDB")
    {
        auto databaseP = std::make_unique<PDOLEDBDatabase>();
        databaseP->SetConnectionString(prmConfig.Get(L"DatabaseConnection", L"ConnectionString"));
        return databaseP;
    }
    if (prmType == L"BOI")
    {
        auto databaseP = std::make_unique<PDBOIDatabase>();
        databaseP->SetBusComponent(prmConfig.Get(L"DatabaseConnection", L"BusComponent"));
        // Only the exact text YES triggers the reason-code fetch.
        if (prmConfig.Get(L"DatabaseConnection", L"ReasonCode") == L"YES")
        {
            // Reaches the ERP's remarks once before the load; the lines themselves are not kept.
            HCString scratch;
            databaseP->GetReasonCodesXML(scratch);
        }
        return databaseP;
    }
    // No database is built for an unknown kind, so SetUpDatabase throws and InitDbConnection
    // installs nothing.
    PD_ASSERT_FAILED();
    throw PDException(E_FAIL, HCString(L"[DatabaseConnection] ConnectionType=\"") + prmType +
                                  L"\" is not a database kind (OLEDB or BOI)");
}

std::unique_ptr<PDDatabase> COstrelManager::SetUpDatabase()
try
{
    // The order matters. Settings are checked before the database is built. They are applied, and
    // the meta gets its config file, before Connect runs. CreateClasses runs before Load. Until
    // the return, only the local pointer owns the database, so any throw leaves nothing behind.
    HCString folder;
    std::shared_ptr<HCConfigFile> configP = OstrelConfiguration::Find(folder);
    OstrelConfiguration::CheckSettings(*configP);
    std::unique_ptr<PDDatabase> databaseP =
        databaseFactory_(configP->Get(L"DatabaseConnection", L"ConnectionType"), *configP);
    OstrelConfiguration::ApplySettings(*configP, *databaseP);
    assistant_.SetBounds(OstrelConfiguration::AssistantBounds(*configP));
    mostRefreshKanbans_ = OstrelConfiguration::MostRefreshKanbans(*configP);
    databaseP->GetMetaP()->SetConfigFile(configP);
    OstrelConfiguration::ApplyBoardDate(*configP);
    OstrelLog::SetUp(OstrelConfiguration::LogLevel(*configP), folder,
                     OstrelConfiguration::LogLimitBytes(*configP));
    // Connect is called only after every setting, the board date and the log are in place.
    databaseP->Connect(HCString(), HCString(), HCString(), HCString(), HCString());
    databaseP->CreateClasses();
    databaseP->Load();
    return databaseP;
}
catch (const std::bad_alloc&)
{
    // The load names the table it was loading; any other step short of memory says so too.
    throw PDException::OutOfMemory(L"connect to the plant's database");
}

void COstrelManager::AddUser(const HCString& prmUser, const HCString& prmHost)
{
    // Every connection of a user is an entry, two clients of one user on one host two. A client
    // makes one on each connection, and may try again on it after a failed set-up: that adds no
    // second entry. Neither one connection nor the open connections of one user may fill the list;
    // an entry of a connection that has ended never stands in a new connection's way.
    const std::optional<ConnectionIdentity> connection = CallerConnection();
    // Without a connection identity the duplicate and per-connection checks are skipped; only the
    // owner and total caps apply.
    if (connection)
    {
        const auto own = [&](const userDetails& prmEntry) { return prmEntry.connection == connection; };
        if (std::any_of(userPV_.begin(), userPV_.end(),
                        [&](const userDetails& prmEntry) {
                            return own(prmEntry) && prmEntry.userId == prmUser && prmEntry.system == prmHost;
                        }))
        {
            return;
        }
        // The duplicate test above runs first, so a retry on a connection already at its cap still
        // returns quietly instead of throwing.
        if (std::count_if(userPV_.begin(), userPV_.end(), own) >=
            static_cast<std::ptrdiff_t>(theMostEntriesPerConnection))
        {
            throw PDException(E_FAIL, HCString::Formatted(L"This connection has %d entries in the user list, "
                                                          L"the most one connection may make; close one "
                                                          L"(CloseDbConnection) first",
                                                          static_cast<int>(theMostEntriesPerConnection)));
        }
    }
    const std::optional<std::wstring> owner = CallerUserName();
    // Only entries whose connection has not ended count against the owner. With no owner name this
    // cap is skipped.
    if (owner && std::count_if(userPV_.begin(), userPV_.end(),
                               [&](const userDetails& prmEntry) {
                                   return prmEntry.owner == owner && !prmEntry.Ended();
                               }) >= static_cast<std::ptrdiff_t>(theMostEntriesPerOwner))
    {
        throw PDException(E_FAIL,
                          HCString::Formatted(L"The open connections of user %ls have %d entries in the "
                                              L"user list, the most one user may have; close one "
                                              L"(CloseDbConnection) first",
                                              owner->c_str(), static_cast<int>(theMostEntriesPerOwner)));
    }
    // A full list drops exactly one entry. New entries go to the back, so the first ended entry
    // found is the oldest one.
    if (userPV_.size() >= theMostEntries)
    {
        // The oldest entry of an ended connection makes room.
        const auto ended = std::find_if(userPV_.begin(), userPV_.end(),
                                        [](const userDetails& prmEntry) { return prmEntry.Ended(); });
        if (ended == userPV_.end())
        {
            throw PDException(E_FAIL,
                              HCString::Formatted(L"The user list has %d entries, none of a connection "
                                                  L"that has ended; close one (CloseDbConnection) first",
                                                  static_cast<int>(theMostEntries)));
        }
        userPV_.erase(ended);
    }
    HCString date;
    FormatCurrentTime(date, PD_DATE_TIME_FORMAT, HCTimeZone::GetLocal());
    // The date is the local time of the call, formatted with PD_DATE_TIME_FORMAT.
    userPV_.push_back(userDetails{prmUser, prmHost, date, owner, connection});
}

HRESULT COstrelManager::InitDbConnection(BSTR prmUser, BSTR, BSTR prmHost, BSTR)
{
    // The password and the database name are not used; the password is never logged.
    HCString user;
    HCString host;
    // Both texts are converted before any frame runs, so a refused argument returns E_INVALIDARG
    // without one.
    if (!OstrelArguments::Kept(prmUser, user) || !OstrelArguments::Kept(prmHost, host))
    {
        return E_INVALIDARG;
    }
    return Frame<&I::InitDbConnection>(
        [&]
        {
            // managerLock_ makes set-ups and Reload take turns, so two concurrent first calls
            // never install two databases.
            HCCriticalSection::Lock lock(managerLock_);
            // An empty user name connects without adding a list entry.
            if (!user.empty())
            {
                // The user is listed before the database set-up. If the set-up then fails, the
                // entry stays, and a retry on the same connection adds no second entry.
                AddUser(user, host);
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
            // Over the network a caller closes only entries its own user made; the process itself
            // may close any. Of two entries that read the same, the one of the caller's own
            // connection goes: the other client of that user stays listed as it connected.
            const std::optional<std::wstring> caller = CallerUserName();
            const std::optional<ConnectionIdentity> connection = CallerConnection();
            // Matching needs the same user id and location. When the caller's user name is known,
            // the entry's owner must also be that caller.
            const auto closes = [&](const userDetails& prmEntry) {
                return prmEntry.userId == user && prmEntry.system == location &&
                       (!caller || prmEntry.owner == caller);
            };
            auto it = std::find_if(userPV_.begin(), userPV_.end(),
                                   [&](const userDetails& prmEntry)
                                   { return closes(prmEntry) && prmEntry.connection == connection; });
            if (it == userPV_.end())
            {
                // Only when the caller's own connection has no matching entry may another matching
                // entry of that owner go.
                it = std::find_if(userPV_.begin(), userPV_.end(), closes);
            }
            if (it != userPV_.end())
            {
                // At most one entry goes per call, so two identical entries need two calls.
                userPV_.erase(it);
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
            // The header declares ISO-8859-1 and lines end in CRLF. Every attribute is
            // XML-escaped, so quotes or angle brackets in a user name cannot break the document.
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
            // The date is formatted with PD_DATE_FORMAT; no time of day is sent.
            HCDateEx date;
            GetCurrentDate(date);
            OstrelCallFrame::SetOutText(prmCurrentDateP, date.AsString(PD_DATE_FORMAT));
            return S_OK;
        });
}

HRESULT COstrelManager::GetLastUpdatedTime(BSTR* prmLastUpdatedTimeP)
{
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
            // Without a time-out of its own the wait still ends: a pass that has not changed the time
            // within two refresh periods is not coming.
            int64_t timeOut = database.GetNetListTimeOut();
            // For example, a refresh rate of 30 with no time-out gives 2 × 30 × 1000 = 60000, the
            // time-out in the same units the 500-millisecond pauses below use.
            if (timeOut <= 0)
            {
                timeOut = 2 * static_cast<int64_t>(database.GetNetListRefreshRate()) * 1000;
            }
            // The business-object database answers with the outcome of a pass that started after
            // the request, as soon as it ends.
            if (database.GetDatabaseType() == PD_BOI_DATABASE)
            {
                HRESULT code = 0;
                HCString text;
                // A false return means no pass finished within the time-out, and that answers
                // schedule-not-synchronized. A pass that did finish answers with its own code and
                // text.
                if (database.ForceRefreshPass(timeOut, code, text))
                {
                    return code == 0 ? S_OK : OstrelCallFrame::Refuse(code, text);
                }
                return OstrelCallFrame::Refuse(PD_E_SCHEDULE_NOT_SYNCHRONIZED, HCString());
            }
            // The refresh time is read before the request. A change of that time, whatever its
            // direction, counts as a completed pass.
            const HCDateTimeEx before = database.GetLastRefresh();
            database.RequestRefresh();
            // The division rounds down. With 60000 there are 120 pauses and 121 checks, since the
            // time is checked once more after the last pause. A time-out under 500 gives a single
            // check right after the request.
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
            // After the wait runs out, an error recorded by the last refresh is reported in
            // preference to the generic not-synchronized code.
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
            // The out value was zeroed first, so a missing or non-BOI database answers 0 with
            // S_OK.
            if (!databaseP_ || databaseP_->GetDatabaseType() != PD_BOI_DATABASE)
            {
                return S_OK;
            }
            ComPtr<ITovaniMetaInfo> infoP;
            PDBOIDispatch::CreateComponent(L"PDHelper.TovaniMetaInfo", infoP);
            // The static_cast relies on the BOI type test just above.
            const BStr busComponent(static_cast<PDBOIDatabase&>(*databaseP_).GetBusComponent().str());
            ThrowIfFailed(infoP->GetCompanyNumber(busComponent.get(), prmCompanyNumber));
            return S_OK;
        });
}

HRESULT COstrelManager::GetHelpInfo(BSTR prmUserID, BSTR* prmHelpServer, BSTR* prmUserLang, BSTR* prmPVRC)
{
    return Frame<&I::GetHelpInfo>(
        [&]
        {
            // All three outs are emptied first, so a non-BOI database, or a failing component
            // call, leaves empty texts rather than the caller's values.
            OstrelCallFrame::SetOutText(prmHelpServer, HCString());
            OstrelCallFrame::SetOutText(prmUserLang, HCString());
            OstrelCallFrame::SetOutText(prmPVRC, HCString());
            if (!databaseP_ || databaseP_->GetDatabaseType() != PD_BOI_DATABASE)
            {
                return S_OK;
            }
            ComPtr<IHelpInfo> infoP;
            PDBOIDispatch::CreateComponent(L"PDHelper.HelpInfo", infoP);
            const BStr busComponent(static_cast<PDBOIDatabase&>(*databaseP_).GetBusComponent().str());
            // Its result is not used.
            BStr server;
            BStr language;
            BStr pvrc;
            Variant result;
            ThrowIfFailed(infoP->GetHelpInfo(prmUserID, busComponent.get(), server.Out(), language.Out(),
                                             pvrc.Out(), &result));
            // The outs are replaced only after GetHelpInfo succeeded; ThrowIfFailed leaves them
            // empty otherwise.
            OstrelCallFrame::SetOutText(prmHelpServer, HCString(server.ToWide()));
            OstrelCallFrame::SetOutText(prmUserLang, HCString(language.ToWide()));
            OstrelCallFrame::SetOutText(prmPVRC, HCString(pvrc.ToWide()));
            return S_OK;
        });
}

HRESULT COstrelManager::DumpDatabase()
{
    return Frame<&I::DumpDatabase>(
        [&]
        {
            // Flat files are written from the loaded model.
            databaseP_->DumpFlatFiles();
            return S_OK;
        });
}

HRESULT COstrelManager::CheckIntegrity(BSTR* prmResP)
{
    return Frame<&I::CheckIntegrity>(
        [&]
        {
            // A null key index skips the loop, and the call still answers with empty text.
            if (const PDIterator<PDKanban>* kanbansP = databaseP_->GetKanbanKeyIndexP())
            {
                // The shift is computed once per call. Each call moves the matching kanbans again,
                // so two calls shift them by twice the amount.
                const int32_t days = IntegrityShiftDays();
                for (PDKanban* kanbanP : *kanbansP)
                {
                    // Only non-production kanbans are treated as supplier kanbans here. The null
                    // item test comes before GetCode.
                    if (!kanbanP->GetIsProduction() && kanbanP->GetItemP() != nullptr &&
                        kanbanP->GetItemP()->GetCode() == L"CAP-2240")
                    {
                        ShiftSupplierKanban(*static_cast<PDSupplierKanban*>(kanbanP), days);
                    }
                }
            }
            OstrelCallFrame::SetOutText(prmResP, HCString());
            return S_OK;
        });
}

HRESULT COstrelManager::test(BSTR*)
{
    // Beyond what Frame does, it does nothing, and its out parameter is never written.
    return Frame<&I::test>([] { return S_OK; });
}

HRESULT COstrelManager::KillServer()
{
    // Under the update lock no write-back is under way; the process then ends without an answer.
    // The runs that finished are joined first: a thread ended and never joined would be left
    // behind. A run still going cannot finish meanwhile, since giving back its reservations needs
    // the update lock; it ends with the process.
    return Frame<&I::KillServer>(
        [this]
        {
            assistant_.Reap();
            // With the default action the call never returns. With an action set through
            // SetProcessEnd that returns, the call answers S_OK.
            ProcessEnd()();
            return S_OK;
        });
}

// ---- List and board documents

namespace
{

// Runs a document builder and hands its text over; a failed build hands over nothing.
HRESULT Document(BSTR* prmOutP, const std::function<HRESULT(BStr&)>& prmBuild)
{
    BStr xml;
    // The builder's code is returned as is, so success codes other than S_OK reach the caller too.
    const HRESULT result = prmBuild(xml);
    if (SUCCEEDED(result))
    {
        OstrelCallFrame::SetOutText(prmOutP, std::move(xml));
    }
    return result;
}

// A list document under its log label.
HRESULT ListDocument(BSTR* prmOutP, const wchar_t* prmLabel, const std::function<BStr()>& prmBuild)
{
    PDTimer timer;
    // The builder has no way to report failure, so a list document always answers S_OK. The logged
    // time covers the build and the hand-over.
    OstrelCallFrame::SetOutText(prmOutP, prmBuild());
    timer.LogElapsed(prmLabel, 2, true);
    return S_OK;
}

// The new stamp of an accepted change goes back to the client as a UTC date.
void SetOutStamp(VARIANT* prmStampP, const HCDateTimeEx& prmStamp)
{
    // VariantClear frees whatever the client passed in, such as a string, before the slot is
    // overwritten as a VT_DATE in UTC.
    VariantClear(prmStampP);
    prmStampP->vt = VT_DATE;
    prmStampP->date = prmStamp.ToVariantTime(HCTimeZone::GetUTC());
}

} // namespace

HRESULT COstrelManager::GetAllCells(BSTR* prmXmlStreamP)
{
    return Frame<&I::GetAllCells>(
        [&]
        {
            return ListDocument(prmXmlStreamP, L"Get All Cells",
                                [&] { return OstrelListDocuments::Cells(*databaseP_); });
        });
}

HRESULT COstrelManager::GetAllSuppliers(BSTR* prmXmlStreamP)
{
    return Frame<&I::GetAllSuppliers>(
        [&]
        {
            return ListDocument(prmXmlStreamP, L"Get All Suppliers",
                                [&] { return OstrelListDocuments::Suppliers(*databaseP_); });
        });
}

HRESULT COstrelManager::GetAllReasonCodes(BSTR* prmXmlStreamP)
{
    return Frame<&I::GetAllReasonCodes>(
        [&]
        {
            return ListDocument(prmXmlStreamP, L"Get All Reason Codes",
                                [&] { return OstrelListDocuments::ReasonCodes(*databaseP_); });
        });
}

HRESULT COstrelManager::GetAllSalesOrders(BSTR* prmXmlStreamP)
{
    return Frame<&I::GetAllSalesOrders>(
        [&]
        {
            return ListDocument(prmXmlStreamP, L"Get All Sales Orders",
                                [&] { return OstrelListDocuments::SalesOrders(*databaseP_); });
        });
}

HRESULT COstrelManager::GenerateKSB(int32_t prmMode, int32_t prmCategory, BSTR prmSourceList, int32_t prmType,
                                    BSTR* prmXmlStreamP)
{
    // Only modes 0 and 1 and types 0, 10 and 20 pass. The category goes through unchecked.
    if ((prmMode != 0 && prmMode != 1) || (prmType != 0 && prmType != 10 && prmType != 20))
    {
        return E_INVALIDARG;
    }
    const std::vector<HCString> codes = OstrelArguments::Codes(prmSourceList);
    // The set drops repeated codes and orders them: codes A, B, A become the set {A, B}.
    const std::set<HCString> sources(codes.begin(), codes.end());
    return Frame<&I::GenerateKSB>(
        [&]
        {
            return Document(prmXmlStreamP,
                            [&](BStr& prmXml) {
                                return OstrelStatusBoard::Generate(*databaseP_, prmMode, prmCategory, sources,
                                                                   prmType, prmXml);
                            });
        });
}

HRESULT COstrelManager::GenerateKDB(BSTR prmKanbanID, int32_t prmSeqNo, BSTR* prmXmlStreamP)
{
    HCString kanbanId;
    // Only the id is checked; the sequence number is passed to the board unchecked.
    if (!OstrelArguments::Id(prmKanbanID, kanbanId))
    {
        return E_INVALIDARG;
    }
    return Frame<&I::GenerateKDB>(
        [&]
        {
            return Document(prmXmlStreamP,
                            [&](BStr& prmXml) {
                                return OstrelDependencyBoard::Kanban(*databaseP_, kanbanId, prmSeqNo, prmXml);
                            });
        });
}

HRESULT COstrelManager::GenerateSODB(BSTR prmSalesOrder, int32_t prmPosition, BSTR* prmXmlStreamP)
{
    HCString salesOrder;
    if (!OstrelArguments::Id(prmSalesOrder, salesOrder))
    {
        return E_INVALIDARG;
    }
    return Frame<&I::GenerateSODB>(
        [&]
        {
            return Document(
                prmXmlStreamP, [&](BStr& prmXml)
                { return OstrelDependencyBoard::SalesOrder(*databaseP_, salesOrder, prmPosition, prmXml); });
        });
}

HRESULT COstrelManager::GenerateCLB(BSTR prmCellID, VARIANT prmDate, BSTR* prmXmlStreamP)
{
    HCDateEx date;
    HCString cellId;
    if (!OstrelArguments::Date(prmDate, date) || !OstrelArguments::Id(prmCellID, cellId))
    {
        return E_INVALIDARG;
    }
    return Frame<&I::GenerateCLB>(
        [&]
        {
            return Document(prmXmlStreamP, [&](BStr& prmXml)
                            { return OstrelCellLeaderBoard::Generate(*databaseP_, cellId, date, prmXml); });
        });
}

HRESULT COstrelManager::GeneratePLB(BSTR prmCellID, VARIANT prmStartDate, int32_t prmHorizon,
                                    BSTR* prmXmlStreamP)
{
    HCDateEx date;
    HCString cellId;
    // A horizon of 0 passes and only a negative one is refused. Both the date and the id must
    // convert.
    if (!OstrelArguments::Date(prmStartDate, date) || !OstrelArguments::Id(prmCellID, cellId) ||
        prmHorizon < 0)
    {
        return E_INVALIDARG;
    }
    return Frame<&I::GeneratePLB>(
        [&]
        {
            return Document(
                prmXmlStreamP, [&](BStr& prmXml)
                { return OstrelLevelingBoard::Generate(*databaseP_, cellId, date, prmHorizon, prmXml); });
        });
}

HRESULT COstrelManager::GetLineBalances(BSTR prmCellID, BSTR prmKanbanID, int32_t prmSeqNo, VARIANT prmDate,
                                        BSTR* prmLineBalanceV)
{
    HCDateEx date;
    if (!OstrelArguments::Date(prmDate, date))
    {
        return E_INVALIDARG;
    }
    // The cell and kanban ids are plain text with no Id check, so empty ids reach the document
    // builder.
    const HCString cellId = OstrelArguments::Text(prmCellID);
    const HCString kanbanId = OstrelArguments::Text(prmKanbanID);
    return Frame<&I::GetLineBalances>(
        [&]
        {
            return Document(prmLineBalanceV,
                            [&](BStr& prmXml) {
                                return OstrelLineBalanceDocument::Generate(*databaseP_, cellId, kanbanId,
                                                                           prmSeqNo, date, prmXml);
                            });
        });
}

HRESULT COstrelManager::GetKanbanDetail(BSTR prmKanbanID, int32_t prmSeqNo, BSTR* prmKanbanInfo)
{
    HCString kanbanId;
    if (!OstrelArguments::Id(prmKanbanID, kanbanId))
    {
        return E_INVALIDARG;
    }
    return Frame<&I::GetKanbanDetail>(
        [&]
        {
            return Document(
                prmKanbanInfo, [&](BStr& prmXml)
                { return OstrelKanbanDetailDocument::Generate(*databaseP_, kanbanId, prmSeqNo, prmXml); });
        });
}

// ---- Kanban, line-balance and flow-line changes

HRESULT COstrelManager::ScheduleKanban(BSTR prmCellID, VARIANT prmSelectedDate, BSTR prmKanbanID,
                                       int32_t prmSeqNo, int32_t prmFlowLine, double prmProdSeq,
                                       VARIANT* prmTimeStamp, int32_t* prmKanbanStatus)
{
    HCString kanbanId;
    HCString cellId;
    HCDateEx date;
    HCDateTimeEx stamp;
    // Every argument, including the stamp the client holds, is checked before the frame. Any
    // failure returns E_INVALIDARG without touching the model.
    if (!OstrelArguments::Id(prmKanbanID, kanbanId) || !OstrelArguments::Id(prmCellID, cellId) ||
        !OstrelArguments::Date(prmSelectedDate, date) || !OstrelArguments::ProductionSequence(prmProdSeq) ||
        !OstrelArguments::TimeStamp(*prmTimeStamp, stamp))
    {
        return E_INVALIDARG;
    }
    return Frame<&I::ScheduleKanban>(
        [&]
        {
            const HRESULT result =
                OstrelKanbanChanges::Schedule(*databaseP_, cellId, date, kanbanId, prmSeqNo, prmFlowLine,
                                              prmProdSeq, stamp, *prmKanbanStatus);
            // Schedule replaces the stamp with the accepted one, and only then is it written back.
            // A refused change leaves the client's VARIANT as it was.
            if (SUCCEEDED(result))
            {
                SetOutStamp(prmTimeStamp, stamp);
            }
            return result;
        });
}

HRESULT COstrelManager::HoldKanban(BSTR prmKanbanID, int32_t prmSeqNo, BSTR prmReasonCode, int32_t prmOnHold,
                                   VARIANT* prmTimeStamp, double* prmDuration, int32_t* prmTimeUnit,
                                   int32_t* prmKanbanStatus)
{
    *prmDuration = 0;
    *prmTimeUnit = PD_MINUTES;
    // The duration and time unit were set before any check, so even a refused call leaves 0 and
    // PD_MINUTES in them.
    HCString kanbanId;
    HCString reasonCode;
    HCDateTimeEx stamp;
    // The reason code goes through Kept and not Id, so it is validated differently from the kanban
    // id.
    if (!OstrelArguments::Id(prmKanbanID, kanbanId) || !OstrelArguments::Kept(prmReasonCode, reasonCode) ||
        !OstrelArguments::TimeStamp(*prmTimeStamp, stamp))
    {
        return E_INVALIDARG;
    }
    return Frame<&I::HoldKanban>(
        [&]
        {
            // Any non-zero prmOnHold puts the kanban on hold; zero releases it.
            const HRESULT result =
                OstrelKanbanChanges::Hold(*databaseP_, kanbanId, prmSeqNo, reasonCode, prmOnHold != 0, stamp,
                                          *prmDuration, *prmTimeUnit, *prmKanbanStatus);
            if (SUCCEEDED(result))
            {
                SetOutStamp(prmTimeStamp, stamp);
            }
            return result;
        });
}

HRESULT COstrelManager::CompletedQuantity(BSTR prmKanbanID, int32_t prmSeqNo, double prmQuantity,
                                          int32_t prmFlowLine, VARIANT* prmTimeStamp, double* prmDuration,
                                          double* prmCompleteDurationP)
{
    *prmCompleteDurationP = 0;
    HCString kanbanId;
    HCDateTimeEx stamp;
    // A negative quantity is refused (in the frame) before the stamp is looked at.
    if (!OstrelArguments::Id(prmKanbanID, kanbanId) ||
        (prmQuantity < 0
             ? !OstrelArguments::Real(prmQuantity)
             : !OstrelArguments::Quantity(prmQuantity) || !OstrelArguments::TimeStamp(*prmTimeStamp, stamp)))
    {
        return E_INVALIDARG;
    }
    return Frame<&I::CompletedQuantity>(
        [&]
        {
            // Trace for a quantity of -1: only Real(-1) was checked, and the stamp was never
            // parsed. The frame then refuses with PD_E_INVALID_QUANTITY and the text -1.000000. A
            // quantity of 5 goes through Quantity and TimeStamp instead.
            if (prmQuantity < 0)
            {
                return OstrelCallFrame::Refuse(PD_E_INVALID_QUANTITY,
                                               HCString::Formatted(L"%f", prmQuantity));
            }
            const HRESULT result = OstrelKanbanChanges::CompletedQuantity(
                *databaseP_, kanbanId, prmSeqNo, prmQuantity, prmFlowLine, stamp, *prmDuration,
                *prmCompleteDurationP);
            if (SUCCEEDED(result))
            {
                SetOutStamp(prmTimeStamp, stamp);
            }
            return result;
        });
}

HRESULT COstrelManager::CompleteKanban(BSTR prmKanbanID, int32_t prmSeqNo, double prmQuantity,
                                       VARIANT* prmTimeStamp)
{
    HCString kanbanId;
    HCDateTimeEx stamp;
    if (!OstrelArguments::Id(prmKanbanID, kanbanId) || !OstrelArguments::Quantity(prmQuantity) ||
        !OstrelArguments::TimeStamp(*prmTimeStamp, stamp))
    {
        return E_INVALIDARG;
    }
    return Frame<&I::CompleteKanban>(
        [&]
        {
            const HRESULT result =
                OstrelKanbanChanges::Complete(*databaseP_, kanbanId, prmSeqNo, prmQuantity, stamp);
            if (SUCCEEDED(result))
            {
                SetOutStamp(prmTimeStamp, stamp);
            }
            return result;
        });
}

HRESULT COstrelManager::SetLineBalance(BSTR prmCellID, VARIANT prmDate, BSTR prmLineBalanceID, int32_t*,
                                       VARIANT prmTimeStamp, BSTR prmItemID)
{
    HCDateEx date;
    HCDateTimeEx stamp;
    if (!OstrelArguments::Date(prmDate, date) || !OstrelArguments::TimeStamp(prmTimeStamp, stamp))
    {
        return E_INVALIDARG;
    }
    const HCString cellId = OstrelArguments::Text(prmCellID);
    const HCString lineBalanceId = OstrelArguments::Text(prmLineBalanceID);
    const HCString itemId = OstrelArguments::Text(prmItemID);
    return Frame<&I::SetLineBalance>(
        [&]
        {
            return OstrelLineBalanceChanges::SetLineBalance(*databaseP_, cellId, date, lineBalanceId, stamp,
                                                            itemId);
        });
}

HRESULT COstrelManager::RescheduleFlowLine(BSTR prmCellID, VARIANT prmSelectedDate, int32_t prmFlowLine)
{
    HCString cellId;
    HCDateEx date;
    // The flow line must be positive, so 0 is refused along with negative numbers.
    if (!OstrelArguments::Id(prmCellID, cellId) || prmFlowLine <= 0 ||
        !OstrelArguments::Date(prmSelectedDate, date))
    {
        return E_INVALIDARG;
    }
    return Frame<&I::RescheduleFlowLine>(
        [&] { return OstrelLineBalanceChanges::RescheduleFlowLine(*databaseP_, cellId, date, prmFlowLine); });
}

HRESULT COstrelManager::GetNbFlowLine(BSTR prmKanbanID, int32_t prmSeqNo, int32_t* prmNbFlowLine)
{
    *prmNbFlowLine = 0;
    HCString kanbanId;
    // Without a database the frame refuses first, whatever the id.
    if (databaseP_ && !OstrelArguments::Id(prmKanbanID, kanbanId))
    {
        return E_INVALIDARG;
    }
    return Frame<&I::GetNbFlowLine>(
        [&]
        { return OstrelLineBalanceChanges::GetNbFlowLine(*databaseP_, kanbanId, prmSeqNo, *prmNbFlowLine); });
}

// ---- Board refresh checks

HRESULT COstrelManager::CellNeedRefresh(BSTR prmCellID, VARIANT prmStartDate, int32_t prmHorizon,
                                        VARIANT prmTimeStamp, int32_t* prmResP)
{
    HCDateEx date;
    HCDateTimeEx stamp;
    if (!OstrelArguments::Date(prmStartDate, date) || prmHorizon < 0 ||
        !OstrelArguments::TimeStamp(prmTimeStamp, stamp))
    {
        return E_INVALIDARG;
    }
    const HCString cellId = OstrelArguments::Text(prmCellID);
    return Frame<&I::CellNeedRefresh>(
        [&] { return OstrelRefreshChecks::Cell(*databaseP_, cellId, date, prmHorizon, stamp, *prmResP); });
}

HRESULT COstrelManager::KSBNeedRefresh(BSTR prmCellList, BSTR prmSupplierList, VARIANT prmTimeStamp,
                                       int32_t prmType, int32_t, int32_t* prmResP)
{
    HCDateTimeEx stamp;
    // Only types 1 to 3 pass. The two code lists are parsed as plain text and not checked further.
    if (!OstrelArguments::TimeStamp(prmTimeStamp, stamp) || prmType < 1 || prmType > 3)
    {
        return E_INVALIDARG;
    }
    const std::vector<HCString> cells = OstrelArguments::Codes(prmCellList);
    const std::vector<HCString> suppliers = OstrelArguments::Codes(prmSupplierList);
    return Frame<&I::KSBNeedRefresh>(
        [&] { return OstrelRefreshChecks::KSB(*databaseP_, cells, suppliers, stamp, prmType, *prmResP); });
}

HRESULT COstrelManager::KanbanNeedRefresh(BSTR prmKanbanIDList, BSTR prmSeqNoList, VARIANT prmTimeStamp,
                                          int32_t* prmResP)
{
    HCDateTimeEx stamp;
    std::vector<HCString> kanbanIds;
    std::vector<int32_t> seqNos;
    // KanbanList pairs the ids with the sequence numbers and limits their count to
    // mostRefreshKanbans_, read from configuration at set-up.
    if (!OstrelArguments::TimeStamp(prmTimeStamp, stamp) ||
        !OstrelArguments::KanbanList(prmKanbanIDList, prmSeqNoList, mostRefreshKanbans_, kanbanIds, seqNos))
    {
        return E_INVALIDARG;
    }
    return Frame<&I::KanbanNeedRefresh>(
        [&] { return OstrelRefreshChecks::Kanban(*databaseP_, kanbanIds, seqNos, stamp, *prmResP); });
}

// ---- Scheduler assistant

HRESULT COstrelManager::ChangeKanbanScheduledDate(BSTR prmKanbanID, BSTR prmSeqNo,
                                                  VARIANT prmNewScheduledDate, int32_t* prmHandle, VARIANT)
{
    HCDateEx date;
    if (!OstrelArguments::Date(prmNewScheduledDate, date))
    {
        return E_INVALIDARG;
    }
    const HCString kanbanIds = OstrelArguments::Text(prmKanbanID);
    const HCString seqNos = OstrelArguments::Text(prmSeqNo);
    // Both raw lists must fit the assistant's bounds and every sequence number must parse before a
    // run can start. Start returns the handle that the later DX calls use.
    if (!OstrelSchedulerAssistant::ListsInBounds(kanbanIds, seqNos) || !OstrelArguments::SeqNos(seqNos))
    {
        return E_INVALIDARG;
    }
    return Frame<&I::ChangeKanbanScheduledDate>(
        [&] { return assistant_.Start(*databaseP_, kanbanIds, seqNos, date, *prmHandle); });
}

HRESULT COstrelManager::GetDXStatus(int32_t prmHandle, int32_t* prmDXStatus)
{
    // The handle is the one Start returned; the assistant resolves it against the current
    // database.
    return Frame<&I::GetDXStatus>([&] { return assistant_.Status(*databaseP_, prmHandle, *prmDXStatus); });
}

HRESULT COstrelManager::GetDXRequest(int32_t prmHandle, BSTR* prmRequestP)
{
    return Frame<&I::GetDXRequest>(
        [&]
        {
            // The request text is handed over only when the assistant succeeds.
            return TextOut(prmRequestP, [&](HCString& prmText)
                           { return assistant_.Request(*databaseP_, prmHandle, prmText); });
        });
}

HRESULT COstrelManager::GetDXResult(int32_t prmHandle, BSTR* prmResultP)
{
    return Frame<&I::GetDXResult>(
        [&]
        {
            return TextOut(prmResultP, [&](HCString& prmText)
                           { return assistant_.Result(*databaseP_, prmHandle, prmText); });
        });
}

HRESULT COstrelManager::SetDXResponse(int32_t prmHandle, int32_t prmResponse)
{
    // The response is passed to the assistant without checks here.
    return Frame<&I::SetDXResponse>([&] { return assistant_.Respond(*databaseP_, prmHandle, prmResponse); });
}
