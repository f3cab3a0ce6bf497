/*
 * Fetches a cell's production-leveling document from the server and walks it day by day, and
 * through the kanbans of the current day. It also fills a grid dataset with the kanbans of one day
 * that match a one-time or replenishment filter. GetGraphData must run first: it stores the cell,
 * start and horizon, and StartService loads the document with them. Only after that can NextDay,
 * FindDay and NextKanban walk it. The day walker, Day, Kanban and kanbanStarted_ are shared walk
 * state, and every new day resets the kanban position. A timer then repeatedly asks the server
 * whether the board has gone stale.
 */
#include "boards/KVProductionLevelingBoard_DM.h"

#include "framework/KVClient_FRM.h"
#include "framework/KVFctUtils_UNT.h"
#include "framework/KVTraceScope.h"
#include "vcl/db/TDateTimeField.h"
#include "vcl/db/TFloatField.h"
#include "vcl/db/TIntegerField.h"
#include "vcl/db/TStringField.h"
#include "vcl/forms/Dialogs.h"
#include "vcl/rtl/Clock.h"
#include "vcl/rtl/NumberText.h"

namespace
{
const String ClassPrefix = L"TKVProductionLevelingBoardDatamodule.";

// One column of the kanban table. Bytes is used only to size string fields.
struct KanbanColumn
{
    const wchar_t* Name;
    TNXRAMFieldType Type;
    int Bytes;
};

// The kanban table's fields, in the order the grid shows them.
const KanbanColumn KanbanColumns[] = {
    {L"KANBANTYPE", nxrftInteger, 4}, {L"KANBANID", nxrftString, 20},
    {L"SEQNO", nxrftInteger, 4},      {L"KANBANSTATUS", nxrftInteger, 4},
    {L"QTYCOMPLETED", nxrftFloat, 8}, {L"REMAININGQTY", nxrftFloat, 8},
    {L"QUANTITY", nxrftFloat, 8},     {L"SCHEDULEDDATE", nxrftDateTime, 8},
    {L"DURATION", nxrftFloat, 8},     {L"TIMEUNIT", nxrftInteger, 4},
    {L"STARTDATE", nxrftDateTime, 8}, {L"DUEDATE", nxrftDateTime, 8},
    {L"ITEMCODE", nxrftString, 60},   {L"LATE", nxrftInteger, 4},
    {L"ONHOLD", nxrftInteger, 4},     {L"PRIORITY", nxrftString, 30},
};

// Any type other than string, float or date-time becomes an integer field. The new field is owned
// by prmOwner.
TField* NewField(TComponent* prmOwner, const KanbanColumn& prmColumn)
{
    TField* field = nullptr;
    switch (prmColumn.Type)
    {
    case nxrftString:
    {
        auto* text = new TStringField(prmOwner);
        text->SetSize(prmColumn.Bytes);
        field = text;
        break;
    }
    case nxrftFloat:
        field = new TFloatField(prmOwner);
        break;
    case nxrftDateTime:
        field = new TDateTimeField(prmOwner);
        break;
    default:
        field = new TIntegerField(prmOwner);
        break;
    }
    field->SetFieldName(prmColumn.Name);
    return field;
}

// The persistent fields of one of the two datasets over the kanban table. The grid's dataset has
// the picture column first and hides the late and on-hold flags, which the picture shows.
void AddKanbanFields(TComponent* prmOwner, TNXMemoryDataset& prmDataset, bool prmForGrid)
{
    // The calculated flag field is added before the loop, so it comes first in the grid dataset's
    // field order.
    if (prmForGrid)
    {
        auto* flag = new TIntegerField(prmOwner);
        // The window knows the picture column by this name.
        flag->SetName(L"GridDatasetCALC_FLAG");
        flag->SetFieldName(L"CALC_FLAG");
        flag->SetFieldKind(fkCalculated);
        flag->SetDisplayWidth(2);
        flag->SetDataSet(&prmDataset);
    }
    for (const KanbanColumn& column : KanbanColumns)
    {
        TField* field = NewField(prmOwner, column);
        const String name = column.Name;
        if (prmForGrid && (name == L"LATE" || name == L"ONHOLD"))
        {
            field->Visible = false;
        }
        // Only the dataset that is not the grid's gets this width for PRIORITY.
        if (!prmForGrid && name == L"PRIORITY")
        {
            field->SetDisplayWidth(30);
        }
        field->SetDataSet(&prmDataset);
    }
}

// Filter 0 keeps only the two replenishment kinds, and any other filter keeps the rest. For
// example, filter 1 with kvkkPurchaseReplenishment gives false.
bool MatchesFilter(int prmFilter, TKVKanbanKind prmKind)
{
    const bool replenishment = prmKind == kvkkProductionReplenishment || prmKind == kvkkPurchaseReplenishment;
    return prmFilter == 0 ? replenishment : !replenishment;
}
} // namespace

