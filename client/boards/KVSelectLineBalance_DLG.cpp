/*
 * Lets the user pick one line balance of a production cell for a date. The setters store the cell,
 * cell type, date and preferred item, and Execute then fetches the server's document, fills the
 * item combo box and an in-memory table from it, and marks the selected row. Execute then runs the
 * modal loop and, on OK, sends the current row's id to the server. The items_ cursor and the item_
 * and lineBalance_ nodes are shared state: NextItem walks the items, SelectItem positions item_,
 * and NextLineBalance walks that item's LineBalance children, so InsertLineBalances only works
 * after SelectItem. CloseTables resets all three and deletes the cache file.
 */
#include "boards/KVSelectLineBalance_DLG.h"

#include "framework/KVClient_FRM.h"
#include "framework/KVFctUtils_UNT.h"
#include "framework/KVGridColumnHelp.h"
#include "framework/KVMessages_UNT.h"
#include "vcl/db/TField.h"
#include "vcl/forms/TScreen.h"
#include "vcl/rtl/DateTimeText.h"
#include "vcl/rtl/SysExceptions.h"
#include "vcl/rtl/TStringList.h"

#include <algorithm>

namespace
{
// Class prefix for the trace lines, e.g. "Begin - TKVSelectLineBalanceDLG.Execute".
const wchar_t* const Trace = L"TKVSelectLineBalanceDLG.";
// Its line balances are kept per item.
constexpr int MultiModelCell = 20;

// Draws a 13 by 13 black check mark on white and makes the white transparent; it becomes the
// hidden XButton's glyph, which the grid's draw handler uses as the tick.
void DrawTick(TBitmap& Picture)
{
    Picture.SetSize(13, 13);
    Picture.Canvas().Brush.Color = clWhite;
    Picture.Canvas().FillRect(Rect(0, 0, 13, 13));
    Picture.Canvas().Pen.Color = clBlack;
    Picture.Canvas().Pen.Width = 2;
    Picture.Canvas().Polyline({Point(2, 6), Point(5, 9), Point(11, 3)});
    Picture.SetTransparentColor(clWhite);
    Picture.Transparent = true;
}

// The caption sits at x 8, 4 pixels below Top, beside an edit at x 100; it carries the same help
// keyword as that edit.
TLabel* AddCaption(TKVSelectLineBalanceDLG* Dialog, TWinControl* Parent, const String& Text, int Top,
                   const String& Keyword)
{
    auto* label = new TLabel(Dialog);
    label->SetParent(Parent);
    label->SetCaption(Text);
    label->SetBounds(8, Top + 4, 90, 14);
    label->HelpKeyword = Keyword;
    return label;
}
} // namespace

