/*
 * Builds the Kanban Dependencies Board window: a toolbar of drawn speed buttons, a tree of cards
 * in the splitter's upper-left pane, and a popup action that opens the kanban detail board.
 * RefreshTree clears the tree and has the data module reload its document. It then adds a card for
 * each SalesOrder line, then one for each Kanban line, connects cards to their parents, and hands
 * the list of shown kanbans back to the module for its stale check. The orientation and alignment
 * buttons change the tree's layout, and RefreshAlignmentButtons keeps their states and the visible
 * group in step. Both settings are stored through the class context. The detail board is created
 * on first use, and tree selection then follows it while it is visible.
 */
#include "boards/KVKanbanDependenciesBoard_FRM.h"

#include "boards/KVSOSelection_DLG.h"
#include "com/Bstr.h"
#include "framework/KVClassTrace.h"
#include "framework/KVGridColumnHelp.h"
#include "framework/KVResources_UNT.h"
#include "vcl/controls/Keyboard.h"
#include "vcl/controls/TMenuItem.h"
#include "vcl/forms/Forms.h"
#include "vcl/graphics/TCanvas.h"
#include "vcl/rtl/DateTime.h"

#include <array>
#include <memory>

namespace
{
const TKVClassTrace Trace(L"TKVKanbanDependenciesBoardForm");
constexpr int ButtonSize = 25;
// Room for three buttons side by side: 3 × 25 = 75 pixels.
constexpr int AlignmentGroupWidth = 3 * ButtonSize;

TPanel* AddPanel(TComponent* prmOwner, TWinControl* prmParent, const String& prmName)
{
    // The panel is borderless and captionless, owned by prmOwner for freeing and placed in
    // prmParent for display.
    auto* panel = new TPanel(prmOwner);
    panel->SetName(prmName);
    panel->SetParent(prmParent);
    panel->SetBevelInner(bvNone);
    panel->SetBevelOuter(bvNone);
    panel->SetCaption(String());
    return panel;
}

// The tree's background: a faint grid of dots on white.
void DrawTreeBackground(TBitmap& prmBitmap)
{
    StartPicture(prmBitmap, 16, 16);
    TCanvas& canvas = prmBitmap.Canvas();
    // One dot at the corner and one at the centre of each 16 by 16 picture.
    canvas.SetPixel(0, 0, TColor(0xE0E0E0));
    canvas.SetPixel(8, 8, TColor(0xE0E0E0));
}

// Small drawn glyphs of the tool buttons: a picture of what the button does.
void DrawGlyph(TBitmap& prmBitmap, const String& prmKeyword)
{
    StartPicture(prmBitmap, 16, 16, clBtnFace);
    TCanvas& c = prmBitmap.Canvas();
    c.Brush.Color = clNavy;
    auto bar = [&](int prmLeft, int prmTop, int prmRight, int prmBottom)
    { c.FillRect(Rect(prmLeft, prmTop, prmRight, prmBottom)); };
    // Any keyword without a branch here draws nothing on the started picture.
    if (prmKeyword == L"^salesorders")
    {
        c.Brush.Color = clWhite;
        c.Rectangle(3, 1, 13, 15);
        c.Brush.Color = clNavy;
        // The bars are drawn at y = 4, 7 and 10: three lines of text on the page.
        for (int y = 4; y <= 11; y += 3)
        {
            bar(5, y, 11, y + 1);
        }
    }
    else if (prmKeyword == L"^leftright")
    {
        // One box on the left, joined by two lines to two boxes on the right: a tree growing left
        // to right.
        bar(1, 6, 5, 10);
        bar(11, 2, 15, 6);
        bar(11, 10, 15, 14);
        c.MoveTo(5, 8);
        c.LineTo(11, 4);
        c.MoveTo(5, 8);
        c.LineTo(11, 12);
    }
    else if (prmKeyword == L"^topbottom")
    {
        bar(6, 1, 10, 5);
        bar(2, 11, 6, 15);
        bar(10, 11, 14, 15);
        c.MoveTo(8, 5);
        c.LineTo(4, 11);
        c.MoveTo(8, 5);
        c.LineTo(12, 11);
    }
    else if (prmKeyword == L"^left" || prmKeyword == L"^top")
    {
        // A 2-pixel bar along the left edge, or along the top edge.
        prmKeyword == L"^left" ? bar(2, 2, 4, 14) : bar(2, 2, 14, 4);
    }
    else if (prmKeyword == L"^right" || prmKeyword == L"^bottom")
    {
        prmKeyword == L"^right" ? bar(12, 2, 14, 14) : bar(2, 12, 14, 14);
    }
    else if (prmKeyword == L"^center")
    {
        bar(7, 2, 9, 14);
        bar(2, 7, 14, 9);
    }
    else if (prmKeyword == L"^goto")
    {
        c.Brush.Color = clSkyBlue;
        c.Ellipse(2, 2, 14, 14);
        c.Brush.Color = clNavy;
        bar(7, 7, 9, 9);
    }
    else if (prmKeyword == L"^help")
    {
        c.Font.Size = 9;
        c.Font.Style = TFontStyles{fsBold};
        c.Font.Color = clNavy;
        c.Brush.Style = bsClear;
        c.TextOut(4, 0, L"?");
    }
}
} // namespace

