/*
 * Builds a modal dialog that lists the server's production cells in a read-only grid over an
 * in-memory table, and hands back the cell the user picked. The constructor wires the RAM table,
 * the memory dataset, the data source and the grid. Created then fills the dataset through
 * LoadServerList. Each cell's id, description and type pass through cell_ into the dataset's
 * fields. OK is enabled only while the dataset holds a record, and a double click presses it.
 * ChooseProductionCell runs the dialog and copies the choice into the caller's edit and, for a
 * multi-model cell, into the capacity combo box.
 */
#include "boards/KVCellSelection_DLG.h"

#include "boards/KVListDialogs_UNT.h"
#include "framework/KVMessages_UNT.h"
#include "vcl/db/TField.h"
#include "vcl/forms/Forms.h"

#include <memory>

namespace
{
// Its capacity is shown in hours only.
constexpr int kMultiModelCell = 20;
} // namespace

// The controls are built in code: the RAM table holds the three fields, the dataset reads them in
// ascending index order, and the grid shows them through SelectionDS with whole rows selected.
TKVSelectionDLG::TKVSelectionDLG(TComponent* AOwner, const String& ACaption)
    : TKVDataModalForm(AOwner), caption_(ACaption)
{
    SetName(L"KVSelectionDLG");
    SetBounds(Left(), Top(), 335, 276);
    SetConstraints({335, 276, 0, 0});
    NXRAMTable = new TNXRAMTable(this);
    NXRAMTable->SetName(L"NXRAMTable");
    NXRAMTable->FieldDefs()->Add(L"CELLID", nxrftString, 30);
    NXRAMTable->FieldDefs()->Add(L"DESCRIPTION", nxrftString, 50);
    NXRAMTable->FieldDefs()->Add(L"CELLTYPE", nxrftInteger, 4);
    CellsDataset = new TNXMemoryDataset(this);
    CellsDataset->SetName(L"CellsDataset");
    CellsDataset->SetRAMTable(NXRAMTable);
    CellsDataset->SetIndexOrder(nxrcoAscending);
    SelectionDS = new TDataSource(this);
    SelectionDS->SetName(L"SelectionDS");
    SelectionDS->SetDataSet(CellsDataset);
    SelectionDS->OnDataChange = Handler(this, &TKVSelectionDLG::SelectionDSDataChange);
    SelectionDBGrid = new TDBGrid(this);
    SelectionDBGrid->SetName(L"SelectionDBGrid");
    SelectionDBGrid->SetParent(this);
    SelectionDBGrid->SetAlign(alClient);
    SelectionDBGrid->SetOptions(SelectionDBGrid->Options() | dgRowSelect | dgAlwaysShowSelection);
    SelectionDBGrid->ReadOnly = true;
    TColumn* cell = SelectionDBGrid->Columns().Add();
    cell->SetFieldName(L"CELLID");
    cell->SetWidth(150);
    SelectionDBGrid->Columns().Add()->SetFieldName(L"DESCRIPTION");
    TColumn* type = SelectionDBGrid->Columns().Add();
    type->SetFieldName(L"CELLTYPE");
    type->Title.Caption = L"Type";
    // The type column stays in the dataset so that SelectedCellType can read it, but the grid does
    // not show it.
    type->SetVisible(false);
    SelectionDBGrid->SetDataSource(SelectionDS);
    SelectionDBGrid->OnDblClick = Handler(this, &TKVSelectionDLG::SelectionDBGridDblClick);
    Buttons = {mbOK, mbCancel, mbHelp};
    BindWhatsThisHelp(ButtonOf(mbHelp));
}

