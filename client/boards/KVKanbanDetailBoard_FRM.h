#pragma once
// The Kanban Detail Board: a small dialog with everything the server knows about one kanban, its
// boxes as wide as their texts need. Boards that keep one navigate it to the kanban the user selects; each
// navigation replaces the whole content.
#include "boards/KVKanbanDetailBoard_DM.h"
#include "framework/KVBase_FRM.h"

#include "vcl/controls/TButton.h"
#include "vcl/controls/TEdit.h"
#include "vcl/controls/TLabel.h"

#include <vector>

class TKVKanbanDetailBoardForm : public TKVBaseForm
{
    VCL_CLASS(TKVKanbanDetailBoardForm, TKVBaseForm)

    explicit TKVKanbanDetailBoardForm(TComponent* AOwner);

    void SetKanbanID(const String& Id);
    void SetSequence(int SeqNo);
    // Loads and shows one kanban; an empty id changes nothing. A server or document error
    // propagates and the edits keep the previous kanban.
    void SetNavigationContext(const String& AKanbanID, int ASequenceNumber);
    void CloseButtonClick(TObject* Sender);

    String GetHelpSessionID() override;

    TKVKanbanDetailDataModule* DataModule() const { return dataModule_; }

    TLabel* KanbanLabel;
    TEdit* KanbanEdit;
    TLabel* ItemLabel;
    TEdit* ItemEdit;
    TLabel* TypeLabel;
    TEdit* TypeEdit;
    TLabel* QuantityLabel;
    TEdit* QuantityEdit;
    TLabel* StartDateLabel;
    TEdit* StartDateEdit;
    TLabel* DueDateLabel;
    TEdit* DueDateEdit;
    TLabel* StatusLabel;
    TEdit* StatusEdit;
    TLabel* CompletedOrAvailableQtyLabel;
    TEdit* CompletedQtyEdit;
    TLabel* ParentLabel;
    TEdit* ParentEdit;
    TLabel* NbChildrenLabel;
    TEdit* NbChildrenEdit;
    TLabel* OriginCodeLabel;
    TEdit* ProductionCellEdit;
    TLabel* RemarkLabel;
    TEdit* RemarkEdit;
    TLabel* SalesOrderLabel;
    TEdit* SalesOrderEdit;
    TLabel* DeliveryDateLabel;
    TEdit* DeliveryDateEdit;
    TLabel* PriorityLabel;
    TEdit* PriorityEdit;
    TLabel* AckQtyLabel;
    TEdit* AcknowledgedQtyEdit;
    TLabel* ShippedQtyLabel;
    TEdit* ShippedQtyEdit;
    TButton* CloseButton;

private:
    // A label and its edit at one place of the two columns; the edit below its label.
    TEdit* AddField(int Column, int Row, const String& Caption, const String& Keyword, TLabel*& Label,
                    const String& LabelName, const String& EditName);
    // Places the two columns, each as wide as its widest caption or text, and sizes the window.
    void LayOut();
    void ShowDetail(const TKVDetailInfos& Detail);

    struct TField
    {
        TLabel* Label;
        TEdit* Edit;
        int Column;
    };
    std::vector<TField> fields_;
    TKVKanbanDetailDataModule* dataModule_;
};
