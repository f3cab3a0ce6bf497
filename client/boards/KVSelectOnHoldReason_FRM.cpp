/*
 * A modal dialog that lists the server's reason codes in a read-only grid over a memory table and
 * hands back the code of the chosen row. The constructor builds the CODE and DESCRIPTION table,
 * the dataset, the grid and a hidden, disabled "Unassigned remark" check box. Created then loads
 * the list and relabels the columns. SelectReason enables the check box unless
 * UnassignedForbidden, runs the dialog, and reads SelectedCode only when the dialog ends with OK
 * and the box is unticked.
 */
#include "boards/KVSelectOnHoldReason_FRM.h"

#include "boards/KVListDialogs_UNT.h"
#include "vcl/db/TField.h"

#include <algorithm>

TKVSelectOnHoldReasonForm::TKVSelectOnHoldReasonForm(TComponent* AOwner) : TKVDataModalForm(AOwner)
{
    SetName(L"KVSelectOnHoldReasonForm");
    SetCaption(L"Select On Hold Remark");
    SetBounds(Left(), Top(), 409, 350);
    SetConstraints({409, 350, 0, 0});
    NXRAMTable = new TNXRAMTable(this);
    NXRAMTable->SetName(L"NXRAMTable");
    NXRAMTable->FieldDefs()->Add(L"CODE", nxrftString, 20);
    NXRAMTable->FieldDefs()->Add(L"DESCRIPTION", nxrftString, 50);
    ReasonDataset = new TNXMemoryDataset(this);
    ReasonDataset->SetName(L"ReasonDataset");
    ReasonDataset->SetRAMTable(NXRAMTable);
    ReasonDataset->SetIndexOrder(nxrcoAscending);
    OnHoldReasonDataSource = new TDataSource(this);
    OnHoldReasonDataSource->SetName(L"OnHoldReasonDataSource");
    OnHoldReasonDataSource->SetDataSet(ReasonDataset);
    UnassignedReasonCheckBox = new TCheckBox(this);
    UnassignedReasonCheckBox->SetName(L"UnassignedReasonCheckBox");
    UnassignedReasonCheckBox->SetParent(this);
    UnassignedReasonCheckBox->SetBounds(8, 8, 200, 17);
    UnassignedReasonCheckBox->SetCaption(L"Unassigned remark");
    UnassignedReasonCheckBox->SetVisible(false);
    UnassignedReasonCheckBox->SetEnabled(false);
    UnassignedReasonCheckBox->OnClick =
        Handler(this, &TKVSelectOnHoldReasonForm::UnassignedReasonCheckBoxClick);
    OnHoldDBGrid = new TDBGrid(this);
    OnHoldDBGrid->SetName(L"OnHoldDBGrid");
    OnHoldDBGrid->SetParent(this);
    OnHoldDBGrid->SetBounds(8, 32, 385, 257);
    // Until ButtonPanel exists, Resized leaves the grid at the bounds just set; once it does, the
    // grid is fitted between the check box's row and the buttons.
    Resized();
    OnHoldDBGrid->ReadOnly = true;
    OnHoldDBGrid->SetOptions(OnHoldDBGrid->Options() | dgRowSelect | dgAlwaysShowSelection);
    OnHoldDBGrid->Columns().Add()->SetFieldName(L"CODE");
    OnHoldDBGrid->Columns().Add()->SetFieldName(L"DESCRIPTION");
    OnHoldDBGrid->SetDataSource(OnHoldReasonDataSource);
    OnHoldDBGrid->OnDblClick = Handler(this, &TKVSelectOnHoldReasonForm::OnHoldDBGridDblClick);
    Buttons = {mbOK, mbCancel, mbHelp};
    BindWhatsThisHelp(ButtonOf(mbHelp));
}