TKVKanbanDependenciesBoardForm::TKVKanbanDependenciesBoardForm(TComponent* AOwner) : TKVDataForm(AOwner)
{
    SetCaption(L"Kanban Dependencies Board");
    ToolBar = new TToolBar(this);
    ToolBar->SetName(L"ToolBar");
    ToolBar->SetParent(this);
    ToolBar->SetAlign(alTop);
    // Buttons are 25 pixels, so the toolbar is 29 pixels high.
    ToolBar->SetHeight(ButtonSize + 4);
    using F = TKVKanbanDependenciesBoardForm;
    RefreshBtn = AddButton(ToolBar, L"RefreshBtn", L"Refresh", L"^refresh", &F::RefreshBtnClick);
    SelectSOBtn =
        AddButton(ToolBar, L"SelectSOBtn", L"Select sales order", L"^salesorders", &F::SelectSOBtnClick);
    ToolBar->AddSeparator();
    // Buttons that share a non-zero GroupIndex act as one exclusive set. Group 1 holds the two
    // orientations, and groups 2 and 3 hold the two alignment sets.
    LeftRightSpeedButton = AddButton(ToolBar, L"LeftRightSpeedButton", L"Horizontal alignment", L"^leftright",
                                     &F::LeftRightSpeedButtonClick, 1);
    TopDownSpeedButton = AddButton(ToolBar, L"TopDownSpeedButton", L"Vertical alignment", L"^topbottom",
                                   &F::TopDownSpeedButtonClick, 1);
    ToolBar->AddSeparator();
    // Both alignment panels sit at the same place inside this panel; RefreshAlignmentButtons shows
    // only the one that fits the orientation.
    ToolBarPanel = AddPanel(this, ToolBar, L"ToolBarPanel");
    ToolBarPanel->SetBounds(0, 0, AlignmentGroupWidth, ButtonSize);
    TopBottomPanel = AddPanel(this, ToolBarPanel, L"TopBottomPanel");
    TopBottomPanel->SetBounds(0, 0, AlignmentGroupWidth, ButtonSize);
    AlignLeftSpeedButton = AddButton(TopBottomPanel, L"AlignLeftSpeedButton", L"Left justify", L"^left",
                                     &F::AlignLeftSpeedButtonClick, 2);
    AlignHCenterSpeedButton = AddButton(TopBottomPanel, L"AlignHCenterSpeedButton", L"Centered", L"^center",
                                        &F::AlignHCenterSpeedButtonClick, 2);
    AlignRightSpeedButton = AddButton(TopBottomPanel, L"AlignRightSpeedButton", L"Right justify", L"^right",
                                      &F::AlignRightSpeedButtonClick, 2);
    LeftRightPanel = AddPanel(this, ToolBarPanel, L"LeftRightPanel");
    LeftRightPanel->SetBounds(0, 0, AlignmentGroupWidth, ButtonSize);
    AlignTopButton =
        AddButton(LeftRightPanel, L"AlignTopButton", L"Top alignment", L"^top", &F::AlignTopButtonClick, 3);
    AlignVCenterSpeedButton = AddButton(LeftRightPanel, L"AlignVCenterSpeedButton", L"Centered", L"^center",
                                        &F::AlignVCenterSpeedButtonClick, 3);
    AlignBottomSpeedButton = AddButton(LeftRightPanel, L"AlignBottomSpeedButton", L"Bottom alignment",
                                       L"^bottom", &F::AlignBottomSpeedButtonClick, 3);
    // AddButton puts every button at left 0, so each panel's three buttons are spread here to 0,
    // 25 and 50.
    for (TPanel* panel : {TopBottomPanel, LeftRightPanel})
    {
        for (int i = 0; i < panel->ControlCount(); ++i)
        {
            panel->Controls(i)->SetLeft(i * ButtonSize);
        }
    }
    CenterSpeedButton = AddButton(ToolBar, L"CenterSpeedButton", L"Center origin kanban", L"^goto",
                                  &F::CenterSpeedButtonClick);
    ToolBar->AddSeparator();
    // Passing nullptr gives no handler from AddButton. The click goes to the base form's
    // Whatsthat1Click, which needs the cast because it is not a member of this form.
    HelpBtn = AddButton(ToolBar, L"HelpBtn", L"What's this?", L"^help", nullptr);
    HelpBtn->OnClick = Handler(static_cast<TKVDataForm*>(this), &TKVDataForm::Whatsthat1Click);

    ActionList = new TActionList(this);
    ViewKanbanDetailAction = new TAction(this);
    ViewKanbanDetailAction->SetName(L"ViewKanbanDetailAction");
    ViewKanbanDetailAction->SetActionList(ActionList);
    ViewKanbanDetailAction->SetCaption(L"View Kanban Details");
    ViewKanbanDetailAction->OnExecute = Handler(this, &F::ViewKanbanDetailActionExecute);
    ViewKanbanDetailAction->OnUpdate = Handler(this, &F::ViewKanbanDetailActionUpdate);
    PopupMenu = new TPopupMenu(this);
    PopupMenu->SetName(L"PopupMenu");
    ViewKanbanDetailsMenuItem = new TMenuItem(this);
    ViewKanbanDetailsMenuItem->SetName(L"ViewKanbanDetailsMenuItem");
    ViewKanbanDetailsMenuItem->SetAction(ViewKanbanDetailAction);
    PopupMenu->Items()->Add(ViewKanbanDetailsMenuItem);

    // The scroll bars take the pane's right and bottom edges, and the tree, aligned to the client
    // area, fills what remains.
    TWinControl* pane = LegendSplitter->UpperLeft();
    VertScrollBar = new TScrollBar(this);
    VertScrollBar->SetName(L"VertScrollBar");
    VertScrollBar->SetKind(sbVertical);
    VertScrollBar->SetParent(pane);
    VertScrollBar->SetAlign(alRight);
    VertScrollBar->SetVisible(false);
    HorizScrollBar = new TScrollBar(this);
    HorizScrollBar->SetName(L"HorizScrollBar");
    HorizScrollBar->SetKind(sbHorizontal);
    HorizScrollBar->SetParent(pane);
    HorizScrollBar->SetAlign(alBottom);
    HorizScrollBar->SetVisible(false);
    BitmapTree = new TKVBitmapTree(this);
    BitmapTree->SetName(L"BitmapTree");
    BitmapTree->SetParent(pane);
    BitmapTree->SetAlign(alClient);
    BitmapTree->HelpKeyword = L"^graph";
    // A read-only view: no panning, zooming, cross boxes or hints.
    BitmapTree->AllowPanning = false;
    BitmapTree->ShowCrossBoxes = false;
    BitmapTree->ReadOnly = true;
    BitmapTree->AllowZoom = false;
    BitmapTree->SetShowHint(false);
    DrawTreeBackground(BitmapTree->BackImage);
    BitmapTree->OnExpandingCollapsing = Handler(this, &F::BitmapTreeExpandingCollapsing);
    BitmapTree->OnSelectShape = Handler(this, &F::BitmapTreeSelectShape);
    BitmapTree->SetPopupMenu(PopupMenu);
    BitmapTree->SetVertiScrollBar(VertScrollBar);
    BitmapTree->SetHorizScrollBar(HorizScrollBar);
    BitmapTree->SetCellAlignment(taCenter);
    // The orientation and alignment set here hold until LoadClassContext applies the saved ones.
    BitmapTree->SetTreeOrientation(kvtoLeftRight);
    BitmapTree->HorizontalCellSpace = 30;
    BitmapTree->VerticalCellSpace = 20;

    // The legend pane stays hidden: this board's cards are not the kanban bitmaps it explains.
    KanbanLegendDataMenu->SetEnabled(false);
    KanbanLegendDataMenu->SetVisible(false);
}

