/*
 * Builds the Kanban Detail dialog in code. AddField places seventeen label-and-edit pairs on a
 * two-column grid and records them, and LayOut widens each column to fit its visible captions and
 * texts, then resizes the window. SetNavigationContext passes the kanban id and sequence to the
 * data module, which fetches and reads the detail. ShowDetail then fills the edits, switches the
 * supplier-only fields and captions by kanban kind, and lays the grid out again. The Close button
 * is moved to the bottom right by each LayOut.
 */
#include "boards/KVKanbanDetailBoard_FRM.h"

#include "framework/KVFctUtils_UNT.h"
#include "framework/KVMessages_UNT.h"
#include "vcl/forms/Forms.h"
#include "vcl/rtl/DateTimeText.h"
#include "vcl/rtl/SysExceptions.h"

#include <algorithm>

namespace
{
// The window as designed; a column grows past EditWidth where one of its texts would be cut, up to
// WidestEdit, and the window with it.
constexpr int Margin = 16;
constexpr int ColumnGap = 22;
constexpr int EditWidth = 130;
constexpr int WidestEdit = 400;
// Label tops are 8 + 48 × Row and each edit sits 16 lower. For row 8 the label is at 392 and the
// edit spans 408 to 429, which stays above the Close button at 467 − 8 − 25 = 434.
constexpr int RowPitch = 48;
constexpr int DesignedHeight = 467;

// Turns FormatNumber's out-parameter into a return value, so it can be passed straight to SetText.
String Number(double Value)
{
    String text;
    FormatNumber(Value, text);
    return text;
}
} // namespace

TKVKanbanDetailBoardForm::TKVKanbanDetailBoardForm(TComponent* AOwner) : TKVBaseForm(AOwner)
{
    SetName(L"KVKanbanDetailBoardForm");
    SetCaption(L"Kanban Detail Board");
    SetBorderStyle(bsDialog);
    SetBorderIcons(biSystemMenu | biMinimize);
    // The height is fixed by design; LayOut recomputes only the width.
    SetClientHeight(DesignedHeight);

    KanbanEdit = AddField(0, 0, L"Kanban:", L"^kanban", KanbanLabel, L"KanbanLabel", L"KanbanEdit");
    ItemEdit = AddField(1, 0, L"Item:", L"^item", ItemLabel, L"ItemLabel", L"ItemEdit");
    TypeEdit = AddField(0, 1, L"Type:", L"^type", TypeLabel, L"TypeLabel", L"TypeEdit");
    QuantityEdit =
        AddField(1, 1, L"Total quantity:", L"^quantity", QuantityLabel, L"QuantityLabel", L"QuantityEdit");
    StartDateEdit =
        AddField(0, 2, L"Start Date:", L"^startdate", StartDateLabel, L"StartDateLabel", L"StartDateEdit");
    DueDateEdit = AddField(1, 2, L"Due Date:", L"^duedate", DueDateLabel, L"DueDateLabel", L"DueDateEdit");
    StatusEdit = AddField(0, 3, L"Status:", L"^status", StatusLabel, L"StatusLabel", L"StatusEdit");
    // This caption is replaced in ShowDetail by the completed or available text, depending on the
    // kanban kind.
    CompletedQtyEdit = AddField(1, 3, L"CompletedQty", L"", CompletedOrAvailableQtyLabel,
                                L"CompletedOrAvailableQtyLabel", L"CompletedQtyEdit");
    ParentEdit = AddField(0, 4, L"Parent:", L"^parent", ParentLabel, L"ParentLabel", L"ParentEdit");
    NbChildrenEdit = AddField(1, 4, L"Number of child kanban(s)", L"^numberofchildkanban", NbChildrenLabel,
                              L"NbChildrenLabel", L"NbChildrenEdit");
    ProductionCellEdit = AddField(0, 5, L"Production Cell:", L"^productioncell", OriginCodeLabel,
                                  L"OriginCodeLabel", L"ProductionCellEdit");
    RemarkEdit = AddField(1, 5, L"Remark:", L"^remark", RemarkLabel, L"RemarkLabel", L"RemarkEdit");
    SalesOrderEdit = AddField(0, 6, L"Sales order:", L"^salesorder", SalesOrderLabel, L"SalesOrderLabel",
                              L"SalesOrderEdit");
    DeliveryDateEdit = AddField(1, 6, L"Delivery date:", L"^deliverydate", DeliveryDateLabel,
                                L"DeliveryDateLabel", L"DeliveryDateEdit");
    PriorityEdit =
        AddField(0, 7, L"Sales Order Priority", L"", PriorityLabel, L"PriorityLabel", L"PriorityEdit");
    AcknowledgedQtyEdit =
        AddField(1, 7, L"Acknowledged Quantity", L"", AckQtyLabel, L"AckQtyLabel", L"AcknowledgedQtyEdit");
    ShippedQtyEdit =
        AddField(0, 8, L"Shipped Quantity", L"", ShippedQtyLabel, L"ShippedQtyLabel", L"ShippedQtyEdit");
    // Typing there is harmless: nothing reads these two back.
    AcknowledgedQtyEdit->SetReadOnly(false);
    ShippedQtyEdit->SetReadOnly(false);

    CloseButton = new TButton(this);
    CloseButton->SetName(L"CloseButton");
    CloseButton->SetParent(this);
    CloseButton->SetCaption(L"Close");
    // Left 0 is temporary: LayOut, called next, moves the button to the right edge once the window
    // width is known.
    CloseButton->SetBounds(0, DesignedHeight - 8 - 25, 75, 25);
    CloseButton->OnClick = Handler(this, &TKVKanbanDetailBoardForm::CloseButtonClick);
    LayOut();

    // The data module is created with the form as its owner.
    dataModule_ = Forms::Create<TKVKanbanDetailDataModule>(this);
}

