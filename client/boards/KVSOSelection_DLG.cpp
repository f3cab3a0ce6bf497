/*
 * Builds a modal dialog that fetches every sales-order position from the server and lets the user
 * pick one row. The constructor wires a RAM table into a memory dataset, a data source and a grid,
 * and leaves OK disabled. Created then calls GetAllSalesOrders, which passes the server's XML
 * through the cache file into document_, appends one row per SalesOrder element and re-runs
 * SelectionDSDataChange so that OK follows whether any row exists. After the dialog closes, the
 * caller reads OrderId and PositionNumber from the current row.
 */
#include "boards/KVSOSelection_DLG.h"

#include "framework/KVClassTrace.h"
#include "framework/KVClient_FRM.h"
#include "framework/KVGridColumnHelp.h"
#include "vcl/controls/TButton.h"
#include "vcl/db/TField.h"
#include "vcl/forms/TScreen.h"

namespace
{
const TKVClassTrace Trace(L"TKVSelectSODLG");
constexpr int DialogWidth = 335;
constexpr int DialogHeight = 276;
} // namespace

TKVSelectSODLG::TKVSelectSODLG(TComponent* AOwner, const String& ACaption) : TKVDataModalForm(AOwner)
{
    SetCaption(ACaption);
    // The minimum size equals the default size, so the user can enlarge the dialog but never
    // shrink it below 335 by 276.
    TSizeConstraints constraints = Constraints();
    constraints.MinWidth = DialogWidth;
    constraints.MinHeight = DialogHeight;
    SetConstraints(constraints);
    SetBounds(Left(), Top(), DialogWidth, DialogHeight);

    // The chain runs from table to dataset to data source to grid. The field names defined here
    // are the ones the grid columns and every FieldByName call use.
    NXRAMTable = new TNXRAMTable(this);
    NXRAMTable->SetName(L"NXRAMTable");
    NXRAMTable->FieldDefs()->Add(L"ORDERID", nxrftString, 30);
    NXRAMTable->FieldDefs()->Add(L"POSITIONNUMBER", nxrftInteger);
    SODataset = new TNXMemoryDataset(this);
    SODataset->SetName(L"SODataset");
    SODataset->SetRAMTable(NXRAMTable);
    SelectionDS = new TDataSource(this);
    SelectionDS->SetName(L"SelectionDS");
    SelectionDS->SetDataSet(SODataset);
    SelectionDS->OnDataChange = Handler(this, &TKVSelectSODLG::SelectionDSDataChange);

    SelectionDBGrid = new TDBGrid(this);
    SelectionDBGrid->SetName(L"SelectionDBGrid");
    SelectionDBGrid->SetParent(this);
    SelectionDBGrid->SetAlign(alClient);
    SelectionDBGrid->SetOptions(dgTitles | dgColumnResize | dgColLines | dgRowLines | dgTabs | dgRowSelect |
                                dgAlwaysShowSelection);
    struct ColumnText
    {
        const wchar_t* Field;
        const wchar_t* Title;
        int Width;
    };
    // Columns are added explicitly, so only these two fields show, in this order;
    // GetHelpContextAtPos relies on that order for columns 0 and 1.
    for (const ColumnText& c :
         {ColumnText{L"ORDERID", L"Order ID", 150}, ColumnText{L"POSITIONNUMBER", L"Position number", 84}})
    {
        TColumn* column = SelectionDBGrid->Columns().Add();
        column->SetFieldName(c.Field);
        column->Title.Caption = c.Title;
        column->SetWidth(c.Width);
        column->SetAlignment(taLeftJustify);
    }
    SelectionDBGrid->SetDataSource(SelectionDS);
    SelectionDBGrid->OnDblClick = Handler(this, &TKVSelectSODLG::SelectionDBGridDblClick);

    Buttons = {mbOK, mbCancel, mbHelp};
    ButtonOf(mbHelp)->OnClick = Handler(this, &TKVSelectSODLG::HelpButtonClick);
    // OK stays off until SelectionDSDataChange sees an open, non-empty dataset.
    ButtonOf(mbOK)->SetEnabled(false);
}

