/*
 * Fetches the kanban status document, for the whole plant or for a filtered set of cells and
 * suppliers. It keeps the document as a cache file and as a parsed document, and walks it as
 * KanbanLoop elements whose Kanban elements are read one at a time into the KanbanLoop and Kanban
 * records. StartService cleans up, asks the server for GenerateKSB, records the document's time
 * stamp, then saves and parses the text aside. A timer drives the server watch, which calls
 * KSBNeedRefresh with the same filter, Categories and that time stamp. NextKanbanLoop must select
 * a loop before NextKanban yields that loop's kanbans.
 */
#include "boards/KVKanbanStatusBoard_DM.h"

#include "framework/KVClassTrace.h"
#include "framework/KVClient_FRM.h"
#include "framework/KVFctUtils_UNT.h"
#include "framework/KVMainWindow.h"
#include "vcl/rtl/SysExceptions.h"

namespace
{
// The scopes and steps below write their trace lines under this class name.
const TKVClassTrace Trace(L"TKVKanbanStatusDataModule", TKVClassTrace::ShortEndHead);

// Work of the window thread's that takes long, on the worker of its server calls.
void Aside(const std::function<void()>& prmWork)
{
    // Without a main window, the work runs inline on the calling thread.
    if (KVMainWindow != nullptr)
    {
        KVMainWindow->ServerCalls().Aside(prmWork);
    }
    else
    {
        prmWork();
    }
}

// Returns the node when it has the given name, and an empty node otherwise, so the walks below
// stop at the first sibling of any other kind.
const MSXML::DOMNode& NamedOrNull(const MSXML::DOMNode& prmNode, const wchar_t* prmName)
{
    // Static, because the function returns a reference, which must outlive the call.
    static const MSXML::DOMNode none;
    return prmNode.nodeNameIs(prmName) ? prmNode : none;
}
} // namespace

TKVKanbanStatusDataModule::TKVKanbanStatusDataModule(TComponent* AOwner) : TKVDataModule(AOwner)
{
    NeedRefreshCheckTimer = new TTimer(this);
    NeedRefreshCheckTimer->SetName(L"NeedRefreshCheckTimer");
    NeedRefreshCheckTimer->SetEnabled(false);
    NeedRefreshCheckTimer->SetInterval(2000);
    NeedRefreshCheckTimer->OnTimer = Handler(this, &TKVKanbanStatusDataModule::NeedRefreshCheckTimerTimer);
    // When the outer lambda runs, it reads the filter arguments, TimeStamp and Categories and
    // copies them into the returned call. The server call therefore does not read the module's
    // fields later.
    WatchServer(staleCheck_,
                [this]
                {
                    String cells;
                    String suppliers;
                    int type = 0;
                    GetNeedRefreshArguments(cells, suppliers, type);
                    return [cells, suppliers, type, stamp = TimeStamp,
                            categories = Categories](const Ostrel_TLB::TCOMIOstrelManager& Server)
                    { return Server.KSBNeedRefresh(cells, suppliers, stamp, type, categories); };
                });
    // The timer stays disabled here; StartService turns it on.
    NeedRefreshCheckTimer->SetInterval(static_cast<unsigned>(GetClientRefreshRate()));
}

TKVKanbanStatusDataModule::~TKVKanbanStatusDataModule()
{
    Clean();
}

void TKVKanbanStatusDataModule::GetSourceArguments(String& SourceList, int& SourceType) const
{
    // The source list is the supplier filter text followed by the production one. Without a filter
    // the list is empty and the type is 0; with a filter the type is 20 when a supplier filter is
    // set and 10 when it is not.
    SourceList = HasFilter() ? FilterSuppPD + FilterProdPD : String();
    SourceType = SourceList.empty() ? 0 : !FilterSupp.empty() ? 20 : 10;
}

void TKVKanbanStatusDataModule::GetNeedRefreshArguments(String& CellList, String& SupplierList,
                                                        int& CheckType) const
{
    if (HasFilter())
    {
        CellList = FilterProdPD;
        SupplierList = FilterSuppPD;
        // The check type follows the same rule: 2 with a supplier filter, 1 with only cells, and 3
        // with no filter and both lists empty.
        CheckType = !FilterSupp.empty() ? 2 : 1;
    }
    else
    {
        CellList.clear();
        SupplierList.clear();
        CheckType = 3;
    }
}