// All controls are built in code. KanbanIDEdit and SeqNoEdit stay hidden but still hold values:
// Execute sends both to GetLineBalances, and SeqNoEdit starts at 0.
TKVSelectLineBalanceDLG::TKVSelectLineBalanceDLG(TComponent* AOwner) : TKVDataModalForm(AOwner)
{
    SetName(L"KVSelectLineBalanceDLG");
    SetCaption(L"Line Balance Selection");
    SetConstraints(TSizeConstraints{282, 362, 0, 0});
    SetWidth(597);
    SetHeight(372);

    Panel1 = new TPanel(this);
    Panel1->SetName(L"Panel1");
    Panel1->SetParent(this);
    Panel1->SetAlign(alTop);
    Panel1->SetHeight(159);
    AddCaption(this, Panel1, L"Production Cell", 8, L"^productioncell");
    ProductionCellEdit = new TEdit(this);
    ProductionCellEdit->SetName(L"ProductionCellEdit");
    ProductionCellEdit->SetParent(Panel1);
    ProductionCellEdit->SetBounds(100, 8, 160, 21);
    AddCaption(this, Panel1, L"Date", 40, L"^date");
    SelectedDateEdit = new TEdit(this);
    SelectedDateEdit->SetName(L"SelectedDateEdit");
    SelectedDateEdit->SetParent(Panel1);
    SelectedDateEdit->SetBounds(100, 40, 160, 21);
    // Both edits only show what SetProductionCell and SetDate put in them, so the user cannot edit
    // them.
    for (TEdit* edit : {ProductionCellEdit, SelectedDateEdit})
    {
        edit->SetReadOnly(true);
        edit->SetColor(clInactiveBorder);
    }
    ProductionCellEdit->HelpKeyword = L"^productioncell";
    SelectedDateEdit->HelpKeyword = L"^date";
    AddCaption(this, Panel1, L"Item", 72, L"^item");
    ItemComboBox = new TComboBox(this);
    ItemComboBox->SetName(L"ItemComboBox");
    ItemComboBox->SetParent(Panel1);
    ItemComboBox->SetBounds(100, 72, 160, 21);
    ItemComboBox->HelpKeyword = L"^item";
    ItemComboBox->OnChange = Handler(this, &TKVSelectLineBalanceDLG::ItemComboBoxChange);
    // The key handler zeroes every key, so the item changes only by picking from the list, never
    // by typing a code.
    ItemComboBox->OnKeyPress = Handler(this, &TKVSelectLineBalanceDLG::ItemComboBoxKeyPress);

    XButton = new TBitBtn(this);
    XButton->SetName(L"XButton");
    XButton->SetParent(Panel1);
    XButton->SetVisible(false);
    // XButton is never shown; it only holds the tick bitmap.
    DrawTick(XButton->Glyph());
    XButton->GlyphChanged();
    KanbanIDEdit = new TEdit(this);
    KanbanIDEdit->SetName(L"KanbanIDEdit");
    KanbanIDEdit->SetParent(Panel1);
    KanbanIDEdit->SetVisible(false);
    SeqNoEdit = new TRzNumericEdit(this);
    SeqNoEdit->SetName(L"SeqNoEdit");
    SeqNoEdit->SetParent(Panel1);
    SeqNoEdit->SetVisible(false);
    SeqNoEdit->SetDisplayFormat(L",0;(,0)");
    SeqNoEdit->SetValue(0);

    // These field names must match the FieldByName calls in OpenTables, InsertLineBalances and the
    // draw and help handlers.
    LineBalanceNXRAMTable = new TNXRAMTable(this);
    LineBalanceNXRAMTable->FieldDefs()->Add(L"LINEBALANCEID", nxrftString, 20);
    LineBalanceNXRAMTable->FieldDefs()->Add(L"ISDEFAULT", nxrftInteger);
    LineBalanceNXRAMTable->FieldDefs()->Add(L"ISSELECTED", nxrftInteger);
    LineBalanceNXRAMTable->FieldDefs()->Add(L"NUMBEROFOPERATORS", nxrftInteger);
    LineBalanceNXRAMTable->FieldDefs()->Add(L"EFFECTIVEDATE", nxrftDateTime);
    LineBalanceNXRAMTable->FieldDefs()->Add(L"EXPIRYDATE", nxrftDateTime);
    LineBalanceNXRAMTable->FieldDefs()->Add(L"TAKTTIME", nxrftFloat);
    LineBalanceNXRAMTable->FieldDefs()->Add(L"CYCLETIME", nxrftDateTime);
    LineBalanceNXRAMTable->FieldDefs()->Add(L"TIMEUNIT", nxrftInteger);
    GridDataset = new TNXMemoryDataset(this);
    GridDataset->SetRAMTable(LineBalanceNXRAMTable);
    GridDataset->SetIndexOrder(nxrcoAscending);
    GridDS = new TDataSource(this);
    GridDS->SetDataSet(GridDataset);

    LineBalanceDBGrid = new TDBGrid(this);
    LineBalanceDBGrid->SetName(L"LineBalanceDBGrid");
    LineBalanceDBGrid->SetParent(this);
    LineBalanceDBGrid->SetAlign(alClient);
    // With whole-row selection, the current record is the row DoSetLineBalance reads its id from.
    LineBalanceDBGrid->SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
                                  dgRowSelect | dgAlwaysShowSelection | dgConfirmDelete | dgCancelOnExit);
    LineBalanceDBGrid->ReadOnly = true;
    LineBalanceDBGrid->SetDataSource(GridDS);
    LineBalanceDBGrid->OnDrawDataCell =
        Handler(this, &TKVSelectLineBalanceDLG::LineBalanceDBGridDrawDataCell);
    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName(L"PopupMenu1");
    Showcurrentactivelinebalance1 = new TMenuItem(this);
    Showcurrentactivelinebalance1->SetName(L"Showcurrentactivelinebalance1");
    Showcurrentactivelinebalance1->SetCaption(L"Show current");
    Showcurrentactivelinebalance1->OnClick =
        Handler(this, &TKVSelectLineBalanceDLG::Showcurrentactivelinebalance1Click);
    PopupMenu1->Items()->Add(Showcurrentactivelinebalance1);
    LineBalanceDBGrid->SetPopupMenu(PopupMenu1);

    OnCreate = Handler(this, &TKVSelectLineBalanceDLG::FormCreate);
}

