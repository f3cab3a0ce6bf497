#pragma once
// The Production Leveling Board's link to the server: the board document of one cell over a
// horizon of days, walked day by day and kanban by kanban for the window; the kanbans of the day
// and kind the user selects, in an in-memory table the grid shows; moving selected kanbans to
// another day through the scheduler assistant; and the stale check of the board.
#include "framework/KVDataModule_DM.h"
#include "framework/KVDocReader.h"
#include "framework/KVKanbans_UNT.h"
#include "framework/KVServerChange.h"
#include "memtable/NXMemoryDataset_CMP.h"
#include "memtable/NXRAMTable_CMP.h"
#include "msxml/DOMDocument.h"
#include "vcl/controls/TTimer.h"

#include <optional>

class TField;

struct TKVProductionLevelingDayInfo
{
    TDateTime Date = 0;
    double TotRequiredOT = 0;
    double NetRequiredOT = 0;
    double NetAvailableOT = 0;
    double ConsumedOT = 0;
    double TotRequiredREP = 0;
    double NetRequiredREP = 0;
    double NetAvailableREP = 0;
    double ConsumedREP = 0;
    double TotalCapacity = 0;
    double NetRequired = 0;
    double NetAvailable = 0;
    double Consumed = 0;
    double PercentOfReplenishment = 0;
    int FlowLineCount = 0;
    MSXML::DOMNode Node;
};

struct TKVProductionLevelingKanban
{
    TKVKanbanKind Kind = kvkkProductionOneTime;
    String KanbanId;
    int SeqNo = 0;
    TKVKanbanStatus Status = TKVKanbanStatus(0);
    double QtyCompleted = 0;
    double RemainingQty = 0;
    double Quantity = 0;
    TDateTime ScheduledDate = 0;
    double Duration = 0;
    // The client's coding: 1 minutes, 2 hours.
    int TimeUnit = 0;
    TDateTime StartDate = 0;
    TDateTime DueDate = 0;
    String Item;
    int Late = 0;
    int OnHold = 0;
    String Priority;
    MSXML::DOMNode Node;
};

class TKVProductionLevelingBoardDatamodule : public TKVDataModule
{
    VCL_CLASS(TKVProductionLevelingBoardDatamodule, TKVDataModule)

    explicit TKVProductionLevelingBoardDatamodule(TComponent* AOwner);
    ~TKVProductionLevelingBoardDatamodule() override;

    TTimer* NeedRefreshCheckTimer;
    TNXRAMTable* KanbanRAMTable;
    TNXMemoryDataset* GridDataset;
    TNXMemoryDataset* CloneDataset;

    // Set by the window; told when the board turns stale and when a load makes it fresh again.
    TKVNeedRefreshEvent OnNeedRefresh;
    bool Stale() const { return staleCheck_.Stale(); }
    const String& CacheFileName() const { return cacheFile_.FileName(); }

    String CellId;
    int CellType = 0;
    TDateTime StartDate = 0;
    int Horizon = 0;
    int CapacityMode = 0;
    // The kanbans of a move, comma-separated, filled by the window.
    String KanbanIdList;
    String SeqNoList;
    // The day of the kanbans in the table; -1 when none.
    TDateTime FilterDate = -1;

    TKVProductionLevelingDayInfo Day;
    TKVProductionLevelingKanban Kanban;

    void GetGraphData(const String& prmCellId, int prmCellType, TDateTime prmStartDate, int prmHorizon,
                      int prmCapacityMode);
    bool NextDay();
    bool NextKanban();
    bool FindDay(TDateTime prmDate);
    // Filter 0 the replenishment, 1 the one-time kanbans of the day; Date -1 (or another filter)
    // only empties the grid and leaves it closed.
    void SetKanbanFilter(int prmFilter, TDateTime prmDate);
    // The status handle of the scheduler assistant's request; none when nothing was sent: the
    // board's document came over an earlier connection, and it reloads before it changes anything.
    std::optional<int> ChangeDateofSelectedKanban(TDateTime prmNewDate);
    // The outcome of a move: nothing when it was applied, else the reason in a message box.
    void ChangeDateDone(const String& prmResult);

    void NeedRefreshCheckTimerTimer(TObject* Sender);
    void DataModuleCreate(TObject* Sender);
    void DataModuleDestroy(TObject* Sender);
    void KanbanStatusGetText(TField* Sender, String& Text, bool DisplayText);

protected:
    void Clean();
    void StartService();
    void OpenTables();
    void CloseTables();

private:
    void ReadDay();
    void ReadKanban();
    void ClearWalkPositions();

    MSXML::DOMDocument document_;
    TKVCacheFile cacheFile_{L"PLBData"};
    TKVStaleCheck staleCheck_{this};
    TKVElementWalker dayWalker_{L"/PLBData/Day"};
    bool kanbanStarted_ = false;
};

// The user's text of a move's result "code||detail" (or "code"); "Error: " and the result itself
// when the code part is no decimal number.
String ChangeDateResultText(const String& prmResult);
