/*
 * Loads one cell's Cell Leader Board document from the server, walks it one element at a time for
 * the window, and sends the board's changes back under its time stamp. GetGraphData clears the old
 * state, stores the cell and date, and fetches the document with GenerateCLB in StartService.
 * ReadNextLayoutLine and ReadNextKanban then fill LayoutInfo and Kanban from successive elements.
 * Changes pass through Change or StampedChange, which either hand a refusal to the caller or show
 * it. The timer and the server watch both ask CellNeedRefresh with the held cell, date and stamp.
 */
#include "boards/KVCellLeaderBoard_DM.h"

#include "framework/KVClassTrace.h"
#include "framework/KVClient_FRM.h"
#include "framework/KVFctUtils_UNT.h"
#include "interface/OstrelCodes.h"
#include "vcl/rtl/SysExceptions.h"
#include "vcl/rtl/TStringList.h"

namespace
{
const TKVClassTrace Trace(L"TKVCellLeaderBoardDataModule");
} // namespace

// Converts a duration to hours: PD_HOURS as is, PD_MINUTES divided by 60 (90 minutes give 1.5),
// and any other unit gives 0.
double DurationInHours(double Duration, int TimeUnit)
{
    switch (TimeUnit)
    {
    case PD_HOURS:
        return Duration;
    case PD_MINUTES:
        return Duration / 60;
    default:
        return 0;
    }
}

TKVCellLeaderBoardDataModule::TKVCellLeaderBoardDataModule(TComponent* AOwner) : TKVDataModule(AOwner)
{
    SetName(L"KVCellLeaderBoardDataModule");
    // The timer starts disabled at 2000 ms. DataModuleCreate replaces the interval with the client
    // refresh rate, and StartService enables the timer.
    NeedRefreshCheckTimer = new TTimer(this);
    NeedRefreshCheckTimer->SetName(L"NeedRefreshCheckTimer");
    NeedRefreshCheckTimer->SetEnabled(false);
    NeedRefreshCheckTimer->SetInterval(2000);
    NeedRefreshCheckTimer->OnTimer = Handler(this, &TKVCellLeaderBoardDataModule::NeedRefreshCheckTimerTimer);
    OnCreate = Handler(this, &TKVCellLeaderBoardDataModule::DataModuleCreate);
    // Each call of the outer lambda copies CellId, BoardDate and TimeStamp into the query it
    // returns. A query therefore sends the values held when it was made, not later changes to
    // these members.
    WatchServer(staleCheck_,
                [this]
                {
                    return [cell = CellId, date = BoardDate,
                            stamp = TimeStamp](const Ostrel_TLB::TCOMIOstrelManager& Server)
                    { return Server.CellNeedRefresh(cell, date, 1, stamp); };
                });
}

// Runs the same cleanup as DataModuleDestroy: stops the timer and drops the walks, the cache file
// and the reason list.
TKVCellLeaderBoardDataModule::~TKVCellLeaderBoardDataModule()
{
    DataModuleDestroy(this);
}

void TKVCellLeaderBoardDataModule::DataModuleCreate(TObject* /*Sender*/)
{
    NeedRefreshCheckTimer->SetInterval(static_cast<unsigned>(GetClientRefreshRate()));
}

void TKVCellLeaderBoardDataModule::DataModuleDestroy(TObject* /*Sender*/)
{
    Clean();
}

// The timer is stopped before anything is cleared, so no refresh check ticks while the board is
// between documents. Clean runs before each load and at destruction.
void TKVCellLeaderBoardDataModule::Clean()
{
    NeedRefreshCheckTimer->SetEnabled(false);
    CloseTables();
    cacheFile_.Delete();
    // Emptying the optional makes the next ListedReasonDescription fetch the list again.
    reasonDescriptions_.reset();
}