TEdit* TKVKanbanDetailBoardForm::AddField(int Column, int Row, const String& Caption, const String& Keyword,
                                          TLabel*& Label, const String& LabelName, const String& EditName)
{
    const int top = 8 + Row * RowPitch;
    Label = new TLabel(this);
    Label->SetName(LabelName);
    Label->SetParent(this);
    // As wide as its caption: LayOut reads that width.
    Label->SetAutoSize(true);
    Label->SetCaption(Caption);
    Label->SetTop(top);
    Label->HelpKeyword = Keyword;
    auto* edit = new TEdit(this);
    edit->SetName(EditName);
    edit->SetParent(this);
    // LayOut later replaces the left edge and the width, but keeps this top and height.
    edit->SetBounds(0, top + 16, EditWidth, 21);
    edit->SetReadOnly(true);
    edit->SetColor(clInactiveBorder);
    edit->HelpKeyword = Keyword;
    // LayOut iterates over this record. Column must be 0 or 1, because it indexes two-entry
    // arrays.
    fields_.push_back({Label, edit, Column});
    return edit;
}

void TKVKanbanDetailBoardForm::LayOut()
{
    // Widths start at EditWidth, so a column never drops below 130, however short its texts are.
    int width[2] = {EditWidth, EditWidth};
    for (const TField& field : fields_)
    {
        // Hidden edits, such as the supplier-only pair on a production kanban, do not widen their
        // column.
        if (field.Edit->Visible())
        {
            int& column = width[field.Column];
            // WidthFor measures the edit's current text, so LayOut has to run after the texts are
            // set, as ShowDetail does.
            column = std::max({column, field.Label->Width(), field.Edit->WidthFor(field.Edit->Text())});
        }
    }
    // The second column starts after the first column's capped width plus the gap. With the first
    // column at 130, it starts at 16 + 130 + 22 = 168.
    const int left[2] = {Margin, Margin + std::min(width[0], WidestEdit) + ColumnGap};
    for (const TField& field : fields_)
    {
        field.Label->SetLeft(left[field.Column]);
        field.Edit->SetBounds(left[field.Column], field.Edit->Top(),
                              std::min(width[field.Column], WidestEdit), field.Edit->Height());
    }
    // In that case the client width is 168 + 130 + 16 = 314. With both columns at the 400 cap it
    // is 16 + 400 + 22 + 400 + 16 = 854.
    const int clientWidth = left[1] + std::min(width[1], WidestEdit) + Margin;
    SetClientWidth(clientWidth);
    // The button keeps an 8-pixel right margin, matching its bottom one.
    CloseButton->SetLeft(clientWidth - 8 - CloseButton->Width());
}

void TKVKanbanDetailBoardForm::SetKanbanID(const String& Id)
{
    dataModule_->KanbanId = Id;
}

void TKVKanbanDetailBoardForm::SetSequence(int SeqNo)
{
    dataModule_->SeqNo = SeqNo;
}