TKVKanbanDependenciesBoardForm::~TKVKanbanDependenciesBoardForm()
{
    const auto trace = Trace.Scope(L"Destroy");
    // The pointer is cleared after delete, and the detail board interface is released.
    delete dataModule_;
    dataModule_ = nullptr;
    detailBoard_.Reset();
}

void TKVKanbanDependenciesBoardForm::Created()
{
    const auto trace = Trace.Scope(L"Create");
    TKVDataForm::Created();
    // The module is made after the base form's Created. Its stale events reach
    // DataModuleNeedRefresh, which passes the flag to SetRefreshFlashing.
    dataModule_ = Forms::Create<TKVKanbanDependenciesBoardDataModule>(this);
    dataModule_->SetOnNeedRefresh(Handler(this, &TKVKanbanDependenciesBoardForm::DataModuleNeedRefresh));
}

TSpeedButton* TKVKanbanDependenciesBoardForm::AddButton(
    TWinControl* Parent, const String& Name, const String& Hint, const String& Keyword,
    void (TKVKanbanDependenciesBoardForm::*Click)(TObject*), int GroupIndex)
{
    auto* button = new TSpeedButton(this);
    button->SetName(Name);
    button->SetParent(Parent);
    button->SetBounds(0, 0, ButtonSize, ButtonSize);
    button->SetFlat(true);
    button->SetHint(Hint);
    button->SetShowHint(true);
    button->HelpKeyword = Keyword;
    button->GroupIndex = GroupIndex;
    // DrawGlyph has no picture for the refresh keyword, so that button keeps its glyph untouched.
    if (Keyword != L"^refresh")
    {
        DrawGlyph(button->Glyph(), Keyword);
        button->GlyphChanged();
    }
    if (Click != nullptr)
    {
        button->OnClick = Handler(this, Click);
    }
    return button;
}

