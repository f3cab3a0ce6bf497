#pragma once
// The data of the Kanban Detail Board: the server's detail document of one kanban, kept as a cache
// file while the board shows it, and its one Kanban element read into a record.
#include "framework/KVDataModule_DM.h"
#include "framework/KVDocReader.h"
#include "framework/KVKanbans_UNT.h"

struct TKVDetailInfos
{
    String KanbanId;
    int SeqNo = 0;
    TDateTime DueDate = 0;
    double Quantity = 0;
    TKVKanbanKind Kind = kvkkProductionOneTime;
    String Item;
    TKVKanbanStatus Status = kvksUnknown;
    TDateTime StartDate = 0;
    String OriginCode;
    String ParentKanban;
    int NbChildren = 0;
    String ReasonCode;
    String SalesOrder;
    int PositionNumber = 0;
    TDateTime DeliveryDate = 0;
    double CompletedQuantity = 0;
    double AcknowledgedQuantity = 0;
    double ShippedQuantity = 0;
    double AvailableQuantity = 0;
    String Priority;
    MSXML::DOMNode Node;
};

class TKVKanbanDetailDataModule : public TKVDataModule
{
    VCL_CLASS(TKVKanbanDetailDataModule, TKVDataModule)

    explicit TKVKanbanDetailDataModule(TComponent* AOwner);
    ~TKVKanbanDetailDataModule() override;

    String KanbanId;
    int SeqNo = 0;

    // Asks the server for the document of KanbanId and SeqNo and loads it; the record starts empty.
    void StartService();
    void OpenTables();
    void CloseTables();
    // CloseTables and the cache file deleted.
    void Clean();
    // Reads the next Kanban element into the record; false at the end.
    bool NextKanban();

    const TKVDetailInfos& Detail() const { return detail_; }
    const String& CacheFileName() const { return cacheFile_.FileName(); }

private:
    void ReadKanban(const MSXML::DOMNode& Element);

    MSXML::DOMDocument document_;
    TKVCacheFile cacheFile_{L"KDetailsData"};
    TKVElementWalker kanbans_{L"/GetKanbanDetail/Kanban"};
    TKVDetailInfos detail_;
};