void TKVKanbanStatusDataModule::StartService()
{
    auto trace = Trace.Scope(L"StartService");
    // Stops the timer and drops the previous document and cache file before the new fetch.
    Clean();
    Trace.Step(L"StartService.SetFilters");
    String sourceList;
    int sourceType = 0;
    GetSourceArguments(sourceList, sourceType);
    Trace.Step(L"StartService.GenerateKSB");
    // The text is kept in one form at a time: the answer is freed once its UTF-8 is taken, and the
    // UTF-8 once the document holds its own copy.
    const std::string text =
        ServerDocument([&] { return GetServer().GenerateKSB(Mode, Categories, sourceList, sourceType); });
    // The time stamp is read from the raw text before parsing, and staleCheck_ is told that a load
    // took place.
    GetRefreshDate(text);
    // The copy and the parse of a whole plant's document take seconds: they are done aside, while
    // the window's events are taken.
    Trace.Step(L"StartService.SaveToFile");
    Aside([&] { cacheFile_.SaveUtf8(text); });
    Trace.Step(L"StartService.loadXML");
    Aside([&] { LoadDocumentUtf8(document_, text); });
    // The timer restarts only when a client form exists and asks for refresh checks; otherwise it
    // stays off after Clean.
    NeedRefreshCheckTimer->SetEnabled(KVClientForm != nullptr && KVClientForm->NeedRefresh);
}

void TKVKanbanStatusDataModule::Clean()
{
    auto trace = Trace.Scope(L"Clean");
    NeedRefreshCheckTimer->SetEnabled(false);
    // The last document goes before the next is fetched: two boards' documents never meet.
    ReleaseDocument();
    cacheFile_.Delete();
}

void TKVKanbanStatusDataModule::CloseTables()
{
    auto trace = Trace.Scope(L"CloseTables");
    // With both nodes cleared, NextKanbanLoop starts again at the first loop, and NextKanban finds
    // nothing until a loop is selected.
    KanbanLoop.Node = MSXML::DOMNode();
    Kanban.Node = MSXML::DOMNode();
}

void TKVKanbanStatusDataModule::OpenTables()
{
    auto trace = Trace.Scope(L"OpenTables");
}

void TKVKanbanStatusDataModule::GetRefreshDate(std::string_view DocumentText)
{
    auto trace = Trace.Scope(L"GetRefreshDate");
    TimeStamp = DocumentTimeStamp(DocumentText);
    staleCheck_.Loaded();
}

void TKVKanbanStatusDataModule::ReleaseDocument()
{
    CloseTables();
    // The walk nodes are cleared first so that none of them refer into the released document.
    document_ = MSXML::DOMDocument();
}

// Counts consecutive KanbanLoop siblings, starting from the first one, and stops at any sibling
// with another name. The walk position is left unchanged.
int TKVKanbanStatusDataModule::KanbanLoopCount() const
{
    int count = 0;
    for (MSXML::DOMNode loop = NamedOrNull(document_.selectSingleNode(L"/KSBData/KanbanLoop"), L"KanbanLoop");
         loop; loop = NamedOrNull(loop.nextSibling(), L"KanbanLoop"))
    {
        ++count;
    }
    return count;
}

bool TKVKanbanStatusDataModule::NextKanbanLoop()
{
    auto trace = Trace.Scope(L"NextKanbanLoop");
    // The first call starts from the document's first KanbanLoop; later calls start from the next
    // sibling of the current loop.
    const MSXML::DOMNode next = NamedOrNull(
        KanbanLoop.Node ? KanbanLoop.Node.nextSibling() : document_.selectSingleNode(L"/KSBData/KanbanLoop"),
        L"KanbanLoop");
    // The kanban position is cleared, so NextKanban then starts at the first kanban of the new
    // loop.
    Kanban.Node = MSXML::DOMNode();
    if (!next)
    {
        // At the end the loop node is cleared, so a further call starts over from the first loop.
        KanbanLoop.Node = MSXML::DOMNode();
        return false;
    }
    ReadKanbanLoop(next);
    KanbanLoop.Node = next;
    return true;
}

