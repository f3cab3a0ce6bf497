/*
 * Builds and runs the Cell Leader Board window: a toolbar to choose the cell, day and capacity
 * mode, a scheduled pane of flow lines beside a pane of kanbans available for work over a pane of
 * kanbans on hold, a legend, and one popup menu per pane. RefreshGraph clears the panes and has
 * the data module load the board document. It then reads the layout lines to size the flow lines
 * and reads the kanbans to place each card in the panes CellLeaderPanes picks. Drags between panes
 * go to the TKVCellLeaderDrops object made in Created, while menu actions call the data module's
 * changes directly. A refused or partial change asks ScheduleReload, which merges requests into
 * one reload run later from the message queue; kanban detail and dependency boards are opened once
 * through the application object and kept for later navigation.
 */
#include "boards/KVCellLeaderBoard_FRM.h"

#include "boards/KVCellSelection_DLG.h"
#include "boards/KVCompletedQty_DLG.h"
#include "boards/KVFindKanban_FRM.h"
#include "boards/KVLegendRows.h"
#include "boards/KVSelectOnHoldReason_FRM.h"
#include "com/Bstr.h"
#include "com/Variant.h"
#include "framework/KVClient_FRM.h"
#include "framework/KVFctUtils_UNT.h"
#include "framework/KVGridColumnHelp.h"
#include "framework/KVMessages_UNT.h"
#include "framework/KVPictures_UNT.h"
#include "framework/KVResources_UNT.h"
#include "vcl/controls/Keyboard.h"
#include "vcl/forms/Dialogs.h"
#include "vcl/forms/Forms.h"
#include "vcl/forms/TApplication.h"
#include "vcl/forms/TCursorScope.h"
#include "vcl/rtl/DateTimeText.h"
#include "vcl/rtl/NumberText.h"
#include "vcl/rtl/SysExceptions.h"

#include <algorithm>
#include <cmath>
#include <memory>

// Counts Save calls across every board window; each Save stores its rank in SaveSequence, so the
// saves of two windows can be put in order.
int TKVCellLeaderBoardForm::SavesSoFar = 0;

namespace
{
// Cell type sent with the load when the board is opened by navigation; SetControlsState enables
// the capacity mode choice only when the loaded cell has this type.
constexpr int kMixedModelCell = 10;

// Rounds at the given number of decimals, halves away from zero: 2.34567 at 2 decimals scales to
// 234.567, rounds to 235 and gives 2.35.
double RoundTo(double Value, int Decimals)
{
    const double scale = std::pow(10.0, Decimals);
    return std::round(Value * scale) / scale;
}

String NumberText(double Value)
{
    String text;
    FormatNumber(Value, text);
    return text;
}

// A zero date gives empty text, so a card with no due or scheduled date shows a blank value in its
// hint line.
String DateText(TDateTime Value)
{
    return Value == 0 ? String() : DateToStr(Value);
}

// The bar fills its parent's bottom edge when horizontal and its right edge when vertical; the
// caller still has to hand it to its tree.
TScrollBar* NewScrollBar(TComponent* Owner, TWinControl* Parent, const wchar_t* Name, TScrollBarKind Kind)
{
    auto* bar = new TScrollBar(Owner);
    bar->SetName(Name);
    bar->SetParent(Parent);
    bar->SetKind(Kind);
    bar->SetAlign(Kind == sbHorizontal ? alBottom : alRight);
    return bar;
}

// In a VCL menu a caption of "-" makes a separator line; the item is owned by the menu and
// appended after the existing items.
TMenuItem* NewItem(TPopupMenu* Menu, const wchar_t* Caption, TNotifyEvent Click = nullptr)
{
    auto* item = new TMenuItem(Menu);
    item->SetCaption(Caption);
    item->OnClick = std::move(Click);
    Menu->Items()->Add(item);
    return item;
}
} // namespace

unsigned CellLeaderPanes(int FlowLine, bool Late, int OnHold)
{
    unsigned panes = 0;
    if (FlowLine > 0 && !Late)
    {
        panes |= clpScheduled;
    }
    // Available holds cards that are neither scheduled nor on hold, plus every late card, whatever
    // its flow line.
    if ((FlowLine == 0 && OnHold == 0) || Late)
    {
        panes |= clpAvailable;
    }
    if (OnHold != 0)
    {
        panes |= clpOnHold;
    }
    return panes;
}

// At least 190 pixels, otherwise the needed width capped at half the room. Needed 500 in a room of
// 800 gives min(500, 400) = 400, and needed 150 gives 190. Any room under 380 always gives 190.
int ScheduledPaneWidth(int Needed, int Room)
{
    constexpr int least = 190;
    return std::max(least, std::min(Needed, Room / 2));
}

// Percent of one flow line's equal share of the cell capacity, truncated. Used 6 of a capacity of
// 40 over 4 lines: the share is 10, so 6 / 10 * 100 = 60. Zero capacity or no lines gives 0
// instead of a division.
int FlowLineMeterValue(double Used, double CellCapacity, int FlowLineCount)
{
    if (CellCapacity == 0 || FlowLineCount <= 0)
    {
        return 0;
    }
    // Anything below 0.0001, negatives included, or above the upper bound counts as nothing used.
    if (Used < 0.0001 || Used > 9999999999.9999)
    {
        Used = 0;
    }
    return static_cast<int>(std::trunc(Used / (CellCapacity / FlowLineCount) * 100));
}

TKVCellLeaderBoardForm::TKVCellLeaderBoardForm(TComponent* AOwner) : TKVDataForm(AOwner)
{
    // The refresh glyphs and the legend pictures are drawn by the resource unit.
    RegisterKVResources();
    SetCaption(L"Cell Leader Board");
    SetConstraints({0, 540, 0, 0});
    // The order matters: BuildPanes and BuildLegend fill the two halves of LegendSplitter, and
    // BuildPopupMenus attaches menus to the trees BuildPanes created, so it has to come after it.
    BuildToolBar();
    BuildPanes();
    BuildLegend();
    BuildPopupMenus();
    OnCreate = Handler(this, &TKVCellLeaderBoardForm::FormCreate);
}