TKVProductionLevelingBoardDatamodule::TKVProductionLevelingBoardDatamodule(TComponent* AOwner)
    : TKVDataModule(AOwner), NeedRefreshCheckTimer(new TTimer(this)), KanbanRAMTable(new TNXRAMTable(this)),
      GridDataset(new TNXMemoryDataset(this)), CloneDataset(new TNXMemoryDataset(this))
{
    // The timer stays off until StartService decides. DataModuleCreate replaces this interval with
    // the client's refresh rate.
    NeedRefreshCheckTimer->SetEnabled(false);
    NeedRefreshCheckTimer->SetInterval(2000);
    NeedRefreshCheckTimer->OnTimer =
        Handler(this, &TKVProductionLevelingBoardDatamodule::NeedRefreshCheckTimerTimer);
    for (const KanbanColumn& column : KanbanColumns)
    {
        // String columns are given their byte size. The other types get 0.
        KanbanRAMTable->FieldDefs()->Add(column.Name, column.Type,
                                         column.Type == nxrftString ? column.Bytes : 0);
    }
    // Both datasets read the one RAM table, in ascending order of KANBANID and then SEQNO. So
    // emptying the table empties both.
    for (TNXMemoryDataset* dataset : {GridDataset, CloneDataset})
    {
        dataset->SetRAMTable(KanbanRAMTable);
        dataset->SetSortedField(L"KANBANID;SEQNO");
        dataset->SetIndexOrder(nxrcoAscending);
        AddKanbanFields(this, *dataset, dataset == GridDataset);
    }
    WatchServer(staleCheck_,
                [this]
                {
                    // The inner query copies the cell, start, horizon and stamp as they are when
                    // the outer lambda runs. Later changes to these fields do not reach a query
                    // already made.
                    return [cell = CellId, start = StartDate, horizon = Horizon,
                            stamp = TimeStamp](const Ostrel_TLB::TCOMIOstrelManager& Server)
                    { return Server.CellNeedRefresh(cell, start, horizon, stamp); };
                });
    OnCreate = Handler(this, &TKVProductionLevelingBoardDatamodule::DataModuleCreate);
}

TKVProductionLevelingBoardDatamodule::~TKVProductionLevelingBoardDatamodule()
{
    // Clean turns the timer off, drops the walk positions and the table rows, and deletes the
    // cache file.
    DataModuleDestroy(this);
}

void TKVProductionLevelingBoardDatamodule::DataModuleCreate(TObject*)
{
    NeedRefreshCheckTimer->SetInterval(static_cast<unsigned>(GetClientRefreshRate()));
}

void TKVProductionLevelingBoardDatamodule::DataModuleDestroy(TObject*)
{
    Clean();
}