TKVSelectLineBalanceDLG::~TKVSelectLineBalanceDLG()
{
    // Calls FormDestroy directly so the cache file is deleted when the dialog is freed.
    FormDestroy(this);
}

void TKVSelectLineBalanceDLG::FormCreate(TObject* /*Sender*/)
{
    Buttons = {mbOK, mbCancel, mbHelp};
    ButtonOf(mbHelp)->OnClick = Handler(this, &TKVSelectLineBalanceDLG::HelpButtonClick);
    // Runs at creation, so SetItem must be called after it for the preferred item to survive.
    preferredItem_.clear();
}

void TKVSelectLineBalanceDLG::FormDestroy(TObject* /*Sender*/)
{
    CloseTables();
}

void TKVSelectLineBalanceDLG::SetProductionCell(const String& CellId)
{
    cellId_ = CellId;
    ProductionCellEdit->SetText(CellId);
}

void TKVSelectLineBalanceDLG::SetCellType(int CellType)
{
    cellType_ = CellType;
}

void TKVSelectLineBalanceDLG::SetDate(TDateTime Date)
{
    date_ = Date;
    SelectedDateEdit->SetText(DateToStr(Date));
}

void TKVSelectLineBalanceDLG::SetItem(const String& Item)
{
    preferredItem_ = Item;
}

// For any other cell type this returns an empty string, so SetLineBalance gets no item.
String TKVSelectLineBalanceDLG::GetItem() const
{
    return cellType_ == MultiModelCell ? ItemComboBox->Text() : String();
}

TModalResult TKVSelectLineBalanceDLG::Execute()
{
    WriteTrace(String(L"Begin - ") + Trace + L"Execute");
    // Closing first clears the cursors and the previous cache file, so a repeated Execute starts
    // from the new document.
    CloseTables();
    const String text = ServerDocument(
        [this]
        {
            return GetServer().GetLineBalances(cellId_, KanbanIDEdit->Text(),
                                               static_cast<int>(SeqNoEdit->Value()), date_);
        });
    // document_, which the item and line-balance walks read, is filled here from the server's
    // text.
    SaveAndLoadDocument(cacheFile_, document_, text);
    OpenTables();
    ItemComboBox->SetEnabled(cellType_ == MultiModelCell);
    // Moves the grid to the row the server marks as selected before the dialog shows.
    Showcurrentactivelinebalance1Click(this);
    ShowWholeColumns();
    const TModalResult result = TKVDataModalForm::Execute();
    // Only an OK result reaches the server; an exception from DoSetLineBalance passes out of
    // Execute, skipping the end trace.
    if (result == mrOk)
    {
        DoSetLineBalance();
    }
    WriteTrace(String(L"End   - ") + Trace + L"Execute");
    return result;
}

// Adds each column's width, counting a negative width as 0, plus one grid line per column. For
// example, columns of 100, 80 and 120 with 1-pixel lines need 303; a client width of 280 leaves 23
// missing, so the form widens by 23, but never past the screen width.
void TKVSelectLineBalanceDLG::ShowWholeColumns()
{
    int needed = 0;
    for (int c = 0; c < LineBalanceDBGrid->ColCount(); ++c)
    {
        needed += std::max(0, LineBalanceDBGrid->ColWidths(c)) + LineBalanceDBGrid->GridLineWidth();
    }
    const int missing = needed - LineBalanceDBGrid->ClientWidth();
    if (missing > 0)
    {
        SetWidth(std::min(Width() + missing, Screen->Width()));
    }
}

void TKVSelectLineBalanceDLG::CloseTables()
{
    items_.Reset();
    item_.Node = MSXML::DOMNode();
    lineBalance_.Node = MSXML::DOMNode();
    cacheFile_.Delete();
}