bool TKVKanbanStatusDataModule::NextKanban()
{
    auto trace = Trace.Scope(L"NextKanban");
    MSXML::DOMNode candidate;
    // After a kanban, its next sibling is taken; at the start of a loop, the first child of its
    // KanbanList; with no loop selected, nothing.
    if (Kanban.Node)
    {
        candidate = Kanban.Node.nextSibling();
    }
    else if (KanbanLoop.Node)
    {
        const MSXML::DOMNode list = KanbanLoop.Node.selectSingleNode(L"KanbanList");
        candidate = list ? list.firstChild() : MSXML::DOMNode();
    }
    const MSXML::DOMNode next = NamedOrNull(candidate, L"Kanban");
    if (!next)
    {
        // Clearing the node means a further call restarts at the first kanban of the current loop.
        Kanban.Node = MSXML::DOMNode();
        return false;
    }
    ReadKanban(next);
    Kanban.Node = next;
    return true;
}

void TKVKanbanStatusDataModule::ReadKanbanLoop(const MSXML::DOMNode& Node)
{
    const TKVAttributeReader loop(Node);
    loop.Read(L"PointOfOriginCode", KanbanLoop.PointOfOriginCode);
    loop.Read(L"Type", KanbanLoop.Type);
    // Item and Warehouse are child elements. Other children are skipped, and a repeated child
    // overwrites the values of an earlier one.
    for (MSXML::DOMNode child = Node.firstChild(); child; child = child.nextSibling())
    {
        const TKVAttributeReader reader(child);
        if (child.nodeNameIs(L"Item"))
        {
            reader.Read(L"code", KanbanLoop.ItemCode);
            reader.Read(L"description", KanbanLoop.ItemDescription);
            reader.Read(L"partnumber", KanbanLoop.PartNumber);
        }
        else if (child.nodeNameIs(L"Warehouse"))
        {
            reader.Read(L"code", KanbanLoop.WarehouseCode);
        }
    }
}

void TKVKanbanStatusDataModule::ReadKanban(const MSXML::DOMNode& Node)
{
    const TKVAttributeReader reader(Node);
    TKVKanbanStatusKanban& k = Kanban;
    // In the order the server writes them, so that each search starts where the last one ended.
    reader.ReadCode(L"Type", k.Kind, KanbanKindFromType);
    // Stays -1 when no Status value is read, and is converted with Kind at the end.
    int statusCode = -1;
    reader.Read(L"Status", statusCode);
    reader.Read(L"KanbanId", k.KanbanId);
    reader.Read(L"SeqNo", k.SeqNo);
    reader.Read(L"Quantity", k.Quantity);
    reader.Read(L"AvailableQuantity", k.AvailableQuantity);
    reader.Read(L"AcknowledgedQuantity", k.AcknowledgedQuantity);
    reader.Read(L"CompletedQuantity", k.CompletedQuantity);
    reader.ReadDateTime(L"ReleaseDate", k.ReleaseDate);
    reader.ReadDate(L"ShippedDate", k.ShippedDate);
    reader.ReadDateTime(L"ReceiptDate", k.ReceiptDate);
    reader.Read(L"ReasonCode", k.Reason);
    String reasonDescription;
    reader.Read(L"ReasonDescription", reasonDescription);
    reader.ReadDate(L"DueDate", k.DueDate);
    reader.ReadDate(L"StartDate", k.StartDate);
    reader.ReadDate(L"AckDate", k.AckDate);
    reader.ReadDate(L"ScheduledDate", k.ScheduledDate);
    // Starts from the record's current value. It is normalised to 0 or 1 only when the attribute
    // is present, so 5 gives 1; when the attribute is absent, the record keeps the value it had.
    int onHold = k.OnHold;
    if (reader.Read(L"OnHold", onHold))
    {
        k.OnHold = onHold != 0 ? 1 : 0;
    }
    reader.ReadCode(L"Category", k.Category, ReplenishmentTypeFromCategory);
    reader.ReadDateTime(L"CompleteDate", k.CompleteDate);
    reader.Read(L"RemainingQty", k.RemainingQty);
    reader.Read(L"PONumber", k.PONumber);
    reader.Read(L"POPosition", k.POPosition);
    // A description, when present, replaces the reason code in Reason.
    if (!reasonDescription.empty())
    {
        k.Reason = reasonDescription;
    }
    k.Status = KanbanStatusFromCode(statusCode, k.Kind);
}

void TKVKanbanStatusDataModule::NeedRefreshCheckTimerTimer(TObject*)
{
    // Each tick is handed to staleCheck_, the server watch set up in the constructor.
    staleCheck_.Tick();
}