void TKVProductionLevelingBoardDatamodule::GetGraphData(const String& prmCellId, int prmCellType,
                                                        TDateTime prmStartDate, int prmHorizon,
                                                        int prmCapacityMode)
{
    const TKVTraceScope trace(ClassPrefix + L"GetGraphData");
    // Clean runs before the new parameters are stored, so nothing of the previous cell's document
    // or rows survives.
    Clean();
    CellId = prmCellId;
    CellType = prmCellType;
    StartDate = prmStartDate;
    Horizon = prmHorizon;
    CapacityMode = prmCapacityMode;
    // StartService reads the fields just stored, so it must come after the assignments.
    StartService();
    OpenTables();
}

void TKVProductionLevelingBoardDatamodule::StartService()
{
    const TKVTraceScope trace(ClassPrefix + L"StartService");
    const String text =
        ServerDocument([this] { return GetServer().GeneratePLB(CellId, StartDate, Horizon); });
    // The refresh handler is copied in before the document is loaded, so the stale check has it
    // from the first load.
    staleCheck_.OnNeedRefresh = OnNeedRefresh;
    LoadBoardDocument(text, TimeStamp, staleCheck_, cacheFile_, document_);
    // The timer runs only when the main window exists and asks for refresh checks.
    NeedRefreshCheckTimer->SetEnabled(KVClientForm != nullptr && KVClientForm->NeedRefresh);
}

void TKVProductionLevelingBoardDatamodule::OpenTables()
{
    const TKVTraceScope trace(ClassPrefix + L"OpenTables");
}

void TKVProductionLevelingBoardDatamodule::CloseTables()
{
    const TKVTraceScope trace(ClassPrefix + L"CloseTables");
    // A null day node makes NextKanban find no kanbans until NextDay or FindDay sets a day.
    Day.Node = MSXML::DOMNode();
    ClearWalkPositions();
}

void TKVProductionLevelingBoardDatamodule::ClearWalkPositions()
{
    Kanban.Node = MSXML::DOMNode();
    kanbanStarted_ = false;
    // Emptying the shared table clears the rows of both the grid and the clone dataset.
    KanbanRAMTable->EmptyTable();
}

void TKVProductionLevelingBoardDatamodule::Clean()
{
    const TKVTraceScope trace(ClassPrefix + L"Clean");
    NeedRefreshCheckTimer->SetEnabled(false);
    CloseTables();
    dayWalker_.Reset();
    cacheFile_.Delete();
}

bool TKVProductionLevelingBoardDatamodule::NextDay()
{
    const TKVTraceScope trace(ClassPrefix + L"NextDay");
    // Advances the walker through the document, starting from the first day after a Reset.
    const bool found = dayWalker_.Next(document_);
    if (found)
    {
        ReadDay();
    }
    else
    {
        // At the end of the days the node is cleared, so no kanban can be walked from a day that
        // is gone.
        Day.Node = MSXML::DOMNode();
    }
    // Another day, or none: the kanbans of the previous one are gone.
    ClearWalkPositions();
    return found;
}

void TKVProductionLevelingBoardDatamodule::ReadDay()
{
    // Every day starts from zeros: the writer's empty form of a day lacks most attributes.
    TKVProductionLevelingDayInfo day;
    // Read from the element the walker stands on. Day is replaced only after every attribute has
    // been read.
    const TKVAttributeReader attributes(dayWalker_.Current());
    attributes.ReadDate(L"Date", day.Date);
    attributes.Read(L"TotRequiredOT", day.TotRequiredOT);
    attributes.Read(L"NetRequiredOT", day.NetRequiredOT);
    attributes.Read(L"NetAvailableOT", day.NetAvailableOT);
    attributes.Read(L"ConsumedOT", day.ConsumedOT);
    attributes.Read(L"TotRequiredREP", day.TotRequiredREP);
    attributes.Read(L"NetRequiredREP", day.NetRequiredREP);
    attributes.Read(L"NetAvailableREP", day.NetAvailableREP);
    attributes.Read(L"ConsumedREP", day.ConsumedREP);
    attributes.Read(L"TotalCapacity", day.TotalCapacity);
    attributes.Read(L"NetRequired", day.NetRequired);
    attributes.Read(L"NetAvailable", day.NetAvailable);
    attributes.Read(L"Consumed", day.Consumed);
    attributes.Read(L"PercentOfReplenishment", day.PercentOfReplenishment);
    attributes.Read(L"FlowLineCount", day.FlowLineCount);
    day.Node = dayWalker_.Current();
    Day = std::move(day);
}

