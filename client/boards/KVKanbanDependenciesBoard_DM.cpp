/*
 * Loads the dependency document of one kanban or one sales-order position and walks it line by
 * line for the board form. StartService fetches the text from the server according to Mode, takes
 * its time stamp, saves it to the cache file, loads it, and resets both walks. The form then calls
 * NextSalesOrder and NextKanban, which fill SalesOrderInfo and KanbanInfo from each line's
 * attributes. The timer ticks staleCheck_. The request given to WatchServer asks KanbanNeedRefresh
 * with the kanban lists set by SetKanbanList and the document's time stamp. Clean stops the timer
 * and deletes the cache file.
 */
#include "boards/KVKanbanDependenciesBoard_DM.h"

#include "framework/KVClassTrace.h"
#include "framework/KVClient_FRM.h"
#include "framework/KVFctUtils_UNT.h"

namespace
{
const TKVClassTrace Trace(L"TKVKanbanDependenciesBoardDataModule", TKVClassTrace::ShortEndHead);
} // namespace

TKVKanbanDependenciesBoardDataModule::TKVKanbanDependenciesBoardDataModule(TComponent* AOwner)
    : TKVDataModule(AOwner)
{
    const auto trace = Trace.Scope(L"Create");
    NeedRefreshCheckTimer = new TTimer(this);
    NeedRefreshCheckTimer->SetName(L"NeedRefreshCheckTimer");
    NeedRefreshCheckTimer->SetEnabled(false);
    NeedRefreshCheckTimer->SetInterval(2000);
    NeedRefreshCheckTimer->OnTimer =
        Handler(this, &TKVKanbanDependenciesBoardDataModule::NeedRefreshCheckTimerTimer);
    // The 2000 set above is replaced at once by the client refresh rate.
    NeedRefreshCheckTimer->SetInterval(GetClientRefreshRate());
    WatchServer(staleCheck_,
                [this]
                {
                    // When the outer lambda runs, it copies the two lists and the stamp by value,
                    // so the returned call keeps those values even if the members change
                    // afterwards.
                    return [kanbans = KanbanIdList, numbers = SeqNoList,
                            stamp = TimeStamp](const Ostrel_TLB::TCOMIOstrelManager& Server)
                    { return Server.KanbanNeedRefresh(kanbans, numbers, stamp); };
                });
}

TKVKanbanDependenciesBoardDataModule::~TKVKanbanDependenciesBoardDataModule()
{
    const auto trace = Trace.Scope(L"Destroy");
    Clean();
}

String TKVKanbanDependenciesBoardDataModule::RootPath() const
{
    // Each path below is built from this root, so Mode must be set before StartService.
    return Mode == SalesOrderMode ? L"/SODBData" : L"/KDBData";
}

void TKVKanbanDependenciesBoardDataModule::StartService()
{
    const auto trace = Trace.Scope(L"StartService");
    const String text = ServerDocument(
        [this]
        {
            // In SalesOrderMode, KanbanId and SeqNo carry the order id and the position number.
            return Mode == SalesOrderMode ? GetServer().GenerateSODB(KanbanId, SeqNo)
                                          : GetServer().GenerateKDB(KanbanId, SeqNo);
        });
    Trace.Step(L"StartService.SaveToFile");
    // Reads the stamp from the text before the document is loaded and marks the stale check as
    // loaded.
    GetRefreshDate(text);
    Trace.Step(L"StartService.loadXML");
    SaveAndLoadDocument(cacheFile_, document_, text);
    // Rebuilt on each load because the root depends on Mode; the member's initial value only
    // covers KanbanMode.
    salesOrders_ = TKVElementWalker(RootPath() + L"/SalesOrder");
    ResetKanbanWalk();
    // The poll runs only when the main client window exists and has NeedRefresh set.
    NeedRefreshCheckTimer->SetEnabled(KVClientForm != nullptr && KVClientForm->NeedRefresh);
}

void TKVKanbanDependenciesBoardDataModule::Clean()
{
    const auto trace = Trace.Scope(L"Clean");
    // The timer is stopped first so no tick comes while the walk and the cache file are being
    // dropped.
    NeedRefreshCheckTimer->SetEnabled(false);
    CloseTables();
    cacheFile_.Delete();
}

void TKVKanbanDependenciesBoardDataModule::CloseTables()
{
    const auto trace = Trace.Scope(L"CloseTables");
    ResetKanbanWalk();
}