void TKVCellLeaderBoardForm::BuildToolBar()
{
    ToolBarPanel = new TPanel(this);
    ToolBarPanel->SetName(L"ToolBarPanel");
    ToolBarPanel->SetParent(this);
    ToolBarPanel->SetAlign(alTop);
    ToolBarPanel->SetHeight(34);
    ToolBarPanel->SetCaption(L"");
    // Each resize of the toolbar keeps the help button pinned 5 pixels from the right edge.
    ToolBarPanel->OnResize = Handler(this, &TKVCellLeaderBoardForm::ToolBarPanelResize);
    // Makes a flat 25-pixel square button on the toolbar at the given left, showing its hint and
    // carrying its what's-this keyword.
    auto button = [this](const wchar_t* Name, int Left, const wchar_t* Hint, const wchar_t* Help)
    {
        auto* b = new TSpeedButton(this);
        b->SetName(Name);
        b->SetParent(ToolBarPanel);
        b->SetBounds(Left, 4, 25, 25);
        b->SetFlat(true);
        b->SetHint(Hint);
        b->SetShowHint(true);
        b->HelpKeyword = Help;
        return b;
    };
    RefreshBtn = button(L"RefreshBtn", 4, L"Refresh", L"^refresh");
    RefreshBtn->SetNumGlyphs(2);
    RefreshBtn->OnClick = Handler(this, &TKVCellLeaderBoardForm::RefreshBtnClick);
    FindBtn = button(L"FindBtn", 30, L"Find Kanban", L"^find");
    // Find starts disabled; SetControlsState enables it after a load that left at least one card
    // in any pane.
    FindBtn->SetEnabled(false);
    SetToolGlyph(*FindBtn, tgFind);
    FindBtn->OnClick = Handler(this, &TKVCellLeaderBoardForm::FindBtnClick);
    PropertyBtn = button(L"PropertyBtn", 56, L"Properties", L"");
    PropertyBtn->SetVisible(false);
    PropertyBtn->SetEnabled(false);

    ProductionCellLabel = new TLabel(this);
    ProductionCellLabel->SetName(L"ProductionCellLabel");
    ProductionCellLabel->SetParent(ToolBarPanel);
    ProductionCellLabel->SetBounds(66, 10, 90, 13);
    ProductionCellLabel->SetCaption(L"Production Cell :");
    ProductionCellLabel->HelpKeyword = L"^productioncell";
    ProductionCellEdit = new TEdit(this);
    ProductionCellEdit->SetName(L"ProductionCellEdit");
    ProductionCellEdit->SetParent(ToolBarPanel);
    ProductionCellEdit->SetBounds(158, 6, 120, 21);
    // Read-only: the cell changes only through the "..." button, which fills this edit and the
    // capacity choice together.
    ProductionCellEdit->SetReadOnly(true);
    ProductionCellEdit->HelpKeyword = L"^productioncell";
    ProductionCellBtn = new TButton(this);
    ProductionCellBtn->SetName(L"ProductionCellBtn");
    ProductionCellBtn->SetParent(ToolBarPanel);
    ProductionCellBtn->SetBounds(280, 6, 23, 21);
    ProductionCellBtn->SetCaption(L"...");
    ProductionCellBtn->SetHint(L"Change current production cell");
    ProductionCellBtn->SetShowHint(true);
    ProductionCellBtn->HelpKeyword = L"^productioncell";
    ProductionCellBtn->OnClick = Handler(this, &TKVCellLeaderBoardForm::ProductionCellBtnClick);
    DatePicker = new TDateTimePicker(this);
    DatePicker->SetName(L"DatePicker");
    DatePicker->SetParent(ToolBarPanel);
    DatePicker->SetBounds(312, 6, 110, 21);
    DatePicker->SetHint(L"Current selected date");
    DatePicker->SetShowHint(true);
    DatePicker->HelpKeyword = L"^selecteddate";
    // A new day is taken on calendar close-up, on leaving the picker and on Enter; all three go
    // through DatePickerCloseUp.
    DatePicker->OnCloseUp = Handler(this, &TKVCellLeaderBoardForm::DatePickerCloseUp);
    DatePicker->OnExit = Handler(this, &TKVCellLeaderBoardForm::DatePickerExit);
    DatePicker->OnKeyPress = Handler(this, &TKVCellLeaderBoardForm::DatePickerKeyPress);
    CapacityLabel = new TLabel(this);
    CapacityLabel->SetName(L"CapacityLabel");
    CapacityLabel->SetParent(ToolBarPanel);
    CapacityLabel->SetBounds(432, 10, 50, 13);
    CapacityLabel->SetCaption(L"Capacity :");
    CapacityLabel->SetVisible(false);
    CapacityComboBox = new TComboBox(this);
    CapacityComboBox->SetName(L"CapacityComboBox");
    CapacityComboBox->SetParent(ToolBarPanel);
    CapacityComboBox->SetBounds(484, 6, 80, 21);
    // The item index is the capacity mode sent with the load and given to the panes as UnitsMode:
    // 0 is hours, 1 is units.
    CapacityComboBox->Items().Add(L"Hours");
    CapacityComboBox->Items().Add(L"Units");
    CapacityComboBox->ItemsChanged();
    CapacityComboBox->SetItemIndex(0);
    // Hidden and disabled here; SetControlsState enables it only when the loaded cell is of the
    // mixed-model type.
    CapacityComboBox->SetVisible(false);
    CapacityComboBox->SetEnabled(false);
    CapacityComboBox->SetHint(L"Capacity display mode");
    CapacityComboBox->OnChange = Handler(this, &TKVCellLeaderBoardForm::CapacityComboBoxChange);
    HelpBtn = button(L"HelpBtn", 600, L"What's this?", L"^help");
    SetToolGlyph(*HelpBtn, tgHelp);
    HelpBtn->OnClick = Handler(this, &TKVCellLeaderBoardForm::HelpBtnClick);
}

void TKVCellLeaderBoardForm::BuildPanes()
{
    // The three kanban panes live in LegendSplitter's upper-left half; its lower-right half holds
    // the legend.
    TWinControl* area = LegendSplitter->UpperLeft();
    RzSplitter1 = new TRzSplitter(this);
    RzSplitter1->SetName(L"RzSplitter1");
    RzSplitter1->SetParent(area);
    RzSplitter1->SetAlign(alClient);
    RzSplitter1->SetOrientation(orHorizontal);
    // Starting width only; FitScheduledPane sets the position again on each load, to the user's
    // saved width when there is one.
    RzSplitter1->SetPosition(190);
    // Every position change goes through ScheduledSplitterChange, which records only the moves the
    // user makes.
    RzSplitter1->OnChange = Handler(this, &TKVCellLeaderBoardForm::ScheduledSplitterChange);
    RzSplitter1->UpperLeft()->SetName(L"ScheduledPanel");

    KVSequencing = new TKVSequencing(this);
    KVSequencing->SetName(L"KVSequencing");
    KVSequencing->SetParent(RzSplitter1->UpperLeft());
    ScheduledHScrollBar = NewScrollBar(this, RzSplitter1->UpperLeft(), L"ScheduledHScrollBar", sbHorizontal);
    ScheduledVScrollBar = NewScrollBar(this, RzSplitter1->UpperLeft(), L"ScheduledVScrollBar", sbVertical);
    KVSequencing->SetAlign(alClient);
    KVSequencing->SetHorizScrollBar(ScheduledHScrollBar);
    KVSequencing->SetVertiScrollBar(ScheduledVScrollBar);
    KVSequencing->SetHeader(L"Scheduled");
    KVSequencing->SetColor(clSilver);
    KVSequencing->ReadOnly = true;
    KVSequencing->AllowPanning = false;
    KVSequencing->AllowZoom = false;
    KVSequencing->HelpKeyword = L"^scheduled";
    KVSequencing->OnMeterGetHint = Handler(this, &TKVCellLeaderBoardForm::OnMeterGetHint);

    NotScheduledSplitter = new TRzSplitter(this);
    NotScheduledSplitter->SetName(L"NotScheduledSplitter");
    NotScheduledSplitter->SetParent(RzSplitter1->LowerRight());
    NotScheduledSplitter->SetAlign(alClient);
    NotScheduledSplitter->SetOrientation(orVertical);
    NotScheduledSplitter->SetPosition(297);
    NotScheduledSplitter->UpperLeft()->SetName(L"AvailablePanel");
    NotScheduledSplitter->LowerRight()->SetName(L"OnHoldPanel");

    // Makes an explorer with its own pair of scroll bars and returns the bars through the
    // reference parameters, so the form's bar fields are set as a side effect.
    auto explorer = [this](TWinControl* Parent, const wchar_t* Name, const wchar_t* Header,
                           const wchar_t* Help, TScrollBar*& HBar, TScrollBar*& VBar, const wchar_t* HName,
                           const wchar_t* VName)
    {
        auto* e = new TKVKanbanExplorer(this);
        e->SetName(Name);
        e->SetParent(Parent);
        HBar = NewScrollBar(this, Parent, HName, sbHorizontal);
        VBar = NewScrollBar(this, Parent, VName, sbVertical);
        e->SetAlign(alClient);
        e->SetHorizScrollBar(HBar);
        e->SetVertiScrollBar(VBar);
        e->SetHeader(Header);
        e->HelpKeyword = Help;
        return e;
    };
    KVAvailableExplorer = explorer(NotScheduledSplitter->UpperLeft(), L"KVAvailableExplorer",
                                   L"Kanbans available for work", L"^availableforwork", AvailableHScrollBar,
                                   AvailableVScrollBar, L"AvailableHScrollBar", L"AvailableVScrollBar");
    KVAvailableExplorer->OnOrganize = Handler(this, &TKVCellLeaderBoardForm::KVAvailableExplorerOrganize);
    // The capacity meter shares the available pane and stays hidden; KVAvailableExplorerOrganize
    // sets its range and copies its value into the explorer.
    CapacityMeter = new TKVMeter(this);
    CapacityMeter->SetName(L"CapacityMeter");
    CapacityMeter->SetParent(NotScheduledSplitter->UpperLeft());
    CapacityMeter->SetVisible(false);
    CapacityMeter->SetEnabled(false);
    KVOnHoldExplorer =
        explorer(NotScheduledSplitter->LowerRight(), L"KVOnHoldExplorer", L"On hold kanbans", L"^onhold",
                 HoldHScrollBar, HoldVScrollBar, L"HoldHScrollBar", L"HoldVScrollBar");

    // All three panes share one set of hint, drag, mouse and selection handlers; a handler that
    // needs the pane takes it from Sender.
    for (TKVTree* tree : {static_cast<TKVTree*>(KVSequencing), static_cast<TKVTree*>(KVAvailableExplorer),
                          static_cast<TKVTree*>(KVOnHoldExplorer)})
    {
        tree->OnGetHint = Handler(this, &TKVCellLeaderBoardForm::TreeGetHint);
        tree->OnDragOver = Handler(this, &TKVCellLeaderBoardForm::TreeDragOver);
        tree->OnEndDrag = Handler(this, &TKVCellLeaderBoardForm::TreeEndDrag);
        tree->OnMouseUp = Handler(this, &TKVCellLeaderBoardForm::TreeMouseUp);
        tree->OnSelectShape = Handler(this, &TKVCellLeaderBoardForm::TreeSelectShape);
        tree->ScrollBarsVisible = false;
        tree->ShowCrossBoxes = false;
        tree->AllowDelete = false;
    }
}