void TKVKanbanDependenciesBoardForm::DataModuleNeedRefresh(TObject*, bool Stale)
{
    SetRefreshFlashing(Stale);
}

void TKVKanbanDependenciesBoardForm::SetNavigationContext(const String& AKanbanID, int ASequenceNumber)
{
    const auto trace = Trace.Scope(L"SetNavigationContext");
    dataModule_->KanbanId = AKanbanID;
    dataModule_->SeqNo = ASequenceNumber;
    dataModule_->Mode = TKVKanbanDependenciesBoardDataModule::KanbanMode;
    // The context is always stored, but the tree is rebuilt only for a non-empty id and a sequence
    // number of 0 or more. For example, ("", 3) and ("K1", -1) only store their values.
    if (!AKanbanID.empty() && ASequenceNumber >= 0)
    {
        RefreshTree();
    }
}

void TKVKanbanDependenciesBoardForm::ClearTree()
{
    const auto trace = Trace.Scope(L"ClearTree");
    // Cards that never found their parent are not below the root; they go with it.
    BitmapTree->ClearShapes();
    // The root and origin pointers would otherwise point at shapes that are now gone.
    BitmapTree->Root = nullptr;
    originNode_ = nullptr;
}

void TKVKanbanDependenciesBoardForm::RefreshTree()
{
    const auto trace = Trace.Scope(L"RefreshTree");
    ClearTree();
    TKVKanbanDependenciesBoardDataModule& module = *dataModule_;
    Trace.Step(L"RefreshTree.Clean");
    // Clean stops the poll and deletes the old cache file before StartService fetches and loads
    // the new document.
    module.Clean();
    Trace.Step(L"RefreshTree.StartService");
    module.StartService();
    Trace.Step(L"RefreshTree.OpenTables");
    module.OpenTables();
    // Restarts the kanban walk so NextKanban begins at the first Kanban line.
    module.ResetKanbanWalk();

    TKVBitmapTree& tree = *BitmapTree;
    // A level-0 line becomes the origin card that the centre button scrolls to. The first card
    // added becomes the root, which is the first sales-order card when there is one, otherwise the
    // first kanban.
    auto placed = [&](TKVBitmapNode* prmNode, int prmLevel)
    {
        if (prmLevel == 0)
        {
            originNode_ = prmNode;
        }
        if (tree.Root == nullptr)
        {
            tree.Root = prmNode;
        }
    };
    Trace.Step(L"RefreshTree.GetAllKanbans");
    // Sales-order cards are added without a parent.
    while (module.NextSalesOrder())
    {
        const TKVKanbanDependenciesOrderInfo& order = module.SalesOrderInfo;
        placed(tree.AddNode(kvkkSalesOrder, order.SalesOrderId, order.Position, String(), 0, String(),
                            order.DeliveryDate, false, kvksSalesOrder, nullptr, order.Level),
               order.Level);
    }
    String ids;
    String sequences;
    while (module.NextKanban())
    {
        const TKVKanbanDependenciesInfo& k = module.KanbanInfo;
        // A card is late when its due day, with the time dropped, is before the planning date and
        // it is not completed, or whenever it is on hold. For example, a due date of 10.6
        // truncates to 10; against a planning date of 11 an open kanban is late.
        const bool late =
            (Trunc(k.DueDate) < module.GetPDDate() && k.Status != kvksCompleted) || k.OnHold != 0;
        // A kanban without parent kanban hangs under its sales-order card, linked below.
        TKVBitmapNode* parent = tree.Root != nullptr && !k.ParentKanbanId.empty()
                                    ? tree.FindNode(tree.Root, k.ParentKanbanId, k.ParentSeqNo)
                                    : nullptr;
        TKVBitmapNode* node = tree.AddNode(k.Kind, k.KanbanId, k.SeqNo, k.Item, k.Quantity, String(),
                                           k.DueDate, late, k.Status, parent, k.Level);
        // A card with no parent id keeps its order and position, and a card whose parent was not
        // yet found keeps the parent's id and number. Both are kept so the DoConnectToParent step
        // can link them.
        if (k.ParentKanbanId.empty())
        {
            node->SalesOrderId = k.SalesOrderId;
            node->PositionNumber = k.PositionNumber;
        }
        else if (parent == nullptr)
        {
            node->ParentKanbanId = k.ParentKanbanId;
            node->ParentSeqNo = k.ParentSeqNo;
        }
        // Both lists grow in the same order, so entries pair by position. For example, K1/2 then
        // K2/5 give "K1,K2" and "2,5".
        ids += (ids.empty() ? L"" : L",") + k.KanbanId;
        sequences += (sequences.empty() ? L"" : L",") + std::to_wstring(k.SeqNo);
        placed(node, k.Level);
    }
    Trace.Step(L"RefreshTree.DoConnectToParent");
    tree.DoConnectToParent();
    // The lists reach the module only after the walk, for the stale check of this document.
    module.SetKanbanList(ids, sequences);
    tree.Invalidate();
}

