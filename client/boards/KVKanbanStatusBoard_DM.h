#pragma once
// The data of the Kanban Status Board: the board document of one view (one-time or replenishment
// kanbans) with the window's category mask and supplying-source filter, handed to the window loop
// by loop and kanban by kanban, and a timer that asks the server whether the board has gone stale.
#include "framework/KVDataModule_DM.h"
#include "framework/KVDocReader.h"
#include "framework/KVKanbans_UNT.h"
#include "framework/KVServerChange.h"

#include "vcl/controls/TTimer.h"

#include <cstdint>
#include <string_view>

struct TKVKanbanStatusKanbanLoop
{
    String PointOfOriginCode;
    int Type = 0;
    String ItemCode;
    String ItemDescription;
    String PartNumber;
    String WarehouseCode;
    MSXML::DOMNode Node;
};

// Not cleared between elements: an attribute that is missing keeps the previous kanban's value.
struct TKVKanbanStatusKanban
{
    TKVKanbanKind Kind = kvkkProductionOneTime;
    TKVKanbanStatus Status = kvksEmpty;
    String KanbanId;
    int SeqNo = 0;
    double Quantity = 0;
    double RemainingQty = 0;
    TDateTime ReleaseDate = 0; // UTC
    TDateTime ShippedDate = 0;
    TDateTime ReceiptDate = 0; // UTC
    String Reason;
    TDateTime DueDate = 0;
    TDateTime StartDate = 0;
    TDateTime AckDate = 0;
    TDateTime ScheduledDate = 0;
    std::uint8_t OnHold = 0;
    TKVReplenishmentType Category = kvrtNormal;
    TDateTime CompleteDate = 0; // UTC
    String PONumber;
    int POPosition = 0;
    double CompletedQuantity = 0;
    double AcknowledgedQuantity = 0;
    double AvailableQuantity = 0;
    MSXML::DOMNode Node;
};

class TKVKanbanStatusDataModule : public TKVDataModule
{
    VCL_CLASS(TKVKanbanStatusDataModule, TKVDataModule)

    explicit TKVKanbanStatusDataModule(TComponent* AOwner);
    ~TKVKanbanStatusDataModule() override;

    TTimer* NeedRefreshCheckTimer;

    // 0 one-time view, 1 replenishment view.
    std::uint8_t Mode = 1;
    int Categories = 15;
    // Quoted ('C1','C2') and plain (C1,C2) lists; at most one pair is set.
    String FilterProd;
    String FilterSupp;
    String FilterProdPD;
    String FilterSuppPD;
    void SetFilterProd(const String& Value) { FilterProd = Value; }
    void SetFilterSupp(const String& Value) { FilterSupp = Value; }
    void SetFilterProdPD(const String& Value) { FilterProdPD = Value; }
    void SetFilterSuppPD(const String& Value) { FilterSuppPD = Value; }

    TKVKanbanStatusKanbanLoop KanbanLoop;
    TKVKanbanStatusKanban Kanban;

    bool Stale() const { return staleCheck_.Stale(); }
    void SetOnNeedRefresh(TKVNeedRefreshEvent Handler) { staleCheck_.OnNeedRefresh = std::move(Handler); }
    const String& CacheFileName() const { return cacheFile_.FileName(); }

    // The document's source list and source type.
    void GetSourceArguments(String& SourceList, int& SourceType) const;
    // The stale check's cell list, supplier list and check type.
    void GetNeedRefreshArguments(String& CellList, String& SupplierList, int& CheckType) const;

    void StartService();
    void Clean();
    void CloseTables();
    void OpenTables();
    // The document in UTF-8.
    void GetRefreshDate(std::string_view DocumentText);
    // Frees the loaded document (the walk then finds no loop): the window has its rows.
    void ReleaseDocument();
    // The loops of the loaded document, for the progress of a walk over them.
    int KanbanLoopCount() const;
    bool NextKanbanLoop();
    bool NextKanban();
    void NeedRefreshCheckTimerTimer(TObject* Sender);

private:
    void ReadKanbanLoop(const MSXML::DOMNode& Node);
    void ReadKanban(const MSXML::DOMNode& Node);
    bool HasFilter() const { return !FilterSupp.empty() || !FilterProd.empty(); }

    MSXML::DOMDocument document_;
    TKVCacheFile cacheFile_{L"KSBData"};
    TKVStaleCheck staleCheck_{this};
};