void TKVSelectLineBalanceDLG::OpenTables()
{
    WriteTrace(String(L"Begin - ") + Trace + L"OpenTables");
    TStringList items;
    // Gathers the code of every item in the document.
    while (NextItem())
    {
        items.Add(item_.ItemCode);
    }
    // Sorting makes the index found here the same as the combo box's index after Assign.
    items.Sort();
    int chosen = 0;
    // The combo box is enabled here, when the dialog first opens.
    if (!preferredItem_.empty() && ItemComboBox->Enabled())
    {
        // IndexOf gives -1 for an unknown code, which becomes 0. For items "B" and "A" and a
        // preferred "C", the sorted list is A, B and "A" is chosen.
        chosen = std::max(0, items.IndexOf(preferredItem_));
    }
    // A document without any item leaves nothing to choose: the checked access raises the list
    // index error, which the board shows, and the dialog does not open.
    const String item = items.Get(chosen);
    // A mixed-model cell's line balances belong to no item: its one group's pseudo item is no
    // choice to show.
    ItemComboBox->Items().Clear();
    if (cellType_ == MultiModelCell)
    {
        ItemComboBox->Items().Assign(items);
    }
    ItemComboBox->ItemsChanged();
    // For other cell types, -1 leaves the empty combo box with no selection.
    ItemComboBox->SetItemIndex(cellType_ == MultiModelCell ? chosen : -1);
    // Positions item_ on the chosen code so InsertLineBalances reads that item's line balances.
    SelectItem(item);

    GridDataset->Open();
    for (const wchar_t* name : {L"EFFECTIVEDATE", L"EXPIRYDATE"})
    {
        GridDataset->FieldByName(name)->OnGetText =
            Handler<TKVDataModalForm>(this, &TKVDataModalForm::DateFieldGetText);
    }
    InsertLineBalances();

    // The time unit stays in each row but gets no column of its own.
    GridDataset->FieldByName(L"TIMEUNIT")->Visible = false;
    for (const wchar_t* name : {L"TAKTTIME", L"CYCLETIME"})
    {
        GridDataset->FieldByName(name)->OnGetText =
            Handler<TKVDataModalForm>(this, &TKVDataModalForm::DurationFieldGetText);
    }
    GridDataset->FieldByName(L"ISDEFAULT")->SetDisplayWidth(10);
    GridDataset->FieldByName(L"ISSELECTED")->SetDisplayWidth(10);
    // Each column title comes from the client's message of that number.
    const std::pair<const wchar_t*, int> titles[] = {
        {L"LINEBALANCEID", 12064},     {L"ISDEFAULT", 12002},     {L"ISSELECTED", 12065},
        {L"NUMBEROFOPERATORS", 12066}, {L"EFFECTIVEDATE", 12067}, {L"EXPIRYDATE", 12068},
        {L"TAKTTIME", 12069},          {L"CYCLETIME", 12070},     {L"TIMEUNIT", 12071}};
    for (const auto& [name, message] : titles)
    {
        GridDataset->FieldByName(name)->DisplayLabel = LoadMessage(message);
    }
    // Rebuilding makes the grid pick up the hidden field, display widths and titles set above.
    LineBalanceDBGrid->Columns().RebuildColumns();
    LineBalanceDBGrid->LayoutChanged();
    // Set only here: choosing another item later leaves it as it is.
    ButtonOf(mbOK)->SetEnabled(!GridDataset->IsEmpty());
    WriteTrace(String(L"End   - ") + Trace + L"OpenTables");
}

// Adds one row per LineBalance child of item_ and adds none when item_ is null, e.g. after
// SelectItem found no match.
void TKVSelectLineBalanceDLG::InsertLineBalances()
{
    while (NextLineBalance())
    {
        GridDataset->Insert();
        GridDataset->FieldByName(L"LINEBALANCEID")->SetAsString(lineBalance_.LineBalanceId);
        GridDataset->FieldByName(L"ISDEFAULT")->SetAsInteger(lineBalance_.IsDefault);
        GridDataset->FieldByName(L"ISSELECTED")->SetAsInteger(lineBalance_.IsSelected);
        GridDataset->FieldByName(L"NUMBEROFOPERATORS")->SetAsInteger(lineBalance_.NumberOfOperators);
        // An open date stays null; it shows empty either way.
        if (lineBalance_.EffectiveDate > 0)
        {
            GridDataset->FieldByName(L"EFFECTIVEDATE")->SetAsDateTime(lineBalance_.EffectiveDate);
        }
        if (lineBalance_.ExpiryDate > 0)
        {
            GridDataset->FieldByName(L"EXPIRYDATE")->SetAsDateTime(lineBalance_.ExpiryDate);
        }
        GridDataset->FieldByName(L"TAKTTIME")->SetAsFloat(lineBalance_.TaktTime);
        GridDataset->FieldByName(L"CYCLETIME")->SetAsFloat(lineBalance_.CycleTime);
        GridDataset->FieldByName(L"TIMEUNIT")->SetAsInteger(lineBalance_.TimeUnit);
        GridDataset->Post();
    }
}

