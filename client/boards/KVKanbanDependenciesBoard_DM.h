#pragma once
// The data of the Kanban Dependencies Board: the KDBData document of one kanban or the SODBData
// document of one sales-order position, its walkers over the SalesOrder and Kanban lines, and the
// poll that marks the board stale when one of the kanbans shown has changed.
#include "framework/KVDataModule_DM.h"
#include "framework/KVDocReader.h"
#include "framework/KVKanbans_UNT.h"
#include "framework/KVServerChange.h"
#include "msxml/DOMDocument.h"
#include "msxml/DOMNode.h"
#include "vcl/controls/TTimer.h"

#include <cstdint>

// The current SalesOrder line.
struct TKVKanbanDependenciesOrderInfo
{
    int Level = 0;
    String SalesOrderId;
    int Position = 0;
    TDateTime DeliveryDate = 0;
    MSXML::DOMNode Node;
};

// The current Kanban line. Not cleared between lines: a value that does not convert keeps the
// previous line's.
struct TKVKanbanDependenciesInfo
{
    int Level = 0;
    String KanbanId;
    int SeqNo = 0;
    String ParentKanbanId;
    int ParentSeqNo = 0;
    TDateTime DueDate = 0;
    double Quantity = 0;
    TDateTime StartDate = 0;
    TKVKanbanKind Kind = kvkkProductionOneTime;
    String Item;
    TKVKanbanStatus Status = kvksUnknown;
    std::uint8_t OnHold = 0;
    String SalesOrderId;
    int PositionNumber = 0;
    MSXML::DOMNode Node;
};

class TKVKanbanDependenciesBoardDataModule : public TKVDataModule
{
    VCL_CLASS(TKVKanbanDependenciesBoardDataModule, TKVDataModule)

    explicit TKVKanbanDependenciesBoardDataModule(TComponent* AOwner);
    ~TKVKanbanDependenciesBoardDataModule() override;

    // The tree of a kanban (GenerateKDB) or of a sales-order position (GenerateSODB).
    enum : std::uint8_t
    {
        KanbanMode = 0,
        SalesOrderMode = 1
    };

    TTimer* NeedRefreshCheckTimer;

    // The kanban id and sequence number, or the order id and position, to show.
    int SeqNo = 0;
    String KanbanId;
    std::uint8_t Mode = KanbanMode;
    // The kanbans shown, comma-separated, for the stale check.
    String KanbanIdList;
    String SeqNoList;

    bool Stale() const { return staleCheck_.Stale(); }
    void SetOnNeedRefresh(TKVNeedRefreshEvent Event) { staleCheck_.OnNeedRefresh = std::move(Event); }
    const String& CacheFileName() const { return cacheFile_.FileName(); }

    TKVKanbanDependenciesOrderInfo SalesOrderInfo;
    TKVKanbanDependenciesInfo KanbanInfo;

    // Fetches the document by Mode, keeps its copy and time stamp, loads it and starts the poll
    // when the main window polls.
    void StartService();
    void Clean();
    void CloseTables();
    void OpenTables();
    void GetRefreshDate(const String& DocumentText);
    void SetKanbanList(const String& KanbanIds, const String& SeqNos);
    void NeedRefreshCheckTimerTimer(TObject* Sender);

    // The next SalesOrder line of the first run of them; false at its end.
    bool NextSalesOrder();
    // The next Kanban line, passing over the SalesOrder lines between kanbans; false at the end.
    bool NextKanban();
    // Starts the kanban walk again at the first Kanban line.
    void ResetKanbanWalk()
    {
        kanbanStarted_ = false;
        KanbanInfo.Node = MSXML::DOMNode();
    }

private:
    String RootPath() const;
    void ReadKanban();

    MSXML::DOMDocument document_;
    TKVCacheFile cacheFile_{L"KDBData"};
    TKVStaleCheck staleCheck_{this};
    TKVElementWalker salesOrders_{L"/KDBData/SalesOrder"};
    bool kanbanStarted_ = false;
};
