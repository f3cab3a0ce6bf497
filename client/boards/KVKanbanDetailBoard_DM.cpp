/*
 * Fetches the server's detail document of one kanban, writes it to a cache file and parses it,
 * then reads its Kanban elements one at a time into a TKVDetailInfos record. StartService must run
 * before NextKanban: it resets the record and the walker through Clean. Clean, run by StartService
 * and by the destructor, also deletes the cache file.
 */
#include "boards/KVKanbanDetailBoard_DM.h"

#include "framework/KVFctUtils_UNT.h"

TKVKanbanDetailDataModule::TKVKanbanDetailDataModule(TComponent* AOwner) : TKVDataModule(AOwner) {}

TKVKanbanDetailDataModule::~TKVKanbanDetailDataModule()
{
    Clean();
}

void TKVKanbanDetailDataModule::StartService()
{
    WriteTrace(L"Begin - TKVKanbanDetailDataModule.StartService");
    // Clean comes first, so the walker and the record node of the previous kanban are dropped and
    // its cache file is deleted before the new text is fetched.
    Clean();
    // Each kanban starts from an empty record: a value that does not convert must not show the
    // previous kanban's.
    detail_ = TKVDetailInfos();
    const String text = ServerDocument([this] { return GetServer().GetKanbanDetail(KanbanId, SeqNo); });
    SaveAndLoadDocument(cacheFile_, document_, text);
    OpenTables();
    WriteTrace(L"End   - TKVKanbanDetailDataModule.StartService");
}

void TKVKanbanDetailDataModule::OpenTables()
{
    WriteTrace(L"Begin - TKVKanbanDetailDataModule.OpenTables");
    WriteTrace(L"End   - TKVKanbanDetailDataModule.OpenTables");
}

void TKVKanbanDetailDataModule::CloseTables()
{
    WriteTrace(L"Begin - TKVKanbanDetailDataModule.CloseTables");
    kanbans_.Reset();
    detail_.Node = MSXML::DOMNode();
    WriteTrace(L"End   - TKVKanbanDetailDataModule.CloseTables");
}

void TKVKanbanDetailDataModule::Clean()
{
    WriteTrace(L"Begin - TKVKanbanDetailDataModule.Clean");
    CloseTables();
    cacheFile_.Delete();
    WriteTrace(L"End   - TKVKanbanDetailDataModule.Clean");
}

bool TKVKanbanDetailDataModule::NextKanban()
{
    WriteTrace(L"Begin - TKVKanbanDetailDataModule.NextKanban");
    // The walker steps through the /GetKanbanDetail/Kanban elements of document_.
    const bool found = kanbans_.Next(document_);
    if (found)
    {
        ReadKanban(kanbans_.Current());
    }
    // The node is taken from the walker whether or not an element was found.
    detail_.Node = kanbans_.Current();
    WriteTrace(L"End   - TKVKanbanDetailDataModule.NextKanban");
    return found;
}

void TKVKanbanDetailDataModule::ReadKanban(const MSXML::DOMNode& Element)
{
    const TKVAttributeReader reader(Element);
    reader.Read(L"KanbanId", detail_.KanbanId);
    reader.Read(L"SeqNo", detail_.SeqNo);
    reader.ReadDate(L"DueDate", detail_.DueDate);
    reader.Read(L"Quantity", detail_.Quantity);
    reader.ReadCode(L"Type", detail_.Kind, KanbanKindFromType);
    reader.Read(L"Item", detail_.Item);
    // Status is kept as a raw code, still -1 when no value is read, and is converted only at the
    // end using the Kind read above.
    int status = -1;
    reader.Read(L"Status", status);
    reader.ReadDate(L"StartDate", detail_.StartDate);
    reader.Read(L"OriginCode", detail_.OriginCode);
    reader.Read(L"ParentKanban", detail_.ParentKanban);
    reader.Read(L"NbChildren", detail_.NbChildren);
    reader.Read(L"ReasonCode", detail_.ReasonCode);
    reader.Read(L"SalesOrder", detail_.SalesOrder);
    reader.Read(L"PositionNumber", detail_.PositionNumber);
    reader.ReadDate(L"DeliveryDate", detail_.DeliveryDate);
    String priorityCode;
    String priorityDescription;
    reader.Read(L"SalesOrderPriority", priorityCode);
    reader.Read(L"PriorityDescription", priorityDescription);
    reader.Read(L"CompletedQuantity", detail_.CompletedQuantity);
    reader.Read(L"ShippedQuantity", detail_.ShippedQuantity);
    reader.Read(L"AcknowledgedQuantity", detail_.AcknowledgedQuantity);
    reader.Read(L"AvailableQuantity", detail_.AvailableQuantity);
    // Code and description are joined by two spaces, for example code 2 and description High give
    // "2  High".
    detail_.Priority = priorityCode + L"  " + priorityDescription;
    String statusName;
    detail_.Status = KanbanStatusFromCode(status, detail_.Kind, statusName);
}