void TKVKanbanDependenciesBoardForm::SelectSOBtnClick(TObject*)
{
    const auto trace = Trace.Scope(L"SelectSOBtnClick");
    // The unique_ptr frees the dialog on every return path.
    const std::unique_ptr<TKVSelectSODLG> dialog(
        Forms::Create<TKVSelectSODLG>(this, String(L"Sales order selection")));
    if (dialog->Execute() != mrOk)
    {
        return;
    }
    // In SalesOrderMode these two fields carry the order id and the position, not a kanban.
    dataModule_->KanbanId = dialog->OrderId();
    dataModule_->SeqNo = dialog->PositionNumber();
    dataModule_->Mode = TKVKanbanDependenciesBoardDataModule::SalesOrderMode;
    RefreshTree();
}

void TKVKanbanDependenciesBoardForm::RefreshBtnClick(TObject*)
{
    const auto trace = Trace.Scope(L"RefreshBtnClick");
    ConnectAgainWhenLost();
    // ForceNetListRefresh runs when Shift is held or the board is not marked stale.
    if (IsShiftDown() || !dataModule_->Stale())
    {
        dataModule_->ForceNetListRefresh();
    }
    // An empty board, with no context loaded yet, stays empty.
    if (BitmapTree->ShapeCount() > 0)
    {
        RefreshTree();
    }
}