void TKVCellLeaderBoardForm::BuildLegend()
{
    TWinControl* legend = LegendSplitter->LowerRight();
    legend->HelpKeyword = L"^legend";
    legendRows_ = TKVLegendRows::In(*legend, 8);
    // A section caption (no picture) or a picture with its text.
    auto caption = [&](const wchar_t* Text, TImage* Picture)
    {
        auto* label = new TLabel(this);
        label->SetParent(legend);
        label->SetCaption(Text);
        label->HelpKeyword = L"^legend";
        // Picture rows indent their text to 40, past the 24-pixel picture at 8, and use a 28-pixel
        // pitch; section captions start at 8 with an 18-pixel pitch.
        label->SetLeft(Picture != nullptr ? 40 : 8);
        TKVLegendRows::TRow row;
        row.Text = label;
        row.Pitch = Picture != nullptr ? 28 : 18;
        if (Picture != nullptr)
        {
            row.Pictures.push_back(Picture);
        }
        legendRows_->Add(std::move(row));
    };
    auto image = [&](const wchar_t* Text, const wchar_t* Name = L"")
    {
        auto* picture = new TImage(this);
        picture->SetName(Name);
        picture->SetParent(legend);
        picture->SetBounds(8, 0, 24, 24);
        picture->HelpKeyword = L"^legend";
        caption(Text, picture);
        return picture;
    };
    // The push order fixes the StatusImages indices: 0–3 production statuses, 4–8 purchase
    // statuses, 9 one-time and 10 replenishment. LoadLegendBitmaps relies on these positions.
    caption(L"Production Kanbans", nullptr);
    for (const wchar_t* status : {L"Empty", L"Released", L"In process", L"Completed"})
    {
        StatusImages.push_back(image(status));
    }
    caption(L"Purchase Kanbans", nullptr);
    for (const wchar_t* status : {L"Empty", L"Released", L"In process", L"Shipped", L"Available"})
    {
        StatusImages.push_back(image(status));
    }
    StatusImages.push_back(image(L"One-time"));
    StatusImages.push_back(image(L"Replenishment"));
    LateMarkImage = image(L"Indicates a late or an on hold kanban.", L"LateMarkImage");
    NoFillMarkImage = image(L"No fill", L"NoFillMarkImage");
    TemporaryMarkImage = image(L"Temporary", L"TemporaryMarkImage");
}

// Every pane's menu starts with the same two view items and a separator, and PopupMenuPopup
// enables items 0 and 1 by position, so they must stay first. The pane is captured, so each view
// acts on the selection of its own pane.
TKVCellLeaderBoardForm::PopupItems TKVCellLeaderBoardForm::AddViewItems(TPopupMenu* Menu, TKVTree* Pane)
{
    Menu->OnPopup = Handler(this, &TKVCellLeaderBoardForm::PopupMenuPopup);
    PopupItems items{
        NewItem(Menu, L"View Kanban Dependencies...", [this, Pane](TObject*) { ViewDependencies(Pane); }),
        NewItem(Menu, L"View Kanban Details...", [this, Pane](TObject*) { ViewDetails(Pane); })};
    NewItem(Menu, L"-");
    return items;
}

void TKVCellLeaderBoardForm::BuildPopupMenus()
{
    ScheduledPopupMenu = new TPopupMenu(this);
    ScheduledPopupMenu->SetName(L"ScheduledPopupMenu");
    AddViewItems(ScheduledPopupMenu, KVSequencing);
    // The remark items of the scheduled and available menus stay hidden; only the on-hold menu
    // shows its remark item.
    ScheduledRemarkMenu = NewItem(ScheduledPopupMenu, L"Assign/Unassign remark...");
    ScheduledRemarkMenu->SetVisible(false);
    ScheduleReportQtyMenu = NewItem(ScheduledPopupMenu, L"Complete Kanban",
                                    Handler(this, &TKVCellLeaderBoardForm::ScheduleReportQtyMenuClick));
    KVSequencing->SetPopupMenu(ScheduledPopupMenu);

    AvailablePopupMenu = new TPopupMenu(this);
    AvailablePopupMenu->SetName(L"AvailablePopupMenu");
    AddViewItems(AvailablePopupMenu, KVAvailableExplorer);
    AvailableRemarkMenu = NewItem(AvailablePopupMenu, L"Assign/Unassigned remark...");
    AvailableRemarkMenu->SetVisible(false);
    AvailableReportQtyMenu = NewItem(AvailablePopupMenu, L"Report completed quantity...",
                                     Handler(this, &TKVCellLeaderBoardForm::AvailableReportQtyMenuClick));
    KVAvailableExplorer->SetPopupMenu(AvailablePopupMenu);

    OnHoldPopupMenu = new TPopupMenu(this);
    OnHoldPopupMenu->SetName(L"OnHoldPopupMenu");
    AddViewItems(OnHoldPopupMenu, KVOnHoldExplorer);
    OnHoldChangeReasonMenu = NewItem(OnHoldPopupMenu, L"Assign remark...",
                                     Handler(this, &TKVCellLeaderBoardForm::OnHoldChangeReasonMenuClick));
    KVOnHoldExplorer->SetPopupMenu(OnHoldPopupMenu);
}

