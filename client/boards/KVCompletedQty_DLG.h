#pragma once
// Asks for the quantity completed on a kanban and the flow line it was made on. Complete (mrYes)
// completes, Drag (mrOk) moves the card on, Cancel refuses.
#include "framework/KVModal_FRM.h"
#include "vcl/controls/TEdit.h"
#include "vcl/controls/TLabel.h"
#include "vcl/controls/TRzNumericEdit.h"
#include "vcl/controls/TRzSpinEdit.h"

class TKVCompletedQtyDlg : public TKVModalForm
{
    VCL_CLASS(TKVCompletedQtyDlg, TKVModalForm)

    explicit TKVCompletedQtyDlg(TComponent* AOwner);

    void SetToComplete(double Quantity);
    double Quantity() const;
    // The spin edit (and its buttons) works only when there is more than one line to choose.
    void SetFlowLineLimit(int Count);
    int FlowLine() const;

    String GetHelpSessionID() override;
    void FormCreate(TObject* Sender);
    void FlowLineEditKeyPress(TObject* Sender, wchar_t& Key);

    TLabel* KanbanLabel;
    TLabel* ToCompleteLabel;
    TLabel* QuantityLabel;
    TLabel* FlowLineLabel;
    TEdit* KanbanEdit;
    TRzNumericEdit* ToCompleteEdit;
    TRzNumericEdit* QuantityEdit;
    TRzSpinEdit* FlowLineEdit;
};