bool TKVProductionLevelingBoardDatamodule::NextKanban()
{
    const TKVTraceScope trace(ClassPrefix + L"NextKanban");
    MSXML::DOMNode node;
    // The first call after ClearWalkPositions starts at the first child of the day's first child.
    // Every later call moves to the next sibling.
    if (!kanbanStarted_)
    {
        kanbanStarted_ = true;
        const MSXML::DOMNode list = Day.Node ? Day.Node.firstChild() : MSXML::DOMNode();
        node = list ? list.firstChild() : MSXML::DOMNode();
    }
    else if (Kanban.Node)
    {
        node = Kanban.Node.nextSibling();
    }
    // The walk ends at the end of the list or at the first sibling not named Kanban. After that
    // every call gives false, because Kanban.Node stays null.
    if (!node || node.nodeName() != L"Kanban")
    {
        Kanban.Node = MSXML::DOMNode();
        return false;
    }
    Kanban.Node = node;
    ReadKanban();
    return true;
}

void TKVProductionLevelingBoardDatamodule::ReadKanban()
{
    TKVProductionLevelingKanban kanban;
    kanban.Node = Kanban.Node;
    const TKVAttributeReader attributes(kanban.Node);
    // The kind is read first. The status conversion below captures this kanban and needs its kind.
    attributes.ReadCode(L"KanbanType", kanban.Kind, KanbanKindFromType);
    attributes.Read(L"KanbanId", kanban.KanbanId);
    attributes.Read(L"SeqNo", kanban.SeqNo);
    // The writer puts the type first, so the status converts with the kanban's own kind.
    attributes.ReadCode(L"Status", kanban.Status,
                        [&kanban](int prmCode)
                        {
                            String name;
                            return KanbanStatusFromCode(prmCode, kanban.Kind, name);
                        });
    attributes.Read(L"QtyCompleted", kanban.QtyCompleted);
    attributes.Read(L"RemainingQty", kanban.RemainingQty);
    attributes.Read(L"Quantity", kanban.Quantity);
    attributes.ReadDate(L"ScheduledDate", kanban.ScheduledDate);
    attributes.Read(L"Duration", kanban.Duration);
    int timeUnit = 0;
    attributes.Read(L"TimeUnit", timeUnit);
    // Code 20 becomes 1, and any other code becomes 2, including 0 when the attribute is missing.
    kanban.TimeUnit = timeUnit == 20 ? 1 : 2;
    attributes.ReadDate(L"StartDate", kanban.StartDate);
    attributes.ReadDate(L"DueDate", kanban.DueDate);
    attributes.Read(L"Item", kanban.Item);
    String priority;
    String description;
    attributes.Read(L"SalesOrderPriority", priority);
    attributes.Read(L"PriorityDescription", description);
    // Priority "3" with description "High" gives "3  High", with two spaces. Without a priority
    // the field stays empty, even when there is a description.
    kanban.Priority = priority.empty() ? String() : priority + L"  " + description;
    attributes.Read(L"Late", kanban.Late);
    attributes.Read(L"OnHold", kanban.OnHold);
    Kanban = std::move(kanban);
}