// Clearing lineBalance_ makes the next NextLineBalance start at the first child of the new item.
// At the end, item_ becomes null.
bool TKVSelectLineBalanceDLG::NextItem()
{
    lineBalance_.Node = MSXML::DOMNode();
    if (!items_.Next(document_))
    {
        item_.Node = MSXML::DOMNode();
        return false;
    }
    item_.Node = items_.Current();
    const TKVAttributeReader reader(item_.Node);
    reader.Read(L"ItemCode", item_.ItemCode);
    reader.Read(L"ItemDesc", item_.ItemDesc);
    return true;
}

// Always restarts from the first item. When codes repeat, the first match wins; with no match
// item_ stays null and false is returned.
bool TKVSelectLineBalanceDLG::SelectItem(const String& Code)
{
    items_.Reset();
    item_.Node = MSXML::DOMNode();
    lineBalance_.Node = MSXML::DOMNode();
    while (NextItem())
    {
        if (item_.ItemCode == Code)
        {
            return true;
        }
    }
    return false;
}

// Starts at the first child of the item's first child, then moves to siblings. The walk stops at
// the first node not named LineBalance, and stopping clears lineBalance_, so a further call starts
// again from the first one.
bool TKVSelectLineBalanceDLG::NextLineBalance()
{
    MSXML::DOMNode node;
    if (lineBalance_.Node)
    {
        node = lineBalance_.Node.nextSibling();
    }
    else if (item_.Node)
    {
        const MSXML::DOMNode list = item_.Node.firstChild();
        if (list)
        {
            node = list.firstChild();
        }
    }
    if (!node || node.nodeName() != L"LineBalance")
    {
        lineBalance_.Node = MSXML::DOMNode();
        return false;
    }
    lineBalance_.Node = node;
    const TKVAttributeReader reader(node);
    reader.Read(L"LineBalanceId", lineBalance_.LineBalanceId);
    reader.Read(L"IsDefault", lineBalance_.IsDefault);
    reader.Read(L"IsSelected", lineBalance_.IsSelected);
    reader.Read(L"NumberOfOperators", lineBalance_.NumberOfOperators);
    reader.ReadDate(L"EffectiveDate", lineBalance_.EffectiveDate);
    reader.ReadDate(L"ExpiryDate", lineBalance_.ExpiryDate);
    reader.Read(L"TaktTime", lineBalance_.TaktTime);
    reader.Read(L"CycleTime", lineBalance_.CycleTime);
    reader.Read(L"TimeUnit", lineBalance_.TimeUnit);
    return true;
}

// Empties the table one first row at a time with the grid's redraws held, then loads the newly
// picked item's line balances and marks its selected row.
void TKVSelectLineBalanceDLG::ItemComboBoxChange(TObject* /*Sender*/)
{
    GridDataset->DisableControls();
    while (!GridDataset->IsEmpty())
    {
        GridDataset->First();
        GridDataset->Delete();
    }
    GridDataset->EnableControls();
    SelectItem(ItemComboBox->Text());
    InsertLineBalances();
    Showcurrentactivelinebalance1Click(this);
}

void TKVSelectLineBalanceDLG::ItemComboBoxKeyPress(TObject* /*Sender*/, wchar_t& Key)
{
    Key = 0;
}