void TKVKanbanDependenciesBoardDataModule::OpenTables()
{
    const auto trace = Trace.Scope(L"OpenTables");
}

void TKVKanbanDependenciesBoardDataModule::GetRefreshDate(const String& DocumentText)
{
    const auto trace = Trace.Scope(L"GetRefreshDate");
    TimeStamp = DocumentTimeStamp(DocumentText);
    staleCheck_.Loaded();
}

void TKVKanbanDependenciesBoardDataModule::SetKanbanList(const String& KanbanIds, const String& SeqNos)
{
    const auto trace = Trace.Scope(L"SetKanbanList");
    KanbanIdList = KanbanIds;
    SeqNoList = SeqNos;
}

void TKVKanbanDependenciesBoardDataModule::NeedRefreshCheckTimerTimer(TObject*)
{
    const auto trace = Trace.Scope(L"NeedRefreshCheckTimerTimer");
    staleCheck_.Tick();
}

bool TKVKanbanDependenciesBoardDataModule::NextSalesOrder()
{
    const auto trace = Trace.Scope(L"NextSalesOrder");
    // At the end the node is cleared, so a stale SalesOrder node is not left behind.
    if (!salesOrders_.Next(document_))
    {
        SalesOrderInfo.Node = MSXML::DOMNode();
        return false;
    }
    SalesOrderInfo.Node = salesOrders_.Current();
    const TKVAttributeReader reader(SalesOrderInfo.Node);
    reader.Read(L"Level", SalesOrderInfo.Level);
    reader.Read(L"SalesOrderId", SalesOrderInfo.SalesOrderId);
    reader.Read(L"Position", SalesOrderInfo.Position);
    reader.ReadDate(L"DeliveryDate", SalesOrderInfo.DeliveryDate);
    return true;
}

bool TKVKanbanDependenciesBoardDataModule::NextKanban()
{
    const auto trace = Trace.Scope(L"NextKanban");
    MSXML::DOMNode node;
    if (!kanbanStarted_)
    {
        kanbanStarted_ = true;
        // The first call takes the first Kanban element under the root, whatever comes before it.
        node = document_.selectSingleNode(RootPath() + L"/Kanban");
    }
    else if (KanbanInfo.Node)
    {
        // Once the walk has ended, Node is empty and this branch is skipped, so every later call
        // returns false until ResetKanbanWalk.
        node = KanbanInfo.Node.nextSibling();
        // A kanban's ancestors come first, then the sales-order lines above them, so several
        // SalesOrder lines can stand between two kanbans.
        while (node && node.nodeName() == L"SalesOrder")
        {
            node = node.nextSibling();
        }
    }
    // Any sibling other than SalesOrder or Kanban also ends the walk.
    if (!node || node.nodeName() != L"Kanban")
    {
        KanbanInfo.Node = MSXML::DOMNode();
        return false;
    }
    KanbanInfo.Node = node;
    ReadKanban();
    return true;
}

void TKVKanbanDependenciesBoardDataModule::ReadKanban()
{
    const TKVAttributeReader reader(KanbanInfo.Node);
    TKVKanbanDependenciesInfo& k = KanbanInfo;
    reader.Read(L"Level", k.Level);
    reader.Read(L"KanbanId", k.KanbanId);
    reader.Read(L"SeqNo", k.SeqNo);
    reader.Read(L"ParentKanbanId", k.ParentKanbanId);
    reader.Read(L"ParentSeqNo", k.ParentSeqNo);
    reader.ReadDate(L"DueDate", k.DueDate);
    reader.Read(L"Quantity", k.Quantity);
    reader.ReadDate(L"StartDate", k.StartDate);
    reader.ReadCode(L"Type", k.Kind, KanbanKindFromType);
    reader.Read(L"Item", k.Item);
    // A missing Status stays -1 and is mapped together with Kind below.
    int status = -1;
    reader.Read(L"Status", status);
    // Starts from the current value, so a missing attribute keeps the previous line's flag; it is
    // narrowed to a byte only when Read succeeds.
    int onHold = k.OnHold;
    if (reader.Read(L"OnHold", onHold))
    {
        k.OnHold = static_cast<std::uint8_t>(onHold);
    }
    reader.Read(L"SalesOrderId", k.SalesOrderId);
    reader.Read(L"PositionNumber", k.PositionNumber);
    String name;
    k.Status = KanbanStatusFromCode(status, k.Kind, name);
}