void TKVCellLeaderBoardForm::Created()
{
    // The data module has to exist before Drops, which takes it together with the panes; the
    // trees' drop handlers are bound to Drops, so drops work only after this runs.
    TKVDataForm::Created();
    LoadLegendBitmaps();
    DataModule = Forms::Create<TKVCellLeaderBoardDataModule>(this);
    DataModule->OnNeedRefresh = Handler(this, &TKVCellLeaderBoardForm::DataModuleNeedRefresh);
    // Reloaded at once: the next change would be refused for a change the board has not shown.
    DataModule->OnStampBehind = [this](TObject*) { ScheduleReload(); };
    TKVCellLeaderDialogs dialogs;
    dialogs.CompletedQuantity = Handler(this, &TKVCellLeaderBoardForm::AskCompletedQuantity);
    dialogs.PartialReport = Handler(this, &TKVCellLeaderBoardForm::AskPartial);
    dialogs.Remark = Handler(this, &TKVCellLeaderBoardForm::AskRemark);
    // Drops passes AfterMade as EvenWhenLost, so a reload that must show a change already made
    // still runs after the server is lost.
    Drops = std::make_unique<TKVCellLeaderDrops>(*DataModule, Panes(), std::move(dialogs),
                                                 [this](bool AfterMade) { ScheduleReload(AfterMade); });
    KVSequencing->OnDropNode = Handler(Drops.get(), &TKVCellLeaderDrops::KVSequencingDropNode);
    KVSequencing->OnReschedule = Handler(Drops.get(), &TKVCellLeaderDrops::KVSequencingReschedule);
    KVAvailableExplorer->OnDropNode = Handler(Drops.get(), &TKVCellLeaderDrops::KVAvailableExplorerDropNode);
    KVOnHoldExplorer->OnDropNode = Handler(Drops.get(), &TKVCellLeaderDrops::KVOnHoldExplorerDropNode);
    // The picker starts on the day of the data module's production date, with the time of day
    // dropped.
    DatePicker->SetDate(std::trunc(DataModule->GetPDDate()));
}

void TKVCellLeaderBoardForm::FormCreate(TObject* /*Sender*/)
{
    KVOnHoldExplorer->OnHoldMarks = true;
    CapacityMeter->SetLeft(0);
    ScheduledHScrollBar->SetVisible(true);
    ScheduledVScrollBar->SetVisible(true);
}

void TKVCellLeaderBoardForm::LoadLegendBitmaps()
{
    // The three mark pictures come straight from resources; only the status pictures are coloured.
    LateMarkImage->Picture().LoadFromResourceName(L"CKVBMP_EXCLAMATION_MARK");
    NoFillMarkImage->Picture().LoadFromResourceName(L"CKVBMP_NOFILL_MARK");
    TemporaryMarkImage->Picture().LoadFromResourceName(L"CKVBMP_TEMPORARY_MARK");
    // The status pictures are the one-time picture filled with the status colour: production
    // empty, released, in process, completed; then purchase empty, released, in process, shipped,
    // available.
    const TColor fills[] = {clRed, static_cast<TColor>(0x44BBFF), clBlue, clLime,
                            clRed, static_cast<TColor>(0x44BBFF), clBlue, clYellow,
                            clLime};
    // The nine fills match StatusImages 0–8. Each picture is loaded fresh from the one-time
    // bitmap, then flood-filled from every fill point over the surface of the given colour, using
    // the status colour as brush.
    for (std::size_t i = 0; i < std::size(fills); ++i)
    {
        TBitmap& picture = StatusImages[i]->Picture();
        picture.LoadFromResourceName(L"CKVBMP_ONETIME_ONTIME");
        picture.Canvas().Brush.Color = fills[i];
        for (const TPoint point : KanbanOneTimeFillPoints)
        {
            picture.Canvas().FloodFill(point.X, point.Y, static_cast<TColor>(0xC0C0C0), fsSurface);
        }
    }
    // The two kinds in the neutral grey of their pictures.
    StatusImages[9]->Picture().LoadFromResourceName(L"CKVBMP_ONETIME_ONTIME");
    StatusImages[10]->Picture().LoadFromResourceName(L"CKVBMP_REP_ONTIME_NORMAL");
    // On the legend's grey as the cards' marks stand on theirs: without the pictures' white ground.
    std::vector<TImage*> pictures = StatusImages;
    pictures.insert(pictures.end(), {LateMarkImage, NoFillMarkImage, TemporaryMarkImage});
    for (TImage* picture : pictures)
    {
        picture->Picture().SetTransparentColor(clWhite);
        picture->Picture().Transparent = true;
        picture->PictureChanged();
    }
}

void TKVCellLeaderBoardForm::SetNavigationContext(const String& AProductionCellID, int AMode, TDateTime ADate)
{
    // Opening from another board: records the context, sets the cell and marks its type as
    // mixed-model through the edit's Tag, which RefreshGraph sends as the cell type. It then sets
    // mode and day and loads at once.
    Navigations.push_back(TKVBoardNavigation{AProductionCellID, AMode, ADate, 0, 0});
    ProductionCellEdit->SetText(AProductionCellID);
    ProductionCellEdit->Tag = kMixedModelCell;
    CapacityComboBox->SetItemIndex(AMode);
    DatePicker->SetDate(ADate);
    RefreshGraph();
}

void TKVCellLeaderBoardForm::Save()
{
    // SaveCalls counts this window's saves; SaveSequence ranks this save among all windows' saves.
    ++SaveCalls;
    SaveSequence = ++SavesSoFar;
    TKVDataForm::Save();
}

String TKVCellLeaderBoardForm::GetHelpSessionID()
{
    return L"/tovanierp/kv/planboard/cellleaderboard";
}

int TKVCellLeaderBoardForm::GetDefaultHeight()
{
    return 600;
}

void TKVCellLeaderBoardForm::LoadClassContext()
{
    TKVDataForm::LoadClassContext();
    // -1 when no width was saved; FitScheduledPane treats any width that is not positive as no
    // user choice and computes one.
    userScheduledWidth_ = ReadPersistent(L"ScheduledSplitter", -1).AsInteger();
}

void TKVCellLeaderBoardForm::SaveClassContext()
{
    TKVDataForm::SaveClassContext();
    WritePersistent(L"ScheduledSplitter", userScheduledWidth_);
}

void TKVCellLeaderBoardForm::ScheduledSplitterChange(TObject* /*Sender*/)
{
    // A position set by FitScheduledPane is not a user choice; without this guard each fit would
    // be saved, and later fits would keep reusing the first one.
    if (!fittingScheduledPane_)
    {
        userScheduledWidth_ = RzSplitter1->Position();
    }
}

void TKVCellLeaderBoardForm::FitScheduledPane()
{
    // The room excludes the splitter bar. With no user width, the pane asks for the flow lines'
    // width plus its vertical bar, clamped by ScheduledPaneWidth.
    const int room = RzSplitter1->Width() - RzSplitter1->BarSize();
    const int width =
        userScheduledWidth_ > 0
            ? userScheduledWidth_
            : ScheduledPaneWidth(KVSequencing->LinesWidth() + ScheduledVScrollBar->Width(), room);
    // The flag is raised around SetPosition because the splitter's OnChange fires inside that
    // call.
    fittingScheduledPane_ = true;
    RzSplitter1->SetPosition(width);
    fittingScheduledPane_ = false;
}

TKVDataModule* TKVCellLeaderBoardForm::GetDataModule()
{
    return DataModule;
}