void TKVCellLeaderBoardDataModule::GetGraphData(const String& ACellId, int ACellType, TDateTime ADate,
                                                int ACapacityMode)
{
    const auto trace = Trace.Scope(L"GetGraphData");
    // Clean runs before the new cell, date and modes are stored, because StartService and the
    // server watch read these members.
    Clean();
    CellId = ACellId;
    CellType = ACellType;
    BoardDate = ADate;
    CapacityMode = ACapacityMode;
    StartService();
    OpenTables();
}

void TKVCellLeaderBoardDataModule::StartService()
{
    Trace.Step(L"StartService.GenerateCLB");
    const String text = ServerDocument([this] { return GetServer().GenerateCLB(CellId, BoardDate); });
    // The handler is copied here and again on each tick, so a handler assigned after the load
    // still takes effect.
    staleCheck_.OnNeedRefresh = OnNeedRefresh;
    // TimeStamp goes in with the document, and every later refresh check and stamped change uses
    // the stamp held after this call.
    LoadBoardDocument(text, TimeStamp, staleCheck_, cacheFile_, document_);
    // Polling runs only when a main client window exists and asks for refreshes; otherwise the
    // board stays as loaded.
    NeedRefreshCheckTimer->SetEnabled(KVClientForm != nullptr && KVClientForm->NeedRefresh);
}

void TKVCellLeaderBoardDataModule::OpenTables()
{
    // Only opens a trace scope; reading starts with the first ReadNextLayoutLine or
    // ReadNextKanban.
    const auto trace = Trace.Scope(L"OpenTables");
}

void TKVCellLeaderBoardDataModule::CloseTables()
{
    layoutWalk_.Reset();
    kanbanWalk_.Reset();
    // Empty nodes mark that LayoutInfo and Kanban hold no current element.
    LayoutInfo.Node = MSXML::DOMNode();
    Kanban.Node = MSXML::DOMNode();
}

bool TKVCellLeaderBoardDataModule::ReadNextLayoutLine()
{
    // At the end of the layout lines the node is cleared, so a caller can tell that no line is
    // current. The other fields keep the last line's values.
    if (!layoutWalk_.Next(document_))
    {
        LayoutInfo.Node = MSXML::DOMNode();
        return false;
    }
    const TKVAttributeReader line(layoutWalk_.Current());
    line.Read(L"No", LayoutInfo.No);
    line.Read(L"CompCapacity", LayoutInfo.CompCapacity);
    line.Read(L"CellCapacity", LayoutInfo.CellCapacity);
    line.Read(L"NbFlowLine", LayoutInfo.NbFlowLine);
    LayoutInfo.Node = layoutWalk_.Current();
    return true;
}

void TKVCellLeaderBoardDataModule::ResetLayout()
{
    layoutWalk_.Reset();
}

bool TKVCellLeaderBoardDataModule::ReadNextKanban()
{
    if (!kanbanWalk_.Next(document_))
    {
        Kanban.Node = MSXML::DOMNode();
        return false;
    }
    const TKVAttributeReader kanban(kanbanWalk_.Current());
    int statusCode = -1;
    int late = Kanban.Late ? 1 : 0;
    kanban.Read(L"RemainingQuantity", Kanban.RemainingQuantity);
    kanban.Read(L"Status", statusCode);
    kanban.ReadDate(L"DueDate", Kanban.DueDate);
    kanban.Read(L"KanbanId", Kanban.KanbanId);
    kanban.Read(L"SeqNo", Kanban.SeqNo);
    kanban.Read(L"Quantity", Kanban.Quantity);
    kanban.Read(L"Item", Kanban.Item);
    kanban.ReadDate(L"ScheduledDate", Kanban.ScheduledDate);
    kanban.Read(L"FlowLine", Kanban.FlowLine);
    kanban.Read(L"ProductionSequence", Kanban.ProductionSequence);
    kanban.Read(L"Duration", Kanban.Duration);
    kanban.Read(L"TimeUnit", Kanban.TimeUnit);
    kanban.ReadCode(L"Type", Kanban.Kind, KanbanKindFromType);
    kanban.Read(L"ReasonCode", Kanban.ReasonCode);
    // RemarkCode keeps the raw code, because ReasonCode is replaced below with a text for display.
    Kanban.RemarkCode = Kanban.ReasonCode;
    kanban.Read(L"ReasonDescription", Kanban.ReasonDescription);
    kanban.Read(L"OnHold", Kanban.OnHold);
    kanban.ReadCode(L"Category", Kanban.Category, ReplenishmentTypeFromCategory);
    kanban.Read(L"Late", late);
    Kanban.Late = late != 0;
    String name;
    // Status is decoded with the kind read from Type above, so Type must be read first. The name
    // it also returns is not used.
    Kanban.Status = KanbanStatusFromCode(statusCode, Kanban.Kind, name);
    // A description in the document wins. Otherwise the code is looked up in the server's list,
    // and the code itself stays when neither gives a text.
    if (!Kanban.ReasonDescription.empty())
    {
        Kanban.ReasonCode = Kanban.ReasonDescription;
    }
    else if (!Kanban.ReasonCode.empty())
    {
        // A back end that keeps no reason codes in memory writes the code alone.
        Kanban.ReasonCode = ListedReasonDescription(Kanban.ReasonCode);
    }
    Kanban.Node = kanbanWalk_.Current();
    return true;
}