void TKVKanbanDependenciesBoardForm::SetOrientation(const String& Handler, TKVTreeOrientation Orientation)
{
    const auto trace = Trace.Scope(Handler);
    BitmapTree->SetTreeOrientation(Orientation);
    RefreshAlignmentButtons();
    BitmapTree->Repaint();
    // After the layout changes, the origin card is scrolled back into view.
    BitmapTree->ScrollIntoView(originNode_);
}

void TKVKanbanDependenciesBoardForm::LeftRightSpeedButtonClick(TObject*)
{
    SetOrientation(L"LeftRightSpeedButtonClick", kvtoLeftRight);
}

void TKVKanbanDependenciesBoardForm::TopDownSpeedButtonClick(TObject*)
{
    SetOrientation(L"TopDownSpeedButtonClick", kvtoTopBottom);
}

void TKVKanbanDependenciesBoardForm::SetAlignment(const String& Handler, TAlignment Alignment)
{
    const auto trace = Trace.Scope(Handler);
    BitmapTree->SetCellAlignment(Alignment);
    BitmapTree->Repaint();
}

// Left and top, right and bottom, and the two centred buttons mean the same in either orientation.
void TKVKanbanDependenciesBoardForm::AlignLeftSpeedButtonClick(TObject*)
{
    SetAlignment(L"AlignLeftSpeedButtonClick", taLeftJustify);
}

void TKVKanbanDependenciesBoardForm::AlignTopButtonClick(TObject*)
{
    SetAlignment(L"AlignTopButtonClick", taLeftJustify);
}

void TKVKanbanDependenciesBoardForm::AlignRightSpeedButtonClick(TObject*)
{
    SetAlignment(L"AlignRightSpeedButtonClick", taRightJustify);
}

void TKVKanbanDependenciesBoardForm::AlignBottomSpeedButtonClick(TObject*)
{
    SetAlignment(L"AlignBottomSpeedButtonClick", taRightJustify);
}

void TKVKanbanDependenciesBoardForm::AlignHCenterSpeedButtonClick(TObject*)
{
    SetAlignment(L"AlignHCenterSpeedButtonClick", taCenter);
}

void TKVKanbanDependenciesBoardForm::AlignVCenterSpeedButtonClick(TObject*)
{
    SetAlignment(L"AlignVCenterSpeedButtonClick", taCenter);
}