TSpeedButton* TKVCellLeaderBoardForm::GetRefreshButton()
{
    return RefreshBtn;
}

void TKVCellLeaderBoardForm::CancelHint()
{
    for (TKVTree* tree : {static_cast<TKVTree*>(KVSequencing), static_cast<TKVTree*>(KVAvailableExplorer),
                          static_cast<TKVTree*>(KVOnHoldExplorer)})
    {
        // Turning ShowHint off and back on closes a hint that is showing on each pane.
        tree->SetShowHint(false);
        tree->SetShowHint(true);
    }
}

void TKVCellLeaderBoardForm::SetTreeHints(bool On)
{
    Panes().SetHints(On);
}

void TKVCellLeaderBoardForm::ToolBarPanelResize(TObject* /*Sender*/)
{
    HelpBtn->SetLeft(ToolBarPanel->Width() - HelpBtn->Width() - 5);
}

void TKVCellLeaderBoardForm::DataModuleNeedRefresh(TObject* /*Sender*/, bool Stale)
{
    // The stale check's verdict switches the refresh button's flashing on or off.
    SetRefreshFlashing(Stale);
}

void TKVCellLeaderBoardForm::ClearGraphData()
{
    // Resets the meter, the explorer's capacity and the meter hint, and removes every card from
    // all three panes before a load.
    CapacityMeter->SetValue(0);
    KVAvailableExplorer->Capacity = 0;
    CapacityMeter->SetHint(L"");
    KVSequencing->Clear();
    KVAvailableExplorer->ClearShapes();
    KVOnHoldExplorer->ClearShapes();
}

void TKVCellLeaderBoardForm::SetControlsState(bool Enabled)
{
    const TColor colour = Enabled ? clWindow : clInactiveBorder;
    ProductionCellEdit->SetEnabled(Enabled);
    ProductionCellEdit->SetColor(colour);
    ProductionCellBtn->SetEnabled(Enabled);
    // The capacity mode can change only for a mixed-model cell, and only while the controls are
    // enabled.
    const bool capacity = Enabled && DataModule->CellType == kMixedModelCell;
    CapacityComboBox->SetEnabled(capacity);
    CapacityComboBox->SetColor(capacity ? clWindow : clInactiveBorder);
    DatePicker->SetEnabled(Enabled);
    DatePicker->SetColor(colour);
    // Find needs at least one card: a shape in the scheduled pane or a kanban in either explorer.
    FindBtn->SetEnabled(Enabled &&
                        (KVSequencing->ShapeCount() > 0 || KVAvailableExplorer->KanbanCount() > 0 ||
                         KVOnHoldExplorer->KanbanCount() > 0));
}

void TKVCellLeaderBoardForm::RefreshGraph()
{
    // Clearing these first makes a reload already posted before this load find nothing pending and
    // skip; a reload asked during this load sets them again and runs.
    reloadPending_ = false;
    reloadEvenWhenLost_ = false;
    const TDateTime day = std::trunc(DatePicker->Date());
    // A day outside the fixed range sends focus back to the picker and raises the message; this
    // happens before the controls are disabled, so nothing has to be restored.
    if (day < EncodeDate(1970, 1, 1) || day > EncodeDate(2036, 12, 31))
    {
        DatePicker->SetFocus();
        throw Exception(LoadMessage(12005));
    }
    SetControlsState(false);
    TCursorScope cursor(crHourGlass);
    struct Finally
    {
        TKVCellLeaderBoardForm* form;
        // Runs on return and on exception alike, so a failed load still re-enables the controls
        // and hints; SetControlsState runs after the cards are in, so Find sees them.
        ~Finally()
        {
            form->KVAvailableExplorer->Invalidate();
            form->SetControlsState(true);
            form->SetTreeHints(true);
        }
    } finally{this};

    ClearGraphData();
    // With no item selected, mode 0 is used.
    const int mode = CapacityComboBox->ItemIndex() < 0 ? 0 : CapacityComboBox->ItemIndex();
    // The edit's Tag carries the cell type chosen together with the cell.
    DataModule->GetGraphData(ProductionCellEdit->Text(), ProductionCellEdit->Tag, day, mode);
    KVSequencing->UnitsMode = mode;
    KVAvailableExplorer->UnitsMode = mode;
    KVOnHoldExplorer->UnitsMode = mode;

    // The first layout line gives the capacity and flow line count for the whole cell; a document
    // with no line gives zero capacity and no flow lines, so no card gets a scheduled place.
    if (DataModule->ReadNextLayoutLine())
    {
        KVSequencing->SetCellCapacity(DataModule->LayoutInfo.CellCapacity);
        KVSequencing->SetFlowLineCount(DataModule->LayoutInfo.NbFlowLine);
    }
    else
    {
        KVSequencing->SetCellCapacity(0);
        KVSequencing->SetFlowLineCount(0);
    }
    // Fitted after the flow line count is set, since the width it asks for comes from the flow
    // lines.
    FitScheduledPane();
    // Rewinds the layout walk so the loop below reads from the first line again.
    DataModule->ResetLayout();
    while (DataModule->ReadNextLayoutLine())
    {
        const int index = DataModule->LayoutInfo.No - 1;
        if (index >= 0 && index < KVSequencing->FlowLineCount())
        {
            KVSequencing->SetFlowLineConsumedCapacity(index, DataModule->LayoutInfo.CompCapacity);
        }
    }
    KVSequencing->Invalidate();

    while (DataModule->ReadNextKanban())
    {
        const TKVCellLeaderKanban& k = DataModule->Kanban;
        TKVKanbanCardData card;
        card.KanbanId = k.KanbanId;
        card.SequenceNumber = k.SeqNo;
        card.Item = k.Item;
        card.Quantity = k.Quantity;
        card.RemainingQuantity = k.RemainingQuantity;
        card.DueDate = k.DueDate;
        card.ScheduledDate = k.ScheduledDate;
        card.Kind = k.Kind;
        card.Status = k.Status;
        card.Late = k.Late;
        card.Category = k.Category;
        // Converts from the server's coding: a duration of 90 with time unit 20 (minutes) becomes
        // 1.5 hours; time unit 10 means hours already.
        card.Duration = DurationInHours(k.Duration, k.TimeUnit);
        card.DurationText = HoursText(card.Duration);
        // Every card carries the stamp of the load that built it.
        card.TimeStamp = DataModule->TimeStamp;
        const unsigned panes = CellLeaderPanes(k.FlowLine, k.Late, k.OnHold);
        // A card on a flow line beyond the layout's count gets no scheduled place; it shows only
        // where its other flags put it.
        if ((panes & clpScheduled) != 0 && k.FlowLine <= KVSequencing->FlowLineCount())
        {
            KVSequencing->AddKanban(card, k.FlowLine - 1, k.ProductionSequence);
        }
        // Reason takes the text held in ReasonCode (the description when there is one) and
        // ReasonCode takes the remark code; both are set only after the scheduled pane was given
        // the card.
        card.Reason = k.ReasonCode;
        card.ReasonCode = k.RemarkCode;
        if ((panes & clpAvailable) != 0)
        {
            KVAvailableExplorer->AddKanban(card);
        }
        if ((panes & clpOnHold) != 0)
        {
            // On-hold cards show no scheduled date, since DateText makes zero empty.
            card.ScheduledDate = 0;
            KVOnHoldExplorer->AddKanban(card);
        }
    }
}