String TKVCellLeaderBoardDataModule::ListedReasonDescription(const String& Code)
{
    // The optional is set before the fetch, so a failed fetch leaves an empty map. That empty map
    // is not retried until Clean.
    if (!reasonDescriptions_)
    {
        reasonDescriptions_.emplace();
        try
        {
            MSXML::DOMDocument list;
            LoadDocumentText(list, GetServer().GetAllReasonCodes());
            TKVElementWalker reasons(L"/GetAllReasonCodesData/ReasonCode");
            while (reasons.Next(list))
            {
                const TKVAttributeReader reason(reasons.Current());
                String code;
                String description;
                if (reason.Read(L"Code", code) && reason.Read(L"Description", description) &&
                    !description.empty())
                {
                    // Entries lacking a code or with an empty description are skipped, and emplace
                    // keeps the first description of a repeated code.
                    reasonDescriptions_->emplace(code, description);
                }
            }
        }
        catch (const Exception&)
        {
            // Without the list the board shows the codes, as the document gave them.
        }
    }
    const auto found = reasonDescriptions_->find(Code);
    // A code not in the list comes back unchanged.
    return found != reasonDescriptions_->end() ? found->second : Code;
}

bool TKVCellLeaderBoardDataModule::Change(const wchar_t* Operation, bool Stamped,
                                          const std::function<void()>& Call, TKVRefusal* Refusal)
{
    const auto trace = Trace.Scope(Operation);
    TKVRefusal refusal;
    // On refusal, a caller that passes a pointer receives the refusal to handle itself; otherwise
    // ShowRefusal shows it here.
    if (TryChange(Stamped, Call, refusal))
    {
        return true;
    }
    if (Refusal != nullptr)
    {
        *Refusal = refusal;
    }
    else
    {
        ShowRefusal(refusal);
    }
    return false;
}

bool TKVCellLeaderBoardDataModule::StampedChange(const wchar_t* Operation,
                                                 const std::function<void(TDateTime& Stamp)>& Call,
                                                 TKVRefusal* Refusal)
{
    // The call works on a copy of the stamp. TimeStamp takes the returned stamp only after
    // success, so a refused change leaves it as it was.
    TDateTime stamp = TimeStamp;
    if (!Change(
            Operation, true, [&] { Call(stamp); }, Refusal))
    {
        return false;
    }
    // The server hands the board's own stamp back when the board missed a change of its cell.
    const bool behind = !(stamp > TimeStamp);
    TimeStamp = stamp;
    // Then the stale check records the missed change, and OnStampBehind, if set, is called with
    // this module.
    if (behind)
    {
        staleCheck_.Found();
        if (OnStampBehind)
        {
            OnStampBehind(this);
        }
    }
    return true;
}