void TKVKanbanDependenciesBoardForm::RefreshAlignmentButtons()
{
    const auto trace = Trace.Scope(L"RefreshAlignmentButtons");
    // A top-to-bottom tree shows the left, centre and right group; a left-to-right tree shows the
    // top, centre and bottom group.
    const bool topBottom = BitmapTree->TreeOrientation() == kvtoTopBottom;
    TopDownSpeedButton->SetDown(topBottom);
    LeftRightSpeedButton->SetDown(!topBottom);
    TopBottomPanel->SetVisible(topBottom);
    LeftRightPanel->SetVisible(!topBottom);
    const TAlignment alignment = BitmapTree->CellAlignment();
    // Each group in the order left or top, centred, right or bottom.
    const std::pair<TPanel*, std::array<TSpeedButton*, 3>> groups[] = {
        {TopBottomPanel, {AlignLeftSpeedButton, AlignHCenterSpeedButton, AlignRightSpeedButton}},
        {LeftRightPanel, {AlignTopButton, AlignVCenterSpeedButton, AlignBottomSpeedButton}}};
    for (const auto& [panel, buttons] : groups)
    {
        // Both groups are set, so switching orientation already shows the current alignment.
        buttons[0]->SetDown(alignment == taLeftJustify);
        buttons[1]->SetDown(alignment == taCenter);
        buttons[2]->SetDown(alignment == taRightJustify);
        for (TSpeedButton* button : buttons)
        {
            button->SetVisible(panel->Visible());
        }
    }
    // Both alignment panels are 75 pixels wide, so the holder matches whichever one is shown.
    ToolBarPanel->SetWidth(TopBottomPanel->Width());
}

void TKVKanbanDependenciesBoardForm::CenterSpeedButtonClick(TObject*)
{
    const auto trace = Trace.Scope(L"CenterSpeedButtonClick");
    BitmapTree->ScrollIntoView(originNode_);
}

void TKVKanbanDependenciesBoardForm::BitmapTreeExpandingCollapsing(TObject*, TTreeNodeShape*, bool& Expand)
{
    const auto trace = Trace.Scope(L"BitmapTreeExpandingCollapsing");
    // Collapse is always refused, so every card stays shown.
    Expand = true;
}

TKVBitmapNode* TKVKanbanDependenciesBoardForm::SelectedKanbanCard() const
{
    auto* card = dynamic_cast<TKVBitmapNode*>(BitmapTree->SelectedFirst());
    // Sales-order cards give nullptr, so the detail action and the selection tracking apply only
    // to kanban cards.
    return card != nullptr && !card->IsSalesOrder() ? card : nullptr;
}

void TKVKanbanDependenciesBoardForm::ViewKanbanDetailActionUpdate(TObject*)
{
    ViewKanbanDetailAction->SetEnabled(SelectedKanbanCard() != nullptr);
}

void TKVKanbanDependenciesBoardForm::ViewKanbanDetailActionExecute(TObject*)
{
    const auto trace = Trace.Scope(L"ViewKanbanDetailActionExecute");
    if (TKVBitmapNode* card = SelectedKanbanCard())
    {
        NavigateToKanbanDetail(card->Code(), card->SequenceNumber);
    }
}

void TKVKanbanDependenciesBoardForm::NavigateToKanbanDetail(const String& AKanbanID, int ASequenceNumber)
{
    const auto trace = Trace.Scope(L"NavigateToKanbanDetail");
    // The detail board is created once. If creation fails or the result gives no IKVKanbanDetail,
    // detailBoard_ stays empty and the next call tries again.
    if (!detailBoard_)
    {
        const ComPtr<IKVPlandeck> application = GetApplication();
        ::Variant board;
        if (!application || FAILED(application->CreateKanbanDetailBoard(board.Out())))
        {
            return;
        }
        detailBoard_ = InterfaceFromVariant<IKVKanbanDetail>(board);
        if (!detailBoard_)
        {
            return;
        }
        // In the main window's table, the detail board stays open when this window closes.
        application->RegisterForm(board);
    }
    // -1 is VARIANT_TRUE.
    detailBoard_->put_Visible(-1);
    // The BSTR copy lives until the end of the method, so it outlasts the call.
    const BStr id(AKanbanID);
    detailBoard_->SetNavigationContext(id.get(), ASequenceNumber);
}