void TKVCellLeaderBoardForm::ScheduleReload(bool EvenWhenLost)
{
    // One reload, however many ask; one skipped for a lost server is asked again by what must show.
    if (reloadPending_ && !EvenWhenLost)
    {
        return;
    }
    // The flag stays set until RefreshGraph clears it; reloadEvenWhenLost_ only accumulates, so
    // one true among several requests decides.
    reloadPending_ = true;
    reloadEvenWhenLost_ = reloadEvenWhenLost_ || EvenWhenLost;
    // The drop loop of the control that called us still uses its cards: reload after it returned.
    Application->Post(
        [this, alive = std::weak_ptr<bool>(alive_)]
        {
            // With the server gone the user was told so; a reload would only fail again, unless
            // the board is to show a change made before the server went: then it connects again
            // and loads once the server answers.
            if (!alive.expired() && reloadPending_ &&
                (reloadEvenWhenLost_ || !(KVClientForm != nullptr && KVClientForm->ServerLost)))
            {
                // Reached only while the form still owns alive_ and no load has cleared
                // reloadPending_ since the post, so two requests before a load give one reload.
                RefreshGraph();
            }
        });
}

void TKVCellLeaderBoardForm::ProductionCellBtnClick(TObject* /*Sender*/)
{
    // ChooseProductionCell fills the cell edit and capacity choice and returns true only when a
    // cell was chosen.
    if (ChooseProductionCell(*ProductionCellEdit, *CapacityComboBox))
    {
        RefreshGraph();
    }
}

void TKVCellLeaderBoardForm::DatePickerCloseUp(TObject* /*Sender*/)
{
    // Loads only for a day other than the loaded board's, and only once a cell is chosen; closing
    // the calendar on the same day does nothing.
    if (std::trunc(DatePicker->Date()) != DataModule->BoardDate && !ProductionCellEdit->Text().empty())
    {
        RefreshGraph();
    }
}

void TKVCellLeaderBoardForm::DatePickerExit(TObject* Sender)
{
    // The picker is disabled during a load, so leaving it then does not start another load.
    if (DatePicker->Enabled())
    {
        DatePickerCloseUp(Sender);
    }
}

void TKVCellLeaderBoardForm::DatePickerKeyPress(TObject* Sender, wchar_t& Key)
{
    // A date is typed as well as picked; Enter takes it as a pick from the calendar does.
    if (Key == L'\r')
    {
        // Zeroing the key stops the control from handling the Enter any further.
        Key = 0;
        DatePickerCloseUp(Sender);
    }
}

void TKVCellLeaderBoardForm::CapacityComboBoxChange(TObject* /*Sender*/)
{
    RefreshGraph();
}

void TKVCellLeaderBoardForm::HelpBtnClick(TObject* Sender)
{
    Whatsthat1Click(Sender);
}

void TKVCellLeaderBoardForm::RefreshBtnClick(TObject* /*Sender*/)
{
    // Reconnects first, so the forced refresh and the load can reach the server.
    ConnectAgainWhenLost();
    // The net list is forced on Shift, or when the button is not flashing; a flashing button
    // reloads without forcing it.
    if (IsShiftDown() || !IsRefreshFlashing())
    {
        DataModule->ForceNetListRefresh();
    }
    // With no cell chosen there is nothing to load.
    if (!ProductionCellEdit->Text().empty())
    {
        RefreshGraph();
    }
}

void TKVCellLeaderBoardForm::FindBtnClick(TObject* /*Sender*/)
{
    // The dialog is freed on every return path.
    std::unique_ptr<TKVFindKanbanForm> dialog(Forms::Create<TKVFindKanbanForm>(nullptr));
    for (TKVKanbanExplorer* explorer : {KVAvailableExplorer, KVOnHoldExplorer})
    {
        for (int i = 0; i < explorer->KanbanCount(); ++i)
        {
            dialog->AddKanban(explorer->Kanbans(i)->KanbanId, explorer->Kanbans(i)->SequenceNumber);
        }
    }
    // The scheduled pane is read by shape; shapes that are not kanban cards are skipped.
    for (int i = 0; i < KVSequencing->ShapeCount(); ++i)
    {
        if (auto* card = dynamic_cast<TKVKanbanNode*>(KVSequencing->Shapes(i)))
        {
            dialog->AddKanban(card->KanbanId, card->SequenceNumber);
        }
    }
    if (dialog->Execute() == mrOk)
    {
        LocateKanban(dialog->SelectedKanbanId(), dialog->SelectedSequenceNumber());
    }
}

void TKVCellLeaderBoardForm::LocateKanban(const String& KanbanId, int SequenceNumber)
{
    // Each shape in every pane ends selected only if it matches, so earlier selections are
    // cleared; a kanban shown in two panes, such as late and on hold, is selected in both.
    bool found = false;
    for (TKVTree* tree : {static_cast<TKVTree*>(KVSequencing), static_cast<TKVTree*>(KVAvailableExplorer),
                          static_cast<TKVTree*>(KVOnHoldExplorer)})
    {
        for (int i = 0; i < tree->ShapeCount(); ++i)
        {
            auto* card = dynamic_cast<TKVKanbanNode*>(tree->Shapes(i));
            const bool match =
                card != nullptr && card->KanbanId == KanbanId && card->SequenceNumber == SequenceNumber;
            tree->Shapes(i)->SetSelected(match);
            if (match)
            {
                tree->ScrollIntoView(card);
            }
            found = found || match;
        }
    }
    // The message appears only when no pane held the kanban.
    if (!found)
    {
        MessageDlg(LoadMessage(12006), mtInformation, {mbOK});
    }
}

TModalResult TKVCellLeaderBoardForm::AskCompletedQuantity(TKVKanbanNode& Card, int PresetLine, bool AllowDrag,
                                                          int Decimals, double& Quantity, int& FlowLine)
{
    // The dialog starts with the card's remaining quantity, limits the flow line to the count the
    // server gives for this kanban, and presets the line only when PresetLine is positive.
    std::unique_ptr<TKVCompletedQtyDlg> dialog(Forms::Create<TKVCompletedQtyDlg>(nullptr));
    dialog->KanbanEdit->SetText(Card.KanbanId + L"/" + std::to_wstring(Card.SequenceNumber));
    dialog->SetToComplete(Card.RemainingQuantity);
    dialog->SetFlowLineLimit(DataModule->GetNbFlowLine(Card.KanbanId, Card.SequenceNumber));
    if (PresetLine > 0)
    {
        dialog->FlowLineEdit->SetValue(PresetLine);
    }
    // Without a drag the OK button and its panel are disabled, so Yes is the only way to confirm.
    if (!AllowDrag)
    {
        dialog->ButtonOf(mbOK)->SetEnabled(false);
        dialog->ButtonPanels(mbOK)->SetEnabled(false);
    }
    TModalResult result = dialog->Execute();
    // A Yes with a zero or negative quantity shows the message and opens the dialog again until
    // the quantity is positive or the user leaves another way.
    while (result == mrYes && dialog->Quantity() <= 0)
    {
        MessageDlg(LoadMessage(12196), mtConfirmation, {mbOK});
        result = dialog->Execute();
    }
    // Quantity and line are written whatever the result; with 4 decimals 1.23456 becomes 1.2346.
    // Callers act only on mrYes.
    Quantity = RoundTo(dialog->Quantity(), Decimals);
    FlowLine = dialog->FlowLine();
    return result;
}

bool TKVCellLeaderBoardForm::AskPartial()
{
    return MessageDlg(LoadMessage(12197), mtConfirmation, {mbYes, mbNo}) == mrYes;
}