// The scan always restarts from the first day and stops on the first day whose date is equal. When
// nothing matches, the walker is at the end and Day.Node is null.
bool TKVProductionLevelingBoardDatamodule::FindDay(TDateTime prmDate)
{
    const TKVTraceScope trace(ClassPrefix + L"FindDay");
    Day.Node = MSXML::DOMNode();
    ClearWalkPositions();
    dayWalker_.Reset();
    while (NextDay())
    {
        if (Day.Date == prmDate)
        {
            return true;
        }
    }
    return false;
}

void TKVProductionLevelingBoardDatamodule::SetKanbanFilter(int prmFilter, TDateTime prmDate)
{
    const TKVTraceScope trace(ClassPrefix + L"SetKanbanFilter");
    // The date is kept even when the filter or the date is refused below.
    FilterDate = prmDate;
    // The old rows are deleted with controls disabled, so the grid does not repaint for each row.
    // The dataset is then closed.
    if (GridDataset->Active())
    {
        GridDataset->DisableControls();
        while (!GridDataset->IsEmpty())
        {
            GridDataset->Delete();
        }
        GridDataset->EnableControls();
        GridDataset->Close();
    }
    // The grid stays closed for date -1, for a filter other than 0 or 1, or when no day has that
    // date.
    if (prmDate == -1 || (prmFilter != 0 && prmFilter != 1) || !FindDay(prmDate))
    {
        return;
    }
    GridDataset->Open();
    GridDataset->DisableControls();
    // FindDay left the kanban walk at the start of the found day, so this visits exactly that
    // day's kanbans.
    while (NextKanban())
    {
        if (!MatchesFilter(prmFilter, Kanban.Kind))
        {
            continue;
        }
        GridDataset->Insert();
        GridDataset->FieldByName(L"KANBANTYPE")->SetAsInteger(Kanban.Kind);
        GridDataset->FieldByName(L"KANBANID")->SetAsString(Kanban.KanbanId);
        GridDataset->FieldByName(L"SEQNO")->SetAsInteger(Kanban.SeqNo);
        GridDataset->FieldByName(L"KANBANSTATUS")->SetAsInteger(Kanban.Status);
        GridDataset->FieldByName(L"QTYCOMPLETED")->SetAsFloat(Kanban.QtyCompleted);
        GridDataset->FieldByName(L"REMAININGQTY")->SetAsFloat(Kanban.RemainingQty);
        GridDataset->FieldByName(L"QUANTITY")->SetAsFloat(Kanban.Quantity);
        GridDataset->FieldByName(L"SCHEDULEDDATE")->SetAsDateTime(Kanban.ScheduledDate);
        GridDataset->FieldByName(L"DURATION")->SetAsFloat(Kanban.Duration);
        GridDataset->FieldByName(L"TIMEUNIT")->SetAsInteger(Kanban.TimeUnit);
        GridDataset->FieldByName(L"STARTDATE")->SetAsDateTime(Kanban.StartDate);
        GridDataset->FieldByName(L"DUEDATE")->SetAsDateTime(Kanban.DueDate);
        GridDataset->FieldByName(L"ITEMCODE")->SetAsString(Kanban.Item);
        GridDataset->FieldByName(L"LATE")->SetAsInteger(Kanban.Late);
        GridDataset->FieldByName(L"ONHOLD")->SetAsInteger(Kanban.OnHold);
        GridDataset->FieldByName(L"PRIORITY")->SetAsString(Kanban.Priority);
        GridDataset->Post();
    }
    GridDataset->First();
    GridDataset->EnableControls();
    // A null id on the first record, as on an empty dataset, closes the grid again. Then none of
    // the display handlers below are set.
    if (GridDataset->FieldByName(L"KANBANID")->IsNull())
    {
        GridDataset->Close();
        return;
    }
    // The display handlers and the visibility are set again on each fill, once the dataset is open
    // with rows.
    GridDataset->FieldByName(L"DURATION")->OnGetText =
        Handler(static_cast<TKVDataModule*>(this), &TKVDataModule::DurationFieldGetText);
    TField* status = GridDataset->FieldByName(L"KANBANSTATUS");
    status->OnGetText = Handler(this, &TKVProductionLevelingBoardDatamodule::KanbanStatusGetText);
    status->Alignment = taLeftJustify;
    for (const wchar_t* name : {L"QTYCOMPLETED", L"REMAININGQTY", L"QUANTITY"})
    {
        GridDataset->FieldByName(name)->OnGetText =
            Handler(static_cast<TKVDataModule*>(this), &TKVDataModule::FloatFieldGetText);
    }
    for (const wchar_t* name : {L"SCHEDULEDDATE", L"STARTDATE", L"DUEDATE"})
    {
        GridDataset->FieldByName(name)->OnGetText =
            Handler(static_cast<TKVDataModule*>(this), &TKVDataModule::DateFieldGetText);
    }
    // The type and time unit are hidden. PRIORITY is made visible in the grid's dataset.
    GridDataset->FieldByName(L"KANBANTYPE")->Visible = false;
    GridDataset->FieldByName(L"TIMEUNIT")->Visible = false;
    GridDataset->FieldByName(L"PRIORITY")->Visible = true;
}

