/*
 * Builds the completed-quantity dialog in code and exposes the values a drop needs. Before running
 * the dialog, the caller sets the quantity still to make with SetToComplete, which also clears the
 * entered quantity. It sets the number of lines with SetFlowLineLimit. Afterwards Quantity and
 * FlowLine read the answers. The button set is Complete (mrYes), Drag (mrOk), Cancel and Help,
 * assigned in FormCreate.
 */
#include "boards/KVCompletedQty_DLG.h"

#include "boards/KVListDialogs_UNT.h"
#include "vcl/rtl/FormatSettings.h"
#include "vcl/rtl/NumberText.h"

#include <algorithm>

namespace
{
// Every label is placed at x 12 and is 150 wide, with its own top and help keyword.
TLabel* NewLabel(TKVCompletedQtyDlg* Owner, const wchar_t* Name, const wchar_t* Caption, int Top,
                 const wchar_t* Help)
{
    auto* label = new TLabel(Owner);
    label->SetName(Name);
    label->SetParent(Owner);
    label->SetBounds(12, Top, 150, 13);
    label->SetCaption(Caption);
    label->HelpKeyword = Help;
    return label;
}
} // namespace

TKVCompletedQtyDlg::TKVCompletedQtyDlg(TComponent* AOwner) : TKVModalForm(AOwner)
{
    SetName(L"KVCompletedQtyDlg");
    SetCaption(L"Report Completed Quantity");
    SetBorderIcons(biSystemMenu | biMinimize);
    SetBounds(Left(), Top(), 350, 225);
    SetConstraints({350, 225, 350, 225});
    // The labels are stacked 32 pixels apart from top 16, each beside its edit at x 176.
    KanbanLabel = NewLabel(this, L"KanbanLabel", L"Kanban Id:", 16, L"^quantity");
    ToCompleteLabel = NewLabel(this, L"ToCompleteLabel", L"Quantity to be completed", 48, L"");
    QuantityLabel = NewLabel(this, L"QuantityLabel", L"Enter completed quantity", 80, L"^quantity");
    FlowLineLabel = NewLabel(this, L"FlowLineLabel", L"Report on flow line:", 112, L"^flowline");
    KanbanEdit = new TEdit(this);
    KanbanEdit->SetName(L"KanbanEdit");
    KanbanEdit->SetParent(this);
    KanbanEdit->SetBounds(176, 12, 150, 21);
    // The kanban and to-complete edits are read-only; only the quantity and the line take input.
    KanbanEdit->SetReadOnly(true);
    KanbanEdit->HelpKeyword = L"^kanban";
    ToCompleteEdit = new TRzNumericEdit(this);
    ToCompleteEdit->SetName(L"ToCompleteEdit");
    ToCompleteEdit->SetParent(this);
    ToCompleteEdit->SetBounds(176, 44, 150, 21);
    ToCompleteEdit->SetReadOnly(true);
    ToCompleteEdit->SetDisplayFormat(L",,0.00");
    QuantityEdit = new TRzNumericEdit(this);
    QuantityEdit->SetName(L"QuantityEdit");
    QuantityEdit->SetParent(this);
    QuantityEdit->SetBounds(176, 76, 150, 21);
    QuantityEdit->SetMaxLength(12);
    QuantityEdit->SetDisplayFormat(L"0.0000");
    FlowLineEdit = new TRzSpinEdit(this);
    FlowLineEdit->SetName(L"FlowLineEdit");
    FlowLineEdit->SetParent(this);
    FlowLineEdit->SetBounds(176, 108, 60, 21);
    // Lines count from 1; the maximum of 100 is replaced later by SetFlowLineLimit.
    FlowLineEdit->SetMin(1);
    FlowLineEdit->SetMax(100);
    FlowLineEdit->SetIncrement(1);
    FlowLineEdit->SetPageSize(10);
    FlowLineEdit->SetValue(1);
    FlowLineEdit->HelpKeyword = L"^flowline";
    // Typed keys are discarded by FlowLineEditKeyPress, so the line is picked with the spin
    // buttons.
    FlowLineEdit->OnKeyPress = Handler(this, &TKVCompletedQtyDlg::FlowLineEditKeyPress);
    ButtonOf(mbYes)->SetCaption(L"Complete");
    ButtonOf(mbYes)->SetHint(L"Complete Kanban");
    ButtonOf(mbOK)->SetCaption(L"&Drag");
    ButtonOf(mbOK)->SetHint(L"Partial Completion");
    BindWhatsThisHelp(ButtonOf(mbHelp));
    OnCreate = Handler(this, &TKVCompletedQtyDlg::FormCreate);
}

void TKVCompletedQtyDlg::FormCreate(TObject* /*Sender*/)
{
    // The button set is assigned at create time; the constructor has already given the Complete
    // and Drag buttons their captions and hints.
    Buttons = {mbYes, mbOK, mbCancel, mbHelp};
}

void TKVCompletedQtyDlg::SetToComplete(double Quantity)
{
    // The entered quantity is zeroed first, so each run starts with no quantity entered.
    QuantityEdit->SetValue(0);
    ToCompleteEdit->SetValue(Quantity);
}

double TKVCompletedQtyDlg::Quantity() const
{
    // The edit shows the quantity in its own format; the value is what was entered.
    return QuantityEdit->Value();
}

void TKVCompletedQtyDlg::SetFlowLineLimit(int Count)
{
    // A cell of no or one flow line still reports on line 1.
    FlowLineEdit->SetMax(std::max(Count, 1));
    FlowLineEdit->SetEnabled(FlowLineEdit->Min() != FlowLineEdit->Max());
}

int TKVCompletedQtyDlg::FlowLine() const
{
    return FlowLineEdit->Value();
}

void TKVCompletedQtyDlg::FlowLineEditKeyPress(TObject* /*Sender*/, wchar_t& Key)
{
    // Setting Key to 0 swallows the character.
    Key = 0;
}

String TKVCompletedQtyDlg::GetHelpSessionID()
{
    return L"/tovanierp/kv/planboard/reportquantity";
}