TKVSelectSODLG::~TKVSelectSODLG()
{
    const auto trace = Trace.Scope(L"Destroy");
    Trace.Step(L"Destroy.fXMLFilename");
    // Deletes the cache file that GetAllSalesOrders wrote.
    cacheFile_.Delete();
    Trace.Step(L"Destroy.inherited");
    // The grid's link goes before the dataset it reads.
    SelectionDBGrid->SetDataSource(nullptr);
    SelectionDS->OnDataChange = nullptr;
}

void TKVSelectSODLG::Created()
{
    // The window is built by now; creation ends with the server's list in the grid.
    const auto trace = Trace.Scope(L"Create");
    TKVDataModalForm::Created();
    ShowButtonPanels();
    GetAllSalesOrders();
}

void TKVSelectSODLG::GetAllSalesOrders()
{
    Trace.Step(L"Create.GetAllSalesOrders");
    const String text = ServerDocument([this] { return GetServer().GetAllSalesOrders(); });
    Trace.Step(L"Create.TStringListCreate");
    SaveAndLoadDocument(cacheFile_, document_, text);
    SODataset->Open();
    TKVElementWalker orders(L"/GetAllSalesData/SalesOrder");
    String orderId;
    int position = 0;
    while (orders.Next(document_))
    {
        const TKVAttributeReader reader(orders.Current());
        reader.Read(L"OrderId", orderId);
        reader.Read(L"PositionNumber", position);
        // Appended, so that the rows keep the server's order.
        SODataset->Append();
        SODataset->FieldByName(L"ORDERID")->SetAsString(orderId);
        SODataset->FieldByName(L"POSITIONNUMBER")->SetAsInteger(position);
        SODataset->Post();
    }
    SODataset->First();
    // Called directly so that OK reflects the loaded rows at once. With no SalesOrder elements the
    // dataset stays empty and OK stays disabled.
    SelectionDSDataChange(SelectionDS, nullptr);
}

String TKVSelectSODLG::OrderId() const
{
    return SODataset->Active() ? SODataset->FieldByName(L"ORDERID")->AsString() : String();
}

int TKVSelectSODLG::PositionNumber() const
{
    return SODataset->Active() ? SODataset->FieldByName(L"POSITIONNUMBER")->AsInteger() : -1;
}

void TKVSelectSODLG::SelectionDBGridDblClick(TObject*)
{
    const auto trace = Trace.Scope(L"SelectionDBGridDblClick");
    // A double click accepts only when OK is enabled, so an empty or closed list never closes with
    // mrOk.
    if (ButtonOf(mbOK)->Enabled())
    {
        SetModalResult(mrOk);
    }
}

void TKVSelectSODLG::SelectionDSDataChange(TObject*, TField*)
{
    ButtonOf(mbOK)->SetEnabled(SODataset->Active() && !SODataset->IsEmpty());
}

void TKVSelectSODLG::HelpButtonClick(TObject*)
{
    const auto trace = Trace.Scope(L"HelpButtonClick");
    // Help works by putting the client form into its what's-this mode and showing the help cursor.
    // Without a client form, only the cursor changes.
    if (KVClientForm != nullptr)
    {
        KVClientForm->WhatsThisMode = true;
    }
    Screen->SetCursor(crHelp);
}

int TKVSelectSODLG::GetDefaultHeight()
{
    return DialogHeight;
}

int TKVSelectSODLG::GetDefaultWidth()
{
    return DialogWidth;
}

String TKVSelectSODLG::GetHelpSessionID()
{
    return L"/tovanierp/kv/planboard/salesorderselection";
}

String TKVSelectSODLG::GetHelpContextAtPos(TControl* Control, TPoint ScreenPoint)
{
    TPoint p;
    if (!PointOverControl(*SelectionDBGrid, ScreenPoint, p))
    {
        return TKVDataModalForm::GetHelpContextAtPos(Control, ScreenPoint);
    }
    // The cell under the point picks the topic by column: 0 gives "^cell" (order id), 1 gives
    // "^description" (position), and any other value, such as -1 beyond the columns, gives the
    // grid's HelpKeyword.
    const TGridCoord cell = SelectionDBGrid->MouseCoord(p.X, p.Y);
    // Without an indicator column, grid column 0 is the first data column.
    switch (cell.X)
    {
    case 0:
        return L"^cell";
    case 1:
        return L"^description";
    default:
        return SelectionDBGrid->HelpKeyword;
    }
}