void TKVProductionLevelingBoardDatamodule::KanbanStatusGetText(TField* Sender, String& Text, bool)
{
    if (Sender->IsNull())
    {
        Text.clear();
        return;
    }
    const TField* kind = Sender->DataSet()->FieldByName(L"KANBANTYPE");
    // The status text depends on the kanban type of the same record, because the status names
    // differ by kind.
    KanbanStatusName(TKVKanbanStatus(Sender->AsInteger()), TKVKanbanKind(kind->AsInteger()), Text);
}

std::optional<int> TKVProductionLevelingBoardDatamodule::ChangeDateofSelectedKanban(TDateTime prmNewDate)
{
    const TKVTraceScope trace(ClassPrefix + L"ChangeDateofSelectedKanban");
    try
    {
        // The assistant moves the kanbans from where the server has them: the board's stamp does
        // not go with the request, only the board's connection counts.
        TKVRefusal refusal;
        // A refusal gives no result. The caller gets std::nullopt and the server is not called.
        if (!MayChange(false, refusal))
        {
            return std::nullopt;
        }
        // The server gets the kanban id and sequence lists, which are filled outside this method,
        // along with the new date and the current time.
        return GetServer().ChangeKanbanScheduledDate(KanbanIdList, SeqNoList, prmNewDate, Now());
    }
    catch (const EOleSysError& error)
    {
        // Server errors go to RaiseServerError.
        RaiseServerError(error);
    }
}

String ChangeDateResultText(const String& prmResult)
{
    // The code is the text before the separator. The detail starts two characters after the
    // separator's position, and it is empty when there is no separator.
    const size_t separator = prmResult.find(MessageArgumentSeparator);
    const String codeText = separator == String::npos ? prmResult : prmResult.substr(0, separator);
    const String detail = separator == String::npos ? String() : prmResult.substr(separator + 2);
    int code = 0;
    if (!TryStrToInt(codeText, code))
    {
        // A refusal the server words itself: its own text is the only reason there is.
        return String(L"Error: ") + prmResult;
    }
    String text;
    // A numeric code and its detail are turned into the client's message text.
    GetServerErrorMessage(code, detail, text);
    return text;
}

void TKVProductionLevelingBoardDatamodule::ChangeDateDone(const String& prmResult)
{
    const TKVTraceScope trace(ClassPrefix + L"ChangeDateDone");
    // An empty result means success, and nothing is shown.
    if (!prmResult.empty())
    {
        ShowMessage(ChangeDateResultText(prmResult));
    }
}

void TKVProductionLevelingBoardDatamodule::NeedRefreshCheckTimerTimer(TObject*)
{
    // The handler is copied again on every tick, so a handler set after StartService is still
    // used.
    staleCheck_.OnNeedRefresh = OnNeedRefresh;
    staleCheck_.Tick();
}