void TKVKanbanDependenciesBoardForm::BitmapTreeSelectShape(TObject*, TTreeNodeShape*)
{
    const auto trace = Trace.Scope(L"BitmapTreeSelectShape");
    int16_t visible = 0;
    // Selection follows the detail board only while it exists and reports itself visible; a failed
    // query counts as hidden.
    if (!detailBoard_ || FAILED(detailBoard_->get_Visible(&visible)) || visible == 0)
    {
        return;
    }
    if (TKVBitmapNode* card = SelectedKanbanCard())
    {
        NavigateToKanbanDetail(card->Code(), card->SequenceNumber);
    }
}

void TKVKanbanDependenciesBoardForm::LoadClassContext()
{
    const auto trace = Trace.Scope(L"LoadClassContext");
    TKVDataForm::LoadClassContext();
    // A value that cannot be read, or is out of range, gives the default.
    auto read = [this](const String& prmName, int prmDefault, int prmMax)
    {
        try
        {
            const int value = ReadPersistent(prmName, prmDefault).AsInteger();
            return value >= 0 && value <= prmMax ? value : prmDefault;
        }
        catch (const Exception&)
        {
            return prmDefault;
        }
    };
    BitmapTree->SetTreeOrientation(
        static_cast<TKVTreeOrientation>(read(L"TreeOrientation", kvtoLeftRight, 1)));
    BitmapTree->SetCellAlignment(static_cast<TAlignment>(read(L"TreeAlignment", taLeftJustify, taCenter)));
    // The buttons are set after both values are applied, so they match the restored layout.
    RefreshAlignmentButtons();
}

void TKVKanbanDependenciesBoardForm::SaveClassContext()
{
    const auto trace = Trace.Scope(L"SaveClassContext");
    TKVDataForm::SaveClassContext();
    // Stored as plain ints; LoadClassContext checks their range when it reads them back.
    WritePersistent(L"TreeOrientation", static_cast<int>(BitmapTree->TreeOrientation()));
    WritePersistent(L"TreeAlignment", static_cast<int>(BitmapTree->CellAlignment()));
}

String TKVKanbanDependenciesBoardForm::GetHelpSessionID()
{
    return L"/tovanierp/kv/planboard/kanbandependenciesboard";
}

TSpeedButton* TKVKanbanDependenciesBoardForm::GetRefreshButton()
{
    return RefreshBtn;
}

TKVDataModule* TKVKanbanDependenciesBoardForm::ShownDataModule()
{
    return dataModule_;
}

void TKVKanbanDependenciesBoardForm::CancelHint()
{
    const auto trace = Trace.Scope(L"CancelHint");
    BitmapTree->SetShowHint(false);
}

String TKVKanbanDependenciesBoardForm::GetHelpContextAtPos(TControl* Control, TPoint ScreenPoint)
{
    const auto trace = Trace.Scope(L"GetHelpContextAtPos");
    TPoint inSplitter;
    // PointOverControl also gives the point in splitter coordinates. Outside the splitter, the
    // base form answers.
    if (!PointOverControl(*LegendSplitter, ScreenPoint, inSplitter))
    {
        return TKVDataForm::GetHelpContextAtPos(Control, ScreenPoint);
    }
    // The legend pane is right of the splitter's position only while it is shown.
    if (LegendSplitter->HiddenPane() != hpLowerRight && inSplitter.X > LegendSplitter->Position())
    {
        return LegendSplitter->HelpKeyword;
    }
    // The tree's keyword is the default; over a card, GetKanbanHelpKeyword may replace it with one
    // chosen by the card's status, kind and lateness.
    String keyword = BitmapTree->HelpKeyword;
    const TPoint inTree = BitmapTree->ScreenToClient(ScreenPoint);
    if (auto* card = dynamic_cast<TKVBitmapNode*>(BitmapTree->ShapeAt(inTree.X, inTree.Y)))
    {
        GetKanbanHelpKeyword(card->Status, card->Kind, kvrtNotApplicable, keyword, card->Late, false);
    }
    return keyword;
}