bool TKVCellLeaderBoardDataModule::StillCurrent(TKVRefusal& Refusal)
{
    const auto trace = Trace.Scope(L"StillCurrent");
    bool current = false;
    // Asks, without changing anything, whether the board is still current. MayChange may refuse
    // first, leaving current false. A nonzero CellNeedRefresh answer marks the board stale and
    // sets the board-changed refusal. The result is true only when the server answered and needs
    // no refresh.
    const bool answered = TryServerChange(
        [&]
        {
            if (!MayChange(true, Refusal))
            {
                return;
            }
            current = GetServer().CellNeedRefresh(CellId, BoardDate, 1, TimeStamp) == 0;
            if (!current)
            {
                staleCheck_.Found();
                Refusal = BoardChangedRefusal();
            }
        },
        Refusal);
    return answered && current;
}

bool TKVCellLeaderBoardDataModule::ScheduleKanban(const String& KanbanId, int SeqNo, int FlowLine,
                                                  double ProdSeq, int& Status, TKVRefusal* Refusal)
{
    return StampedChange(
        L"ScheduleKanban",
        [&](TDateTime& Stamp) {
            Status = GetServer().ScheduleKanban(CellId, BoardDate, KanbanId, SeqNo, FlowLine, ProdSeq, Stamp);
        },
        Refusal);
}

bool TKVCellLeaderBoardDataModule::HoldKanban(const String& KanbanId, int SeqNo, int OnHold,
                                              const String& ReasonCode, TKVKanbanStatus& Status,
                                              double& Duration, int& TimeUnit, TKVRefusal* Refusal)
{
    return StampedChange(
        L"HoldKanban",
        [&](TDateTime& Stamp)
        {
            int code = 0;
            GetServer().HoldKanban(KanbanId, SeqNo, ReasonCode, OnHold, Stamp, Duration, TimeUnit, code);
            String name;
            // The server's status code is decoded as a one-time production kanban whatever kind
            // the kanban has.
            Status = KanbanStatusFromCode(code, kvkkProductionOneTime, name);
        },
        Refusal);
}

bool TKVCellLeaderBoardDataModule::CompleteQuantity(const String& KanbanId, int SeqNo, double Quantity,
                                                    int FlowLine, double& Duration, double& CompleteDuration,
                                                    TKVRefusal* Refusal)
{
    return StampedChange(
        L"CompleteQuantity",
        [&](TDateTime& Stamp) {
            GetServer().CompletedQuantity(KanbanId, SeqNo, Quantity, FlowLine, Stamp, Duration,
                                          CompleteDuration);
        },
        Refusal);
}

bool TKVCellLeaderBoardDataModule::CompleteKanban(const String& KanbanId, int SeqNo, double Quantity,
                                                  TKVRefusal* Refusal)
{
    return StampedChange(
        L"CompleteKanban",
        [&](TDateTime& Stamp) { GetServer().CompleteKanban(KanbanId, SeqNo, Quantity, Stamp); }, Refusal);
}

int TKVCellLeaderBoardDataModule::GetNbFlowLine(const String& KanbanId, int SeqNo)
{
    const auto trace = Trace.Scope(L"GetNbFlowLine");
    // A server error of type EOleSysError goes to RaiseServerError; other exceptions pass on
    // unchanged.
    try
    {
        return GetServer().GetNbFlowLine(KanbanId, SeqNo);
    }
    catch (const EOleSysError& error)
    {
        RaiseServerError(error);
    }
}

bool TKVCellLeaderBoardDataModule::RescheduleFlowLine(int FlowLine)
{
    // This change is not stamped: no TimeStamp is sent or updated. With no refusal pointer given,
    // any refusal is shown.
    return Change(
        L"RescheduleFlowLine", false, [&] { GetServer().RescheduleFlowLine(CellId, BoardDate, FlowLine); },
        nullptr);
}

void TKVCellLeaderBoardDataModule::NeedRefreshCheckTimerTimer(TObject* /*Sender*/)
{
    // Each tick passes the current handler to the check before letting it run one check.
    staleCheck_.OnNeedRefresh = OnNeedRefresh;
    staleCheck_.Tick();
}