// Looks for the first row with ISSELECTED equal to 1. If none matches, it returns to the row that
// was current before. On an empty table nothing moves.
void TKVSelectLineBalanceDLG::Showcurrentactivelinebalance1Click(TObject* /*Sender*/)
{
    if (!GridDataset->Active())
    {
        return;
    }
    const TBookmark here = GridDataset->Bookmark();
    GridDataset->DisableControls();
    bool found = false;
    for (GridDataset->First(); !GridDataset->Eof(); GridDataset->Next())
    {
        if (GridDataset->FieldByName(L"ISSELECTED")->AsInteger() == 1)
        {
            found = true;
            break;
        }
    }
    if (!found && !GridDataset->IsEmpty())
    {
        GridDataset->GotoBookmark(here);
    }
    GridDataset->EnableControls();
}

void TKVSelectLineBalanceDLG::DoSetLineBalance()
{
    // Reads the current row's id before asking the board, so the id sent is the row the user left
    // selected.
    String lineBalanceId = GridDataset->FieldByName(L"LINEBALANCEID")->AsString();
    TKVRefusal refusal;
    bool may = true;
    try
    {
        // Without a board, the change is always allowed; otherwise the board may refuse and fill
        // refusal.
        may = Board == nullptr || Board->MayChange(true, refusal);
        if (may)
        {
            GetServer().SetLineBalance(cellId_, date_, lineBalanceId, TimeStamp, GetItem());
        }
    }
    catch (const EOleSysError& error)
    {
        // Server errors are handed to RaiseServerError instead of reaching the caller as they are.
        RaiseServerError(error);
    }
    // A refusal with a text is raised as an OLE exception carrying the refusal's code. A refusal
    // without text sends nothing and raises nothing, so Execute still returns OK.
    if (!may && !refusal.Text.empty())
    {
        throw EOleException(refusal.Text, refusal.Code, String(), String(), 0);
    }
}

void TKVSelectLineBalanceDLG::HelpButtonClick(TObject* Sender)
{
    if (KVClientForm != nullptr)
    {
        KVClientForm->Whatsthat1Click(Sender);
    }
}

// The two flag columns show a tick for the value 1 and a blank cell otherwise. The tick is centred
// across the cell and stretched to its height: for a 60-pixel cell at Left 100 and a 13-pixel
// tick, left is 100 + (60 - 13) / 2 = 123.
void TKVSelectLineBalanceDLG::LineBalanceDBGridDrawDataCell(TObject* /*Sender*/, const TRect& Rect,
                                                            TField* Field, TGridDrawState State)
{
    if (Field->FieldName() != L"ISDEFAULT" && Field->FieldName() != L"ISSELECTED")
    {
        LineBalanceDBGrid->DefaultDrawDataCell(Rect, Field, State);
        return;
    }
    TCanvas& canvas = LineBalanceDBGrid->Canvas();
    canvas.FillRect(Rect);
    if (static_cast<int>(Field->AsFloat()) == 1)
    {
        const TBitmap& tick = XButton->Glyph();
        const int left = Rect.Left + (Rect.Right - Rect.Left - tick.Width()) / 2;
        canvas.StretchDraw(::Rect(left, Rect.Top, left + tick.Width(), Rect.Bottom), tick);
    }
}

String TKVSelectLineBalanceDLG::GetHelpSessionID()
{
    return L"/tovanierp/kv/planboard/selectlinebalanceinfo";
}

// Outside the grid, the base form decides. Inside, the column under the point picks its keyword,
// and a column missing from the map, such as TIMEUNIT, falls back to the grid's own keyword.
String TKVSelectLineBalanceDLG::GetHelpContextAtPos(TControl* Control, TPoint ScreenPoint)
{
    TPoint point;
    if (!PointOverControl(*LineBalanceDBGrid, ScreenPoint, point))
    {
        return TKVDataModalForm::GetHelpContextAtPos(Control, ScreenPoint);
    }
    static const std::map<String, String> keywords = {
        {L"LINEBALANCEID", L"^linebalanceid"}, {L"ISDEFAULT", L"^default"},
        {L"ISSELECTED", L"^selected"},         {L"NUMBEROFOPERATORS", L"^numberofoperators"},
        {L"EFFECTIVEDATE", L"^effectivedate"}, {L"EXPIRYDATE", L"^expirydate"},
        {L"TAKTTIME", L"^takttime"},           {L"CYCLETIME", L"^cycletime"}};
    return GridColumnKeyword(*LineBalanceDBGrid, point.X, point.Y, keywords, LineBalanceDBGrid->HelpKeyword);
}