bool TKVCellLeaderBoardForm::AskRemark(String& Code)
{
    std::unique_ptr<TKVSelectOnHoldReasonForm> dialog(Forms::Create<TKVSelectOnHoldReasonForm>(nullptr));
    dialog->UnassignedForbidden = true;
    return dialog->SelectReason(Code) == mrOk;
}

void TKVCellLeaderBoardForm::AvailableReportQtyMenuClick(TObject* /*Sender*/)
{
    auto* card = dynamic_cast<TKVKanbanNode*>(KVAvailableExplorer->SelectedLast());
    if (card == nullptr)
    {
        return;
    }
    double quantity = 0;
    int line = 0;
    if (AskCompletedQuantity(*card, 0, false, 4, quantity, line) != mrYes)
    {
        return;
    }
    // A refused report reloads the board so the cards match what the server holds.
    if (!Drops->ReportCompletion(*card, quantity, line, true))
    {
        ScheduleReload();
        return;
    }
    // A fully done card is deleted, which takes it out of the pane.
    if (card->RemainingQuantity == 0 || card->Status == kvksCompleted)
    {
        delete card;
    }
    else
    {
        // A partial report books the kanban on the flow line it was reported on: the board shows
        // it where the server now holds it.
        ScheduleReload();
    }
    // Marks the pane to be reorganised, then asks for a repaint.
    KVAvailableExplorer->OrganizePending = true;
    KVAvailableExplorer->Invalidate();
}

void TKVCellLeaderBoardForm::ScheduleReportQtyMenuClick(TObject* /*Sender*/)
{
    auto* card = dynamic_cast<TKVKanbanNode*>(KVSequencing->SelectedLast());
    if (card == nullptr)
    {
        return;
    }
    double quantity = 0;
    int line = 0;
    // The preset line is the flow line the card sits on now, as Drops finds it.
    if (AskCompletedQuantity(*card, Drops->CardLine(*card), false, 4, quantity, line) != mrYes)
    {
        return;
    }
    // Partial or full is asked after the quantity; a partial report also returns the new duration
    // and the completed duration.
    const bool partial = AskPartial();
    double duration = card->Duration;
    double completed = 0;
    bool accepted = false;
    if (partial)
    {
        accepted = DataModule->CompleteQuantity(card->KanbanId, card->SequenceNumber, quantity, line,
                                                duration, completed);
        card->Status = kvksInProcess;
    }
    else
    {
        accepted = DataModule->CompleteKanban(card->KanbanId, card->SequenceNumber, quantity);
        // A refused completion leaves the card in process.
        card->Status = accepted ? kvksCompleted : kvksInProcess;
    }
    if (!accepted)
    {
        ScheduleReload();
        return;
    }
    // The sameness flag compares the server date with the card's previous scheduled date before
    // that date is overwritten.
    const TDateTime today = Drops->ServerDate();
    Drops->UpdateReportedCard(*card, quantity, line, duration, completed, today == card->ScheduledDate);
    card->ScheduledDate = today;
    if (card->RemainingQuantity > 0 && card->Status == kvksInProcess)
    {
        // The server keeps a partly reported kanban scheduled, on the flow line it was reported
        // on: the card stays where the server holds it, not among the available ones.
        KVSequencing->Invalidate();
        ScheduleReload();
        return;
    }
    // A card fully done, or completed, leaves the scheduled pane, which is marked to reorganise.
    KVSequencing->DeleteKanban(card);
    KVSequencing->OrganizePending = true;
    KVSequencing->Invalidate();
}

void TKVCellLeaderBoardForm::OnHoldChangeReasonMenuClick(TObject* /*Sender*/)
{
    auto* card = dynamic_cast<TKVKanbanNode*>(KVOnHoldExplorer->SelectedLast());
    if (card == nullptr)
    {
        return;
    }
    String code;
    if (!AskRemark(code))
    {
        return;
    }
    // The reason text is set before the server answers; if the hold is refused, the reload
    // rebuilds the card from the server's data.
    card->Reason = code;
    TKVKanbanStatus status = kvksUnknown;
    double duration = 0;
    int unit = 0;
    // OnHold 1 keeps the card on hold with the new remark; the status comes back from the server.
    if (DataModule->HoldKanban(card->KanbanId, card->SequenceNumber, 1, code, status, duration, unit))
    {
        card->Status = status;
        KVOnHoldExplorer->Invalidate();
    }
    else
    {
        ScheduleReload();
    }
}

namespace
{
// Opens a board through the application object the first time and keeps it; false when it could
// not be opened.
template <class Board>
bool OpenKeptBoard(TKVDataForm& Form, ComPtr<Board>& Kept, HRESULT (IKVPlandeck::*Create)(VARIANT*))
{
    // The board is created only the first time. Creation fails without an application object, when
    // the create call fails, or when the variant holds no interface of the Board type; the board
    // is registered only after all three succeed.
    if (!Kept)
    {
        const ComPtr<IKVPlandeck> application = Form.GetApplication();
        ::Variant board;
        if (!application || FAILED((application.get()->*Create)(board.Out())))
        {
            return false;
        }
        Kept = InterfaceFromVariant<Board>(board);
        if (!Kept)
        {
            return false;
        }
        application->RegisterForm(board);
    }
    // -1 is VARIANT_TRUE, the COM value for true.
    Kept->put_Visible(-1);
    return true;
}

template <class Board> void NavigateKeptBoard(Board& Kept, const TKVTree& Pane)
{
    // Nothing happens when the pane's last selected shape is not a card; the id is passed as a
    // BSTR that lives until the call returns.
    if (auto* card = dynamic_cast<TKVKanbanNode*>(Pane.SelectedLast()))
    {
        const BStr id(card->KanbanId);
        Kept.SetNavigationContext(id.get(), card->SequenceNumber);
    }
}
} // namespace

void TKVCellLeaderBoardForm::ViewDependencies(TKVTree* Pane)
{
    if (OpenKeptBoard(*this, dependenciesBoard_, &IKVPlandeck::CreateKanbanDependenciesBoard))
    {
        NavigateKeptBoard(*dependenciesBoard_.get(), *Pane);
    }
}

void TKVCellLeaderBoardForm::ViewDetails(TKVTree* Pane)
{
    if (OpenKeptBoard(*this, detailBoard_, &IKVPlandeck::CreateKanbanDetailBoard))
    {
        NavigateKeptBoard(*detailBoard_.get(), *Pane);
    }
}

void TKVCellLeaderBoardForm::TreeSelectShape(TObject* Sender, TTreeNodeShape* /*Shape*/)
{
    int16_t visible = 0;
    // The selection is followed only into the detail board, and only while it exists and is
    // visible; the dependencies board is updated only through its menu item.
    if (detailBoard_ && SUCCEEDED(detailBoard_->get_Visible(&visible)) && visible != 0)
    {
        NavigateKeptBoard(*detailBoard_.get(), *static_cast<TKVTree*>(Sender));
    }
}