void TKVKanbanDetailBoardForm::SetNavigationContext(const String& AKanbanID, int ASequenceNumber)
{
    // An empty id returns before the data module is touched, so the shown kanban and the window's
    // visibility stay as they are.
    if (AKanbanID.empty())
    {
        return;
    }
    SetKanbanID(AKanbanID);
    SetSequence(ASequenceNumber);
    // StartService resets the record and loads the document before NextKanban reads the first
    // Kanban element. If there is none, the edits show the record's defaults.
    dataModule_->StartService();
    dataModule_->NextKanban();
    ShowDetail(dataModule_->Detail());
    if (!Visible())
    {
        Show();
    }
}

void TKVKanbanDetailBoardForm::ShowDetail(const TKVDetailInfos& Detail)
{
    // Id and sequence are joined by a slash, for example K100 and 2 give K100/2.
    KanbanEdit->SetText(Detail.KanbanId + L"/" + std::to_wstring(Detail.SeqNo));
    ParentEdit->SetText(Detail.ParentKanban);
    ItemEdit->SetText(Detail.Item);
    ProductionCellEdit->SetText(Detail.OriginCode);
    NbChildrenEdit->SetText(std::to_wstring(Detail.NbChildren));
    PriorityEdit->SetText(Detail.Priority);
    // The position appears only with a sales order: SO5 and 3 give SO5/3, and no sales order
    // leaves the box empty.
    SalesOrderEdit->SetText(Detail.SalesOrder.empty()
                                ? String()
                                : Detail.SalesOrder + L"/" + std::to_wstring(Detail.PositionNumber));
    RemarkEdit->SetText(Detail.ReasonCode);
    QuantityEdit->SetText(Number(Detail.Quantity));
    String statusName;
    KanbanStatusName(Detail.Status, Detail.Kind, statusName);
    StatusEdit->SetText(statusName);
    DueDateEdit->SetText(DateToStr(Detail.DueDate));
    StartDateEdit->SetText(DateToStr(Detail.StartDate));
    // A zero delivery date leaves the box empty; the due and start dates are formatted even when
    // they are zero.
    DeliveryDateEdit->SetText(Detail.DeliveryDate == 0 ? String() : DateToStr(Detail.DeliveryDate));

    // Both purchase kinds count as supplier kanbans, which changes the captions and shows the
    // shipped and acknowledged quantities.
    const bool supplier = Detail.Kind == kvkkPurchaseOneTime || Detail.Kind == kvkkPurchaseReplenishment;
    switch (Detail.Kind)
    {
    case kvkkProductionOneTime:
        TypeEdit->SetText(LoadMessage(12023));
        break;
    case kvkkPurchaseOneTime:
        TypeEdit->SetText(LoadMessage(12025));
        break;
    case kvkkProductionReplenishment:
        TypeEdit->SetText(LoadMessage(12024));
        break;
    case kvkkPurchaseReplenishment:
        TypeEdit->SetText(LoadMessage(12026));
        break;
    default:
        TypeEdit->SetText(L"???");
        throw Exception(L"Invalid kanban type");
    }
    ShippedQtyEdit->SetVisible(supplier);
    AcknowledgedQtyEdit->SetVisible(supplier);
    AckQtyLabel->SetVisible(supplier);
    ShippedQtyLabel->SetVisible(supplier);
    // A supplier kanban shows its available quantity in the completed-quantity box, under a
    // caption to match; a production kanban shows its completed quantity there.
    if (supplier)
    {
        OriginCodeLabel->SetCaption(LoadMessage(12028));
        CompletedOrAvailableQtyLabel->SetCaption(LoadMessage(12194));
        CompletedQtyEdit->SetText(Number(Detail.AvailableQuantity));
        ShippedQtyEdit->SetText(Number(Detail.ShippedQuantity));
        AcknowledgedQtyEdit->SetText(Number(Detail.AcknowledgedQuantity));
    }
    else
    {
        OriginCodeLabel->SetCaption(LoadMessage(12027));
        CompletedOrAvailableQtyLabel->SetCaption(LoadMessage(12191));
        CompletedQtyEdit->SetText(Number(Detail.CompletedQuantity));
    }
    // The layout runs again because texts, captions and visibility have changed above.
    LayOut();
}

void TKVKanbanDetailBoardForm::CloseButtonClick(TObject* /*Sender*/)
{
    Close();
}

String TKVKanbanDetailBoardForm::GetHelpSessionID()
{
    return L"/tovanierp/kv/planboard/kanbandetailboard";
}