void TKVSelectOnHoldReasonForm::Resized()
{
    TKVDataModalForm::Resized();
    if (OnHoldDBGrid != nullptr && ButtonPanel != nullptr)
    {
        // Example: a ClientWidth of 393 and a button panel top of 310 give a grid 377 wide and 270
        // high, 8 pixels from each side and from the panel. std::max keeps both sizes at zero or
        // above on a tiny dialog.
        OnHoldDBGrid->SetBounds(8, 32, std::max(0, ClientWidth() - 16), std::max(0, ButtonPanel->Top() - 40));
    }
}

TKVSelectOnHoldReasonForm::~TKVSelectOnHoldReasonForm()
{
    // Runs before the base destructor, while the dataset and its table still exist.
    ReasonDataset->Close();
}

void TKVSelectOnHoldReasonForm::Created()
{
    TKVDataModalForm::Created();
    ShowButtonPanels();
    // Each element at the path becomes one row: the callback reads Code and Description into
    // remark_, which is reused for every element, and copies them into the row's fields.
    LoadServerList([this] { return GetServer().GetAllReasonCodes(); }, cacheFile_, document_,
                   L"/GetAllReasonCodesData/ReasonCode", *ReasonDataset,
                   [this](const TKVAttributeReader& reason)
                   {
                       reason.Read(L"Code", remark_.Code);
                       reason.Read(L"Description", remark_.Description);
                       ReasonDataset->FieldByName(L"CODE")->SetAsString(remark_.Code);
                       ReasonDataset->FieldByName(L"DESCRIPTION")->SetAsString(remark_.Description);
                   });
    ReasonDataset->FieldByName(L"CODE")->DisplayLabel = L"Code";
    ReasonDataset->FieldByName(L"DESCRIPTION")->DisplayLabel = L"Description";
    // Redraws the grid so its titles show the labels just set.
    OnHoldDBGrid->LayoutChanged();
    // OK is enabled only when at least one reason row was loaded.
    ButtonOf(mbOK)->SetEnabled(!ReasonDataset->IsEmpty());
}

TModalResult TKVSelectOnHoldReasonForm::SelectReason(String& ACode)
{
    // Cleared first, so Cancel, any other result or a ticked box all return an empty code.
    ACode.clear();
    UnassignedReasonCheckBox->SetEnabled(!UnassignedForbidden);
    // Reset on every call so that a tick from an earlier run does not carry over.
    UnassignedReasonCheckBox->SetChecked(false);
    const TModalResult result = Execute();
    if (result == mrOk && !UnassignedReasonCheckBox->Checked())
    {
        ACode = SelectedCode();
    }
    return result;
}

String TKVSelectOnHoldReasonForm::SelectedCode() const
{
    return ReasonDataset->FieldByName(L"CODE")->AsString();
}

void TKVSelectOnHoldReasonForm::UnassignedReasonCheckBoxClick(TObject* /*Sender*/)
{
    const bool unassigned = UnassignedReasonCheckBox->Checked();
    OnHoldDBGrid->ReadOnly = unassigned;
    // The grid greys while the box is ticked, since SelectReason then ignores the current row.
    OnHoldDBGrid->SetColor(unassigned ? clInactiveBorder : clWindow);
}

void TKVSelectOnHoldReasonForm::OnHoldDBGridDblClick(TObject* /*Sender*/)
{
    // A double-click on a row acts as OK.
    ButtonOf(mbOK)->Click();
}

String TKVSelectOnHoldReasonForm::GetHelpSessionID()
{
    return L"/tovanierp/kv/planboard/selectonholdremark";
}

String TKVSelectOnHoldReasonForm::GetHelpContextAtPos(TControl* Control, TPoint ScreenPoint)
{
    const String help = ListGridHelpAt(*OnHoldDBGrid, ScreenPoint, L"^code", L"^description");
    // When the grid gives no keyword for the point, the base form's help applies.
    return help.empty() ? TKVDataModalForm::GetHelpContextAtPos(Control, ScreenPoint) : help;
}