void TKVCellLeaderBoardForm::PopupMenuPopup(TObject* Sender)
{
    // Hints stay off while the menu's items are evaluated and are turned back on at the end.
    SetTreeHints(false);
    auto* menu = static_cast<TPopupMenu*>(Sender);
    TKVTree* tree = menu == ScheduledPopupMenu   ? static_cast<TKVTree*>(KVSequencing)
                    : menu == AvailablePopupMenu ? static_cast<TKVTree*>(KVAvailableExplorer)
                                                 : static_cast<TKVTree*>(KVOnHoldExplorer);
    auto* card = dynamic_cast<TKVKanbanNode*>(tree->SelectedLast());
    const bool selected = card != nullptr;
    // The completion items need the server's date to equal the board's day.
    const bool today = Drops->ServerDate() == DataModule->BoardDate;
    // Item 0, dependencies, needs a one-time card; item 1, details, needs any selected card.
    menu->Items()->Items(0)->SetEnabled(
        selected && (card->Kind == kvkkProductionOneTime || card->Kind == kvkkPurchaseOneTime));
    menu->Items()->Items(1)->SetEnabled(selected);
    if (menu == ScheduledPopupMenu)
    {
        ScheduledRemarkMenu->SetEnabled(selected);
        ScheduleReportQtyMenu->SetEnabled(selected && today);
    }
    else if (menu == AvailablePopupMenu)
    {
        AvailableRemarkMenu->SetEnabled(selected);
        // An available card can be reported when it is late on today's board or when it is in
        // process on any day.
        AvailableReportQtyMenu->SetEnabled(selected &&
                                           ((card->Late && today) || card->Status == kvksInProcess));
    }
    else
    {
        OnHoldChangeReasonMenu->SetEnabled(selected);
    }
    SetTreeHints(true);
}

void TKVCellLeaderBoardForm::TreeDragOver(TObject* /*Sender*/, TObject* /*Source*/, int /*X*/, int /*Y*/,
                                          TDragState /*State*/, bool& /*Accept*/)
{
    // Hints stay off during a drag; TreeEndDrag and TreeMouseUp turn them back on.
    SetTreeHints(false);
}

void TKVCellLeaderBoardForm::TreeEndDrag(TObject* /*Sender*/, TObject* /*Target*/, int /*X*/, int /*Y*/)
{
    SetTreeHints(true);
}

void TKVCellLeaderBoardForm::TreeMouseUp(TObject* /*Sender*/, TMouseButton /*Button*/, TShiftState /*Shift*/,
                                         int /*X*/, int /*Y*/)
{
    SetTreeHints(true);
}

void TKVCellLeaderBoardForm::TreeGetHint(TObject* /*Sender*/, TTreeNodeShape* ANode, TStringList* AHintString)
{
    auto* card = dynamic_cast<TKVKanbanNode*>(ANode);
    if (card == nullptr)
    {
        return;
    }
    // The first hint line is the card's first text line, or empty when the card has none.
    AHintString->Add(card->Text.Count() == 0 ? String() : card->Text[0]);
    AHintString->Add(card->Item);
    if (card->Status == kvksInProcess)
    {
        // The remaining quantity is shown only for a card in process, with 2 decimals.
        AHintString->Add(LoadMessage(12007) + FloatToStrF(card->RemainingQuantity, ffNumber, 15, 2));
    }
    AHintString->Add(LoadMessage(12008) + NumberText(card->Quantity));
    AHintString->Add(LoadMessage(12009) + card->DurationText);
    AHintString->Add(LoadMessage(12010) + DateText(card->DueDate));
    AHintString->Add(LoadMessage(12078) + DateText(card->ScheduledDate));
    String status;
    KanbanStatusName(card->Status, card->Kind, status);
    AHintString->Add(LoadMessage(12011) + status);
    // The reason comes after a blank line, and only when the card has one.
    if (!card->Reason.empty())
    {
        AHintString->Add(L"");
        AHintString->Add(LoadMessage(12012) + card->Reason);
    }
}

void TKVCellLeaderBoardForm::OnMeterGetHint(TObject* /*Sender*/, TKVFlowLine* AFlowLine,
                                            TStringList* AHintString, int& AValue)
{
    const double used = KVSequencing->FlowLineUsedCapacity(*AFlowLine, KVSequencing->UnitsMode);
    const double capacity = KVSequencing->CellCapacity();
    const int lines = KVSequencing->FlowLineCount();
    // AValue is the meter's percent of the line's share, from FlowLineMeterValue.
    AValue = FlowLineMeterValue(used, capacity, lines);
    // Hours mode only. With capacity 40 over 4 lines, consumed 3 and used 6, the lines show 3
    // hours, 3 hours and 7 hours; the free share never goes below 0.
    if (KVSequencing->UnitsMode == 0)
    {
        const double consumed = AFlowLine->ConsumedCapacity;
        const double share = lines > 0 ? capacity / lines : 0;
        AHintString->Add(LoadMessage(12013) + HoursText(used - consumed));
        AHintString->Add(LoadMessage(12117) + HoursText(consumed));
        AHintString->Add(LoadMessage(12014) + HoursText(std::max(0.0, share - consumed)));
    }
}

void TKVCellLeaderBoardForm::KVAvailableExplorerOrganize(TObject* /*Sender*/)
{
    CapacityMeter->SetLeft(0);
    CapacityMeter->SetMin(0);
    CapacityMeter->SetMax(100);
    // Zero cell capacity zeroes the meter, and the explorer's capacity follows the meter value
    // either way.
    if (KVSequencing->CellCapacity() == 0)
    {
        CapacityMeter->SetValue(0);
    }
    KVAvailableExplorer->Capacity = CapacityMeter->Value();
    // In units mode the hint gives the sum of the available quantities and the cell capacity.
    if (KVAvailableExplorer->UnitsMode != 0)
    {
        double sum = 0;
        for (int i = 0; i < KVAvailableExplorer->KanbanCount(); ++i)
        {
            sum += KVAvailableExplorer->Kanbans(i)->Quantity;
        }
        CapacityMeter->SetHint(LoadMessage(12015) + NumberText(sum) + L"\r\n" + LoadMessage(12016) +
                               NumberText(KVSequencing->CellCapacity()));
    }
}

String TKVCellLeaderBoardForm::GetHelpContextAtPos(TControl* Control, TPoint ScreenPoint)
{
    TPoint inSplitter;
    // Points outside LegendSplitter use the base form's keyword.
    if (!PointOverControl(*LegendSplitter, ScreenPoint, inSplitter))
    {
        return TKVDataForm::GetHelpContextAtPos(Control, ScreenPoint);
    }
    String keyword;
    auto cardKeyword = [&](TKVTree* Tree, bool OnHold, const wchar_t* Otherwise)
    {
        const TPoint point = Tree->ScreenToClient(ScreenPoint);
        if (auto* card = dynamic_cast<TKVKanbanNode*>(Tree->ShapeAt(point.X, point.Y)))
        {
            // GetKanbanHelpKeyword builds the keyword from status, kind, category, lateness and
            // whether the pane is the on-hold one.
            GetKanbanHelpKeyword(card->Status, card->Kind, card->Category, keyword, card->Late, OnHold);
            return keyword;
        }
        return String(Otherwise);
    };
    // A visible legend pane takes every point at or right of its left edge.
    if (LegendSplitter->HiddenPane() == hpNone &&
        LegendSplitter->LowerRight()->ScreenToClient(ScreenPoint).X >= 0)
    {
        return L"^legend";
    }
    // Left of the splitter position is the scheduled pane: its meters first, then a card, then the
    // pane itself.
    if (RzSplitter1->UpperLeft()->ScreenToClient(ScreenPoint).X < RzSplitter1->Position())
    {
        if (KVSequencing->MeterAt(KVSequencing->ScreenToClient(ScreenPoint)))
        {
            return L"^meter";
        }
        return cardKeyword(KVSequencing, false, L"^scheduled");
    }
    // Above the vertical splitter's position is the available pane; anything below it is the
    // on-hold pane.
    if (NotScheduledSplitter->UpperLeft()->ScreenToClient(ScreenPoint).Y < NotScheduledSplitter->Position())
    {
        return cardKeyword(KVAvailableExplorer, false, L"^availableforwork");
    }
    return cardKeyword(KVOnHoldExplorer, true, L"^onhold");
}