void TKVSelectionDLG::Created()
{
    TKVDataModalForm::Created();
    SetCaption(caption_);
    // The row callback runs once for each ProductionCell node. cell_ is a scratch copy that every
    // row reuses before its values are written to the dataset's fields.
    LoadServerList([this] { return GetServer().GetAllCells(); }, cacheFile_, document_,
                   L"/GetAllCellsData/ProductionCell", *CellsDataset,
                   [this](const TKVAttributeReader& cell)
                   {
                       cell.Read(L"CellId", cell_.CellId);
                       cell.Read(L"Description", cell_.Description);
                       cell.Read(L"Type", cell_.Type);
                       CellsDataset->FieldByName(L"CELLID")->SetAsString(cell_.CellId);
                       CellsDataset->FieldByName(L"DESCRIPTION")->SetAsString(cell_.Description);
                       CellsDataset->FieldByName(L"CELLTYPE")->SetAsInteger(cell_.Type);
                   });
    // The labels are set after the load, and LayoutChanged makes the grid pick up the new titles.
    CellsDataset->FieldByName(L"CELLID")->DisplayLabel = L"CellID";
    CellsDataset->FieldByName(L"DESCRIPTION")->DisplayLabel = L"Description";
    SelectionDBGrid->LayoutChanged();
    // Called once by hand so that OK's state matches the loaded list even when no data-change
    // event fired.
    SelectionDSDataChange(SelectionDS, nullptr);
}

String TKVSelectionDLG::SelectedCellId() const
{
    return CellsDataset->Active() ? CellsDataset->FieldByName(L"CELLID")->AsString() : String();
}

int TKVSelectionDLG::SelectedCellType() const
{
    return CellsDataset->Active() ? CellsDataset->FieldByName(L"CELLTYPE")->AsInteger() : -1;
}

void TKVSelectionDLG::SelectionDSDataChange(TObject* /*Sender*/, TField* /*Field*/)
{
    // Bof and Eof both true means the dataset is empty, so OK stays off and the dialog cannot
    // return an empty id.
    ButtonOf(mbOK)->SetEnabled(CellsDataset->Active() && !(CellsDataset->Bof() && CellsDataset->Eof()));
}

void TKVSelectionDLG::SelectionDBGridDblClick(TObject* /*Sender*/)
{
    // On an empty list a double click does nothing, because OK is disabled.
    if (ButtonOf(mbOK)->Enabled())
    {
        ButtonOf(mbOK)->Click();
    }
}

String TKVSelectionDLG::GetHelpSessionID()
{
    return L"/tovanierp/kv/planboard/cellselection";
}

String TKVSelectionDLG::GetHelpContextAtPos(TControl* Control, TPoint ScreenPoint)
{
    const String help = ListGridHelpAt(*SelectionDBGrid, ScreenPoint, L"^cell", L"^description");
    // A non-empty topic from the grid lookup wins; an empty one falls back to the form's own
    // topic.
    return help.empty() ? TKVDataModalForm::GetHelpContextAtPos(Control, ScreenPoint) : help;
}

bool ChooseProductionCell(TEdit& CellEdit, TComboBox& CapacityComboBox)
{
    // The unique_ptr frees the dialog on both return paths.
    std::unique_ptr<TKVSelectionDLG> dialog(Forms::Create<TKVSelectionDLG>(nullptr, LoadMessage(12004)));
    if (dialog->Execute() != mrOk)
    {
        return false;
    }
    CellEdit.SetText(dialog->SelectedCellId());
    // Tag carries the cell type for the callers; it is -1 when the dataset was closed.
    CellEdit.Tag = dialog->SelectedCellType();
    // Only a cell of type kMultiModelCell resets the capacity box to item 0.
    if (CellEdit.Tag == kMultiModelCell)
    {
        // A change made by the program is no choice of the user's: without this the board would
        // load twice, once for the combo box and once for the new cell.
        TNotifyEvent onChange = std::move(CapacityComboBox.OnChange);
        CapacityComboBox.OnChange = nullptr;
        CapacityComboBox.SetItemIndex(0);
        CapacityComboBox.OnChange = std::move(onChange);
    }
    return true;
}
