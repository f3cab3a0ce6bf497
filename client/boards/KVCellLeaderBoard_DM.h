#pragma once
// The Cell Leader Board's link to the server: the board document of one cell and day, read one
// flow line and one kanban at a time; the board's changes with the board time stamp; and the stale
// check that makes the window's refresh button flash.
#include "framework/KVDataModule_DM.h"
#include "framework/KVDocReader.h"
#include "framework/KVKanbans_UNT.h"
#include "framework/KVServerChange.h"
#include "vcl/controls/TTimer.h"

#include <map>
#include <memory>
#include <optional>

struct TKVCellLeaderLayoutInfo
{
    int No = 0; // 1-based flow line
    double CompCapacity = 0;
    double CellCapacity = 0;
    int NbFlowLine = 0;
    MSXML::DOMNode Node;
};

// Not cleared between elements: an attribute missing from one element keeps the previous value.
struct TKVCellLeaderKanban
{
    double RemainingQuantity = 0;
    TKVKanbanStatus Status = kvksUnknown;
    TDateTime DueDate = 0;
    String KanbanId;
    int SeqNo = 0;
    double Quantity = 0;
    String Item;
    TDateTime ScheduledDate = 0;
    int FlowLine = 0; // 0 = not scheduled
    double ProductionSequence = 0;
    double Duration = 0;
    int TimeUnit = 0; // 10 hours, 20 minutes
    TKVKanbanKind Kind = kvkkProductionOneTime;
    String ReasonCode; // the description when there is one (from the document or the reason list)
    String ReasonDescription;
    String RemarkCode; // the code itself, as the document gives it
    int OnHold = 0;
    bool Late = false;
    TKVReplenishmentType Category = kvrtNotApplicable;
    MSXML::DOMNode Node;
};

class TKVCellLeaderBoardDataModule : public TKVDataModule
{
    VCL_CLASS(TKVCellLeaderBoardDataModule, TKVDataModule)

    explicit TKVCellLeaderBoardDataModule(TComponent* AOwner);
    ~TKVCellLeaderBoardDataModule() override;

    TTimer* NeedRefreshCheckTimer;
    TKVNeedRefreshEvent OnNeedRefresh;
    // An accepted change handed back a stamp that is not newer than the board's: another change
    // came first, which the board has not shown. The window reloads.
    TNotifyEvent OnStampBehind;

    String CellId;
    int CellType = 0;
    TDateTime BoardDate = 0;
    int CapacityMode = 0;
    bool Stale() const { return staleCheck_.Stale(); }

    TKVCellLeaderLayoutInfo LayoutInfo;
    TKVCellLeaderKanban Kanban;

    void GetGraphData(const String& ACellId, int ACellType, TDateTime ADate, int ACapacityMode);
    bool ReadNextLayoutLine();
    void ResetLayout();
    bool ReadNextKanban();

    // The changes: true when the server accepted. A change is not sent from a board that knows it
    // is stale (refused as the server would refuse it). Why a change was not made is shown, or
    // given to Refusal when there is one.
    // Status: the server's status code of the kanban (its meaning depends on the card's kind).
    bool ScheduleKanban(const String& KanbanId, int SeqNo, int FlowLine, double ProdSeq, int& Status,
                        TKVRefusal* Refusal = nullptr);
    bool HoldKanban(const String& KanbanId, int SeqNo, int OnHold, const String& ReasonCode,
                    TKVKanbanStatus& Status, double& Duration, int& TimeUnit, TKVRefusal* Refusal = nullptr);
    bool CompleteQuantity(const String& KanbanId, int SeqNo, double Quantity, int FlowLine, double& Duration,
                          double& CompleteDuration, TKVRefusal* Refusal = nullptr);
    bool CompleteKanban(const String& KanbanId, int SeqNo, double Quantity, TKVRefusal* Refusal = nullptr);
    // Asks the server at once whether the board is still current, before a drop that makes more
    // than one change: false, with why, when the board may not change anything now (stale, of an
    // earlier connection, or the server did not answer); a stale board is marked so.
    bool StillCurrent(TKVRefusal& Refusal);
    int GetNbFlowLine(const String& KanbanId, int SeqNo);
    bool RescheduleFlowLine(int FlowLine);

    // The copy of the document last loaded; empty when there is none.
    const String& CacheFileName() const { return cacheFile_.FileName(); }

    void DataModuleCreate(TObject* Sender);
    void DataModuleDestroy(TObject* Sender);
    void NeedRefreshCheckTimerTimer(TObject* Sender);

private:
    void Clean();
    void StartService();
    void OpenTables();
    void CloseTables();
    // One change with its trace lines: false when not made, the refusal shown unless Refusal takes
    // it.
    bool Change(const wchar_t* Operation, bool Stamped, const std::function<void()>& Call,
                TKVRefusal* Refusal);
    // A change that sends the board's stamp and takes back the one the server hands out; a stamp
    // that is not newer tells that the board missed a change of its cell: it is stale from then on.
    bool StampedChange(const wchar_t* Operation, const std::function<void(TDateTime& Stamp)>& Call,
                       TKVRefusal* Refusal);
    // The description of a reason code in the server's reason list, read once a load when a
    // document gives a code without its description; the code itself when the list has none.
    String ListedReasonDescription(const String& Code);

    MSXML::DOMDocument document_;
    TKVCacheFile cacheFile_{L"CellLeaderData"};
    TKVElementWalker layoutWalk_{L"/CLBData/Layout/Line"};
    TKVElementWalker kanbanWalk_{L"/CLBData/Kanbans/Kanban"};
    TKVStaleCheck staleCheck_{this};
    std::optional<std::map<String, String>> reasonDescriptions_;
};

// A kanban's duration in hours from the server's coding: 10 hours, 20 minutes, anything else 0.
double DurationInHours(double Duration, int TimeUnit);
