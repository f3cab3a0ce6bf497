/*
 * Runs the Production Leveling Board window: it builds its toolbar, chart-and-grid split, menus
 * and legend in code, and creates its data module in FormCreate. RefreshGraph checks the start
 * date and horizon, asks the module to load the board, then walks days and their kanbans into
 * chart bars, each with its own info figure, and into a find list. FreeExtraInfos frees those
 * figures and find entries. Selecting a bar filters the module's grid to that day and kind, and
 * the grid's selected rows are summed into a move bar that is dragged to another day. Dropping it
 * sends the move through the scheduler assistant and reloads the board. Popup items open the line
 * balance dialog and the application's kanban detail and dependencies boards, which then follow
 * the grid's current row.
 */
#include "boards/KVProductionLevelingBoard_FRM.h"
#include "boards/KVCellSelection_DLG.h"
#include "boards/KVFindKanban_FRM.h"

#include "boards/KVSchedAssis_FRM.h"
#include "boards/KVSelectLineBalance_DLG.h"
#include "com/Bstr.h"
#include "framework/KVClient_FRM.h"
#include "framework/KVFctUtils_UNT.h"
#include "framework/KVGridColumnHelp.h"
#include "framework/KVMessages_UNT.h"
#include "framework/KVPictures_UNT.h"
#include "framework/KVResources_UNT.h"
#include "vcl/controls/Keyboard.h"
#include "vcl/db/TField.h"
#include "vcl/forms/Dialogs.h"
#include "vcl/forms/Forms.h"
#include "vcl/forms/TApplication.h"
#include "vcl/forms/TCursorScope.h"
#include "vcl/grids/TColumn.h"
#include "vcl/rtl/DateTime.h"
#include "vcl/rtl/NumberText.h"
#include "vcl/rtl/SysExceptions.h"

#include <cmath>
#include <random>
#include <tuple>

namespace
{
// Makes a flat 25 by 25 button placed 4 px down at Left in the toolbar. The form is its owner, so
// it is freed with the form.
TSpeedButton* ToolButton(TKVProductionLevelingBoardForm* Form, TWinControl* Parent, int Left,
                         const String& Hint, const String& Keyword)
{
    auto* button = new TSpeedButton(Form);
    button->SetParent(Parent);
    button->SetBounds(Left, 4, 25, 25);
    button->SetFlat(true);
    button->SetHint(Hint);
    button->HelpKeyword = Keyword;
    return button;
}

// Makes a caption placed 10 px down at Left, 90 px wide, owned by the form.
TLabel* ToolLabel(TKVProductionLevelingBoardForm* Form, TWinControl* Parent, int Left, const String& Text)
{
    auto* label = new TLabel(Form);
    label->SetParent(Parent);
    label->SetCaption(Text);
    label->SetBounds(Left, 10, 90, 14);
    return label;
}

// Appends the item to the end of Parent, so the order of calls sets the order of the menu.
TMenuItem* NewItem(TComponent* Owner, TMenuItem* Parent, const String& Caption)
{
    auto* item = new TMenuItem(Owner);
    item->SetCaption(Caption);
    Parent->Add(item);
    return item;
}

// A small flag picture of the grid's first column; none for a row without flag.
void DrawFlag(TBitmap& Picture, TColor Color)
{
    // The picture is 24 by 23; OneTimeKanbanDBGridDrawDataCell copies the inner rectangle
    // (1,1)-(23,22), so the outer pixel on each side is dropped.
    Picture.SetSize(24, 23);
    Picture.Canvas().Brush.Color = clWindow;
    Picture.Canvas().FillRect(Rect(0, 0, 24, 23));
    // clNone, given for NoneBtn, leaves only the window-coloured fill, so a row that is neither
    // late nor on hold shows a blank cell.
    if (Color != clNone)
    {
        Picture.Canvas().Brush.Color = Color;
        Picture.Canvas().Pen.Color = clBlack;
        Picture.Canvas().Ellipse(6, 5, 18, 17);
    }
}

// The chart's tile: a grey paper, on which the white of the replenishment share's hatch and of the
// move bar shows.
void DrawChartBackground(TBitmap& Picture)
{
    // The 8 by 8 tile repeats across the chart, so the single pixel of another colour at (4,4)
    // becomes a regular dot pattern.
    StartPicture(Picture, 8, 8, ChartPaperColor);
    Picture.Canvas().SetPixel(4, 4, TColor(0xC4BEB8));
}

// Turns hours into a fraction of a day before formatting: 36 hours is passed as 1.5.
String Duration(double Hours)
{
    String text;
    FormatDuration(2, text, Hours / 24);
    return text;
}

// Yields null both for a null Shape and for any shape that is not a bar, so callers only need one
// null check.
const TKVBarNode* AsBar(const TTreeNodeShape* Shape)
{
    return dynamic_cast<const TKVBarNode*>(Shape);
}

// Shared by the find dialog, when its selection carries no find entry, and by LocateKanban, when
// no bar has the kanban's date.
void ShowKanbanNotPresent()
{
    Application->MessageBox(LoadMessage(12006), L"", MB_OK | MB_ICONINFORMATION);
}
} // namespace

// BuildMenus must run after BuildChartAndGrid, because it attaches popups to OneTimeKanbanDBGrid
// and KVBarTree. The data module is not made here but in FormCreate, so no handler may reach
// dataModule_ before the form is created.
TKVProductionLevelingBoardForm::TKVProductionLevelingBoardForm(TComponent* AOwner) : TKVDataForm(AOwner)
{
    SetName(L"KVProductionLevelingBoardForm");
    SetCaption(L"Production Leveling Board");
    SetWidth(784);
    SetHeight(663);
    BuildToolBar();
    BuildChartAndGrid();
    BuildMenus();
    BuildLegend();
    OnCreate = Handler(this, &TKVProductionLevelingBoardForm::FormCreate);
}

// Passing false deletes each shape's Data and every find entry but leaves the shapes themselves in
// the chart.
TKVProductionLevelingBoardForm::~TKVProductionLevelingBoardForm()
{
    // FormDestroy: the bars' figures and the find entries belong to the window.
    FreeExtraInfos(false);
}

// Controls sit at fixed Left positions. HelpBtn starts at 740 and is moved to the right edge by
// ToolBarPanelResize. FindBtn starts disabled until SetControlsState sees a cell and a non-empty
// find list. The capacity label and combo start hidden, and the combo starts disabled.
void TKVProductionLevelingBoardForm::BuildToolBar()
{
    ToolBarPanel = new TPanel(this);
    ToolBarPanel->SetName(L"ToolBarPanel");
    ToolBarPanel->SetParent(this);
    ToolBarPanel->SetAlign(alTop);
    ToolBarPanel->SetHeight(34);
    ToolBarPanel->SetShowHint(true);
    ToolBarPanel->OnResize = Handler(this, &TKVProductionLevelingBoardForm::ToolBarPanelResize);

    RefreshBtn = ToolButton(this, ToolBarPanel, 4, L"Refresh", L"^refresh");
    RefreshBtn->SetName(L"RefreshBtn");
    RefreshBtn->SetNumGlyphs(2);
    RefreshBtn->OnClick = Handler(this, &TKVProductionLevelingBoardForm::RefreshBtnClick);
    FindBtn = ToolButton(this, ToolBarPanel, 30, L"Find", L"^find");
    FindBtn->SetName(L"FindBtn");
    FindBtn->SetEnabled(false);
    SetToolGlyph(*FindBtn, tgFind);
    FindBtn->OnClick = Handler(this, &TKVProductionLevelingBoardForm::FindBtnClick);
    ToolLabel(this, ToolBarPanel, 64, L"Production Cell :");
    ProductionCellEdit = new TEdit(this);
    ProductionCellEdit->SetName(L"ProductionCellEdit");
    ProductionCellEdit->SetParent(ToolBarPanel);
    ProductionCellEdit->SetBounds(156, 6, 100, 21);
    ProductionCellEdit->SetReadOnly(true);
    ProductionCellEdit->HelpKeyword = L"^productioncell";
    ProductionCellBtn = ToolButton(this, ToolBarPanel, 258, L"Change current production cell", L"");
    ProductionCellBtn->SetName(L"ProductionCellBtn");
    ProductionCellBtn->SetCaption(L"...");
    ProductionCellBtn->OnClick = Handler(this, &TKVProductionLevelingBoardForm::ProductionCellBtnClick);
    ToolLabel(this, ToolBarPanel, 294, L"Horizon :");
    StartDatePicker = new TDateTimePicker(this);
    StartDatePicker->SetName(L"StartDatePicker");
    StartDatePicker->SetParent(ToolBarPanel);
    StartDatePicker->SetBounds(344, 6, 100, 21);
    StartDatePicker->SetHint(L"Horizon start date");
    StartDatePicker->HelpKeyword = L"^selecteddate";
    StartDatePicker->OnCloseUp = Handler(this, &TKVProductionLevelingBoardForm::StartDatePickerCloseUp);
    StartDatePicker->OnKeyPress = Handler(this, &TKVProductionLevelingBoardForm::StartDatePickerKeyPress);
    StartDatePicker->OnExit = Handler(this, &TKVProductionLevelingBoardForm::StartDatePickerExit);
    HorizonEdit = new TEdit(this);
    HorizonEdit->SetName(L"HorizonEdit");
    HorizonEdit->SetParent(ToolBarPanel);
    HorizonEdit->SetBounds(448, 6, 36, 21);
    // The default of 10 days lies within the 2 to 30 that RefreshGraph accepts.
    HorizonEdit->SetText(L"10");
    HorizonEdit->SetHint(L"Number of days");
    HorizonEdit->HelpKeyword = L"^horizon";
    HorizonEdit->OnKeyPress = Handler(this, &TKVProductionLevelingBoardForm::HorizonEditKeyPress);
    HorizonEdit->OnExit = Handler(this, &TKVProductionLevelingBoardForm::HorizonEditExit);
    CapacityLabel = ToolLabel(this, ToolBarPanel, 492, L"Capacity :");
    CapacityLabel->SetVisible(false);
    CapacityComboBox = new TComboBox(this);
    CapacityComboBox->SetName(L"CapacityComboBox");
    CapacityComboBox->SetParent(ToolBarPanel);
    CapacityComboBox->SetBounds(546, 6, 80, 21);
    // The item index is the capacity mode sent to GetGraphData and set back by
    // SetNavigationContext: 0 for Hours, 1 for Units.
    CapacityComboBox->Items().Add(L"Hours");
    CapacityComboBox->Items().Add(L"Units");
    CapacityComboBox->ItemsChanged();
    CapacityComboBox->SetItemIndex(0);
    CapacityComboBox->SetHint(L"Capacity display mode");
    CapacityComboBox->SetVisible(false);
    CapacityComboBox->SetEnabled(false);
    CapacityComboBox->OnChange = Handler(this, &TKVProductionLevelingBoardForm::CapacityComboBoxChange);
    // Typed keys are dropped, so the mode changes only by choosing from the list, and each change
    // triggers CapacityComboBoxChange.
    CapacityComboBox->OnKeyPress = Handler(this, &TKVProductionLevelingBoardForm::DiscardKeyPress);
    HelpBtn = ToolButton(this, ToolBarPanel, 740, L"What's this?", L"^help");
    HelpBtn->SetName(L"HelpBtn");
    SetToolGlyph(*HelpBtn, tgHelp);
    // The help button uses the base form's what's-this handler rather than one of this form's own.
    HelpBtn->OnClick = Handler<TKVDataForm>(this, &TKVDataForm::Whatsthat1Click);
}

// Splits the upper pane of LegendSplitter vertically: the chart with its own scrollbars above, and
// beneath it the kanban grid under a strip holding the select-all button. The chart starts at 68
// percent of the height, with the split held between 10 and 90 percent.
void TKVProductionLevelingBoardForm::BuildChartAndGrid()
{
    TWinControl* pane = LegendSplitter->UpperLeft();
    Splitter = new TRzSplitter(this);
    Splitter->SetName(L"Splitter");
    Splitter->SetParent(pane);
    Splitter->SetAlign(alClient);
    Splitter->SetOrientation(orVertical);
    Splitter->SetUsePercent(true);
    Splitter->SetPercentMin(10);
    Splitter->SetPercentMax(90);
    Splitter->SetPercent(68);
    Splitter->SetMarginMin(56);
    Splitter->SetMarginMax(56);
    Splitter->SetBarSize(3);

    Panel1 = new TPanel(this);
    Panel1->SetName(L"Panel1");
    Panel1->SetParent(Splitter->UpperLeft());
    Panel1->SetAlign(alClient);
    HorizScrollBar = new TScrollBar(this);
    HorizScrollBar->SetName(L"HorizScrollBar");
    HorizScrollBar->SetParent(Panel1);
    HorizScrollBar->SetKind(sbHorizontal);
    HorizScrollBar->SetAlign(alBottom);
    HorizScrollBar->SetEnabled(false);
    VertScrollBar = new TScrollBar(this);
    VertScrollBar->SetName(L"VertScrollBar");
    VertScrollBar->SetParent(Panel1);
    VertScrollBar->SetKind(sbVertical);
    VertScrollBar->SetAlign(alRight);
    VertScrollBar->SetVisible(false);
    KVBarTree = new TKVBarTree(this);
    KVBarTree->SetName(L"KVBarTree");
    KVBarTree->SetParent(Panel1);
    KVBarTree->SetAlign(alClient);
    KVBarTree->HelpKeyword = L"^graph";
    KVBarTree->AllowDelete = false;
    KVBarTree->AllowPanning = false;
    KVBarTree->AllowZoom = false;
    // The chart's built-in scrollbars are off; the two scrollbars made above are attached in their
    // place.
    KVBarTree->ScrollBarsVisible = false;
    KVBarTree->SelectedColor = clRed;
    KVBarTree->SetHorizScrollBar(HorizScrollBar);
    KVBarTree->SetVertiScrollBar(VertScrollBar);
    KVBarTree->SetShowHint(true);
    DrawChartBackground(KVBarTree->BackImage);
    KVBarTree->OnSelectShape = Handler(this, &TKVProductionLevelingBoardForm::KVBarTreeSelectShape);
    KVBarTree->OnUnSelectShape = Handler(this, &TKVProductionLevelingBoardForm::KVBarTreeUnSelectShape);
    KVBarTree->OnDragDrop = Handler(this, &TKVProductionLevelingBoardForm::KVBarTreeDragDrop);
    KVBarTree->OnDragOver = Handler(this, &TKVProductionLevelingBoardForm::KVBarTreeDragOver);
    KVBarTree->OnMouseUp = Handler(this, &TKVProductionLevelingBoardForm::KVBarTreeMouseUp);
    KVBarTree->OnGetHint = Handler(this, &TKVProductionLevelingBoardForm::KVBarTreeGetHint);
    KVBarTree->OnDropBar = Handler(this, &TKVProductionLevelingBoardForm::KVBarTreeDropBar);
    KVBarTree->OnEndDropBar = Handler(this, &TKVProductionLevelingBoardForm::FormEndDropBar);

    GridPanel = new TPanel(this);
    GridPanel->SetName(L"GridPanel");
    GridPanel->SetParent(Splitter->LowerRight());
    GridPanel->SetAlign(alClient);
    SelectAllPanel = new TPanel(this);
    SelectAllPanel->SetName(L"SelectAllPanel");
    SelectAllPanel->SetParent(GridPanel);
    SelectAllPanel->SetAlign(alTop);
    SelectAllPanel->SetHeight(27);
    ToggleCheckButton = new TSpeedButton(this);
    ToggleCheckButton->SetName(L"ToggleCheckButton");
    ToggleCheckButton->SetParent(SelectAllPanel);
    ToggleCheckButton->SetBounds(4, 2, 90, 23);
    ToggleCheckButton->SetCaption(L"Select All ");
    ToggleCheckButton->SetLayout(blGlyphRight);
    SetToolGlyph(*ToggleCheckButton, tgSelectAll);
    ToggleCheckButton->SetHint(L"Check/Uncheck All");
    ToggleCheckButton->HelpKeyword = L"^selectall";
    ToggleCheckButton->SetEnabled(false);
    ToggleCheckButton->OnClick = Handler(this, &TKVProductionLevelingBoardForm::ToggleCheckButtonClick);
    // The three flag buttons stay hidden and only carry pictures: OneTimeKanbanDBGridDrawDataCell
    // copies a flag's glyph into each row's flag cell.
    const std::tuple<TSpeedButton**, const wchar_t*, TColor> flags[] = {
        {&LateBtn, L"LateBtn", clRed}, {&OnHoldBtn, L"OnHoldBtn", clYellow}, {&NoneBtn, L"NoneBtn", clNone}};
    for (const auto& [button, name, colour] : flags)
    {
        *button = new TSpeedButton(this);
        (*button)->SetName(name);
        (*button)->SetParent(SelectAllPanel);
        (*button)->SetVisible(false);
        DrawFlag((*button)->Glyph(), colour);
    }

    OneTimeKanbanDS = new TDataSource(this);
    OneTimeKanbanDS->SetName(L"OneTimeKanbanDS");
    OneTimeKanbanDS->OnDataChange = Handler(this, &TKVProductionLevelingBoardForm::OneTimeKanbanDSDataChange);
    OneTimeKanbanDBGrid = new TKVDBGrid(this);
    OneTimeKanbanDBGrid->SetName(L"OneTimeKanbanDBGrid");
    OneTimeKanbanDBGrid->SetParent(GridPanel);
    OneTimeKanbanDBGrid->SetAlign(alClient);
    // dgMultiSelect lets SelectedRows hold several bookmarks; DoUpdateSelectedCapacity sums them
    // into the move bar and writes their kanbans into the module's move lists.
    OneTimeKanbanDBGrid->SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines |
                                    dgTabs | dgRowSelect | dgConfirmDelete | dgCancelOnExit | dgMultiSelect);
    OneTimeKanbanDBGrid->ReadOnly = true;
    OneTimeKanbanDBGrid->SetDataSource(OneTimeKanbanDS);
    OneTimeKanbanDBGrid->OnCellClick =
        Handler(this, &TKVProductionLevelingBoardForm::OneTimeKanbanDBGridCellClick);
    OneTimeKanbanDBGrid->OnDrawDataCell =
        Handler(this, &TKVProductionLevelingBoardForm::OneTimeKanbanDBGridDrawDataCell);
    OneTimeKanbanDBGrid->OnMouseDown = Handler(this, &TKVProductionLevelingBoardForm::KanbanDBGridMouseDown);
    OneTimeKanbanDBGrid->OnMouseUp = Handler(this, &TKVProductionLevelingBoardForm::KanbanDBGridMouseUp);
}

// File1 and MainMenu belong to the base form. Both line balance items share one handler, which
// tells them apart by Sender. The Tests menu starts hidden; the OnTagChange handler set in
// FormCreate shows it while the chart's Tag is non-zero.
void TKVProductionLevelingBoardForm::BuildMenus()
{
    File1->OnClick = Handler(this, &TKVProductionLevelingBoardForm::File1Click);
    LineBalanceSeparator = NewItem(this, File1, L"-");
    ChangeLineBalanceMenu = NewItem(this, File1, L"Change line balance...");
    ChangeLineBalanceMenu->SetName(L"ChangeLineBalanceMenu");
    ChangeLineBalanceMenu->OnClick =
        Handler(this, &TKVProductionLevelingBoardForm::ChangeLineBalanceMenuClick);
    Tests1 = NewItem(this, MainMenu->Items(), L"Tests");
    Tests1->SetVisible(false);
    RandomKanbanSelect1 = NewItem(this, Tests1, L"Random Kanban Select");
    RandomKanbanSelect1->SetShortCut(ShortCut(L'1', {ssShift, ssCtrl, ssAlt}));
    RandomKanbanSelect1->OnClick = Handler(this, &TKVProductionLevelingBoardForm::RandomKanbanSelect1Click);

    NavigatePopupMenu = new TPopupMenu(this);
    NavigatePopupMenu->SetName(L"NavigatePopupMenu");
    NavigatePopupMenu->OnPopup = Handler(this, &TKVProductionLevelingBoardForm::NavigatePopupMenuPopup);
    DependenciesMenu = NewItem(this, NavigatePopupMenu->Items(), L"View Kanban Dependencies...");
    DependenciesMenu->SetName(L"DependenciesMenu");
    DependenciesMenu->OnClick = Handler(this, &TKVProductionLevelingBoardForm::DependenciesMenuClick);
    DetailsMenu = NewItem(this, NavigatePopupMenu->Items(), L"View Kanban Details...");
    DetailsMenu->SetName(L"DetailsMenu");
    DetailsMenu->OnClick = Handler(this, &TKVProductionLevelingBoardForm::DetailsMenuClick);
    OneTimeKanbanDBGrid->SetPopupMenu(NavigatePopupMenu);
    GraphPopupMenu = new TPopupMenu(this);
    GraphPopupMenu->SetName(L"GraphPopupMenu");
    GraphPopupMenu->OnPopup = Handler(this, &TKVProductionLevelingBoardForm::GraphPopupMenuPopup);
    ChangeLineBalance2Menu = NewItem(this, GraphPopupMenu->Items(), L"Change Line Balance...");
    ChangeLineBalance2Menu->SetName(L"ChangeLineBalance2Menu");
    ChangeLineBalance2Menu->OnClick =
        Handler(this, &TKVProductionLevelingBoardForm::ChangeLineBalanceMenuClick);
    KVBarTree->SetPopupMenu(GraphPopupMenu);
}

// One table pairs each supplier status with its caption and picture name. It feeds both the
// legend's sections and the pictures filled into LegendPictures, so the two stay in step.
void TKVProductionLevelingBoardForm::BuildLegend()
{
    static constexpr TKVLegendStatus supplierRows[] = {{kvksEmpty, L"To be release", L"ToBeRelease"},
                                                       {kvksReleased, L"Released", L"Released"},
                                                       {kvksInProcess, L"In process", L"InProcess"},
                                                       {kvksShipped, L"Shipped", L"Shipped"},
                                                       {kvksCompleted, L"Available", L"Available"}};
    TKVStatusLegend legend(this, LegendSplitter->LowerRight());
    LegendPanel = legend.Panel;
    KindCaptionsImage = legend.AddKindCaptions(L"One-time", L"Replenishment", L"KindCaptionsImage");
    legend.AddStatusSections(L"Production Kanbans", L"Supplier Kanbans", true, supplierRows, LegendPictures);
    TKVStatusLegend::FillPictures(LegendPictures, supplierRows);
}

// Creates the data module and binds the grid's data source to its GridDataset, so GridOpen is
// false until this runs. The module's stale signal drives the refresh button's flashing. The
// chart's validation question is answered by validating_, which KVBarTreeDropBar sets only while a
// move is in progress. findList_ is created here, so FreeExtraInfos checks it for null.
void TKVProductionLevelingBoardForm::FormCreate(TObject* /*Sender*/)
{
    KVBarTree->SetLeftAxisText(CapacityComboBox->Text());
    dataModule_ = Forms::Create<TKVProductionLevelingBoardDatamodule>(this);
    dataModule_->OnNeedRefresh = [this](TObject*, bool Stale) { SetRefreshFlashing(Stale); };
    OneTimeKanbanDS->SetDataSet(dataModule_->GridDataset);
    // The time of day is dropped so that StartDatePickerCloseUp, which compares the floored picker
    // date with the module's StartDate, sees no change until the user picks another day.
    StartDatePicker->SetDate(std::floor(dataModule_->GetPDDate()));
    KVBarTree->OnTagChange = [this](TObject*) { Tests1->SetVisible(KVBarTree->GetTag() != 0); };
    KVBarTree->OnValidating = [this](TObject*, bool& Result) { Result = validating_; };
    findList_ = std::make_unique<TStringList>();
}

TKVDataModule* TKVProductionLevelingBoardForm::GetDataModule()
{
    return dataModule_;
}

// Turning ShowHint off and back on hides a hint that is currently showing.
void TKVProductionLevelingBoardForm::CancelHint()
{
    KVBarTree->SetShowHint(false);
    KVBarTree->SetShowHint(true);
}

String TKVProductionLevelingBoardForm::GetHelpSessionID()
{
    return L"/tovanierp/kv/planboard/productionlevelingboard";
}

// Fills the toolbar from another board's context, then loads at once; RefreshGraph throws if the
// date or horizon is out of range.
void TKVProductionLevelingBoardForm::SetNavigationContext(const String& AProductionCellID, int AMode,
                                                          TDateTime AStartDate, int AHorizon)
{
    ProductionCellEdit->SetText(AProductionCellID);
    // The Tag carries the cell type into GetGraphData; 10 is also the type for which
    // SetControlsState enables the capacity choice.
    ProductionCellEdit->Tag = 10;
    CapacityComboBox->SetItemIndex(AMode);
    StartDatePicker->SetDate(AStartDate);
    HorizonEdit->SetText(std::to_wstring(AHorizon));
    RefreshGraph();
}

// readOnlyMode_ keeps KanbanDBGridMouseDown from changing the selection or starting a drag; the
// chart gets its own read-only flag.
void TKVProductionLevelingBoardForm::SetReadOnly()
{
    readOnlyMode_ = true;
    KVBarTree->ReadOnly = true;
}

// True only when the grid is visible and bound to an open dataset; the dataset is null before
// FormCreate binds it.
bool TKVProductionLevelingBoardForm::GridOpen() const
{
    return OneTimeKanbanDBGrid->Visible() && OneTimeKanbanDS->DataSet() != nullptr &&
           OneTimeKanbanDS->DataSet()->Active();
}

// Loads the board for the toolbar's values and rebuilds the chart and the find list. The checks
// come first, so bad input throws before anything is cleared.
void TKVProductionLevelingBoardForm::RefreshGraph()
{
    const TDateTime start = StartDatePicker->Date();
    // Dates outside 1970 to 2036 put the focus back on the picker and throw a loaded message.
    if (start < EncodeDate(1970, 1, 1) || start > EncodeDate(2036, 12, 31))
    {
        StartDatePicker->SetFocus();
        throw Exception(LoadMessage(12005));
    }
    // An empty horizon becomes 2, the smallest accepted value.
    if (HorizonEdit->Text().empty())
    {
        HorizonEdit->SetText(L"2");
    }
    const int horizon = StrToInt(HorizonEdit->Text());
    // The horizon must be between 2 and 30; for example, 31 focuses the edit and throws.
    if (horizon < 2 || horizon > 30)
    {
        HorizonEdit->SetFocus();
        throw Exception(LoadMessage(12040));
    }
    TCursorScope cursor(crHourGlass);
    SetControlsState(false);
    // The guard re-enables the controls and repaints the chart and grid even when GetGraphData or
    // the walk throws.
    struct Guard
    {
        TKVProductionLevelingBoardForm* form;
        ~Guard()
        {
            form->KVBarTree->Repaint();
            form->OneTimeKanbanDBGrid->Invalidate();
            form->SetControlsState(true);
        }
    } guard{this};

    // Before the chart is cleared, the move bar is dropped and the grid is closed (filter 1 with
    // date -1), so nothing still refers to the old days.
    KVBarTree->SetMoveBar(false, 0, -1);
    dataModule_->SetKanbanFilter(1, -1);
    ToggleCheckButton->SetEnabled(false);
    // Deletes the old shapes together with their info figures, and the old find entries.
    FreeExtraInfos(true);
    dataModule_->GetGraphData(ProductionCellEdit->Text(), static_cast<int>(ProductionCellEdit->Tag), start,
                              horizon, CapacityComboBox->ItemIndex());
    KVBarTree->SetLeftAxisText(CapacityComboBox->Text());
    // The chart takes the module's values rather than the controls'. HorizonEditExit and
    // StartDatePickerCloseUp compare against these loaded values.
    KVBarTree->SetStartDate(dataModule_->StartDate);
    KVBarTree->SetHorizon(dataModule_->Horizon);
    KVBarTree->CapacityMode = dataModule_->CapacityMode;
    while (dataModule_->NextDay())
    {
        const TKVProductionLevelingDayInfo& day = dataModule_->Day;
        const TDateTime date = std::floor(day.Date);
        // Each bar gets its own info object, which the chart holds through the shape's Data;
        // FreeExtraInfos deletes it.
        const auto info = [&day](double Available, double Required, double Consumed)
        {
            auto* data = new TKVProductionLevelingInfo;
            data->FlowLineCount = day.FlowLineCount;
            data->NetAvailable = Available;
            data->NetRequired = Required;
            data->Consumed = Consumed;
            return data;
        };
        TKVProductionLevelingInfo* oneTime = info(day.NetAvailableOT, day.NetRequiredOT, day.ConsumedOT);
        oneTime->PercentOfReplenishment = day.PercentOfReplenishment;
        oneTime->TotalCapacity = day.TotalCapacity;
        KVBarTree->AddOneTimeBar(date, day.TotRequiredOT, day.ConsumedOT, 1, oneTime);
        KVBarTree->AddReplenishmentBar(date, day.TotRequiredREP, day.ConsumedREP, 1,
                                       info(day.NetAvailableREP, day.NetRequiredREP, day.ConsumedREP));
        TKVProductionLevelingInfo* share = info(0, 0, 0);
        share->PercentOfReplenishment = day.PercentOfReplenishment;
        share->TotalCapacity = day.TotalCapacity;
        // The share bar's height is the replenishment part of the capacity: a capacity of 16 at 25
        // percent gives 4.
        KVBarTree->AddReplenishmentShareBar(date, day.TotalCapacity * day.PercentOfReplenishment / 100, 1,
                                            share);
        KVBarTree->AddTotalCapacityBar(date, day.TotalCapacity, 1,
                                       info(day.NetAvailable, day.NetRequired, day.Consumed));
        // Walks the kanbans of the day that NextDay has just read, and only those, before moving
        // on to the next day.
        while (dataModule_->NextKanban())
        {
            const TKVProductionLevelingKanban& kanban = dataModule_->Kanban;
            auto* found = new TKVFindInfos;
            found->Date = day.Date;
            // Both production and purchase one-time kinds count as one-time; LocateKanban uses
            // this flag to choose between the one-time and replenishment bars.
            found->IsOneTime = kanban.Kind == kvkkProductionOneTime || kanban.Kind == kvkkPurchaseOneTime;
            // The key is the id and sequence number joined by a slash, for example "K100/3". The
            // list owns each entry through its object, and FreeExtraInfos deletes them.
            findList_->AddObject(kanban.KanbanId + L"/" + std::to_wstring(kanban.SeqNo), found);
        }
    }
}

// Deletes every find entry and empties the list. Then, walking the chart's shapes from last to
// first, it deletes each shape's Data and nulls it so a later call cannot delete it twice; with
// ClearChart it also deletes the shape.
void TKVProductionLevelingBoardForm::FreeExtraInfos(bool ClearChart)
{
    if (ClearChart)
    {
        KVBarTree->Clear();
    }
    if (findList_)
    {
        for (int i = 0; i < findList_->Count(); ++i)
        {
            delete findList_->GetObject(i);
        }
        findList_->Clear();
    }
    for (int i = KVBarTree->ShapeCount() - 1; i >= 0; --i)
    {
        auto* node = static_cast<TKVTreeNodeShape*>(KVBarTree->Shapes(i));
        delete node->Data;
        node->Data = nullptr;
        if (ClearChart)
        {
            delete node;
        }
    }
}

// Disabled inputs are painted with clInactiveBorder so they look inactive. The capacity combo is
// enabled only for cell type 10 and only once the module exists. Find needs a chosen cell and at
// least one find entry.
void TKVProductionLevelingBoardForm::SetControlsState(bool Enabled)
{
    KVBarTree->SetShowHint(Enabled);
    ProductionCellEdit->SetEnabled(Enabled);
    ProductionCellBtn->SetEnabled(Enabled);
    CapacityComboBox->SetEnabled(Enabled && dataModule_ != nullptr && dataModule_->CellType == 10);
    StartDatePicker->SetEnabled(Enabled);
    HorizonEdit->SetEnabled(Enabled);
    for (TControl* control :
         std::initializer_list<TControl*>{ProductionCellEdit, CapacityComboBox, StartDatePicker, HorizonEdit})
    {
        control->SetColor(control->Enabled() ? clWindow : clInactiveBorder);
    }
    FindBtn->SetEnabled(Enabled && CellChosen() && findList_ && findList_->Count() > 0);
}

// Restores the connection first. Shift forces the net list refresh even when the board is stale.
// Without a chosen cell, nothing is loaded.
void TKVProductionLevelingBoardForm::RefreshBtnClick(TObject* /*Sender*/)
{
    ConnectAgainWhenLost();
    // A stale board is reloaded without asking the server to apply the ERP's changes again.
    if (IsShiftDown() || !IsRefreshFlashing())
    {
        dataModule_->ForceNetListRefresh();
    }
    if (CellChosen())
    {
        RefreshGraph();
    }
}

void TKVProductionLevelingBoardForm::CapacityComboBoxChange(TObject* /*Sender*/)
{
    RefreshGraph();
}

// Enter reloads when a cell is chosen. Any other key except a digit or backspace is dropped by
// setting Key to 0, so typed text stays numeric.
void TKVProductionLevelingBoardForm::HorizonEditKeyPress(TObject* /*Sender*/, wchar_t& Key)
{
    if (Key == L'\r')
    {
        if (CellChosen())
        {
            RefreshGraph();
        }
        return;
    }
    if (!(Key >= L'0' && Key <= L'9') && Key != L'\b')
    {
        Key = 0;
    }
}

// StrToIntDef gives -1 for text that is not a number, which differs from the module's horizon, so
// RefreshGraph runs and raises the error. The Enabled check keeps focus changes during a load,
// when SetControlsState has disabled the edit, from starting a second load.
void TKVProductionLevelingBoardForm::HorizonEditExit(TObject* /*Sender*/)
{
    if (CellChosen() && HorizonEdit->Enabled() &&
        StrToIntDef(HorizonEdit->Text(), -1) != dataModule_->Horizon)
    {
        RefreshGraph();
    }
}

void TKVProductionLevelingBoardForm::StartDatePickerKeyPress(TObject* Sender, wchar_t& Key)
{
    // A date is typed as well as picked; Enter takes it as a pick from the calendar does.
    if (Key == L'\r')
    {
        Key = 0;
        StartDatePickerCloseUp(Sender);
    }
}

// Leaving the picker counts as a pick; while a load has it disabled, nothing happens.
void TKVProductionLevelingBoardForm::StartDatePickerExit(TObject* Sender)
{
    if (StartDatePicker->Enabled())
    {
        StartDatePickerCloseUp(Sender);
    }
}

void TKVProductionLevelingBoardForm::StartDatePickerCloseUp(TObject* /*Sender*/)
{
    if (std::floor(StartDatePicker->Date()) != dataModule_->StartDate && CellChosen())
    {
        RefreshGraph();
    }
}

void TKVProductionLevelingBoardForm::DiscardKeyPress(TObject* /*Sender*/, wchar_t& Key)
{
    Key = 0;
}

// Keeps the help button 5 px from the toolbar's right edge: in a 784 px panel a 25 px button lands
// at Left 754.
void TKVProductionLevelingBoardForm::ToolBarPanelResize(TObject* /*Sender*/)
{
    HelpBtn->SetLeft(ToolBarPanel->Width() - HelpBtn->Width() - 5);
}

// For a bar other than the move bar, the bar's kind and date become the module's filter, and a
// kind the module does not filter on leaves the grid empty. The first row starts selected, and the
// move bar is removed because its hours belonged to the previous selection. The grid is shown
// whichever shape was hit.
void TKVProductionLevelingBoardForm::KVBarTreeSelectShape(TObject* /*Sender*/, TTreeNodeShape* Shape)
{
    const TKVBarNode* bar = AsBar(Shape);
    if (bar != nullptr && !bar->IsMoveBar())
    {
        dataModule_->SetKanbanFilter(bar->Kind, bar->Date());
        TDataSet* grid = dataModule_->GridDataset;
        if (grid->Active() && !grid->Eof())
        {
            OneTimeKanbanDBGrid->SelectedRows().SetCurrentRowSelected(true);
        }
        KVBarTree->SetMoveBar(false, 0, -1);
    }
    OneTimeKanbanDBGrid->SetVisible(true);
    if (dataModule_->GridDataset->Active())
    {
        SetGridTitles();
    }
    ToggleCheckButton->SetEnabled(GridOpen());
}

// Closes the grid (filter 1 with date -1) and disables select-all whenever a bar loses the
// selection.
void TKVProductionLevelingBoardForm::KVBarTreeUnSelectShape(TObject* /*Sender*/, TTreeNodeShape* /*Shape*/)
{
    ToggleCheckButton->SetEnabled(false);
    dataModule_->SetKanbanFilter(1, -1);
}

// Captions come from loaded messages keyed by field name, and the flag column gets a blank
// caption. TIMEUNIT, LATE and ONHOLD stay in the dataset but are hidden, because
// DoUpdateSelectedCapacity and the flag drawing still read them.
void TKVProductionLevelingBoardForm::SetGridTitles()
{
    static const std::map<String, int> titles = {
        {L"KANBANID", 12048}, {L"SEQNO", 12047},        {L"QTYCOMPLETED", 12046},  {L"REMAININGQTY", 12114},
        {L"QUANTITY", 12045}, {L"DURATION", 12044},     {L"SCHEDULEDDATE", 12043}, {L"STARTDATE", 12042},
        {L"DUEDATE", 12041},  {L"KANBANSTATUS", 12058}, {L"ITEMCODE", 12037},      {L"PRIORITY", 12195}};
    TDBGridColumns& columns = OneTimeKanbanDBGrid->Columns();
    // One column per field the module shows, as it set them when it opened the rows.
    columns.RebuildColumns();
    for (int i = 0; i < columns.Count(); ++i)
    {
        TColumn* column = columns.Items(i);
        column->ReadOnly = true;
        const String& name = column->FieldName();
        const auto title = titles.find(name);
        if (title != titles.end())
        {
            column->Title.Caption = LoadMessage(title->second);
        }
        else if (name == L"CALC_FLAG")
        {
            column->Title.Caption = L" ";
        }
        if (name == L"TIMEUNIT" || name == L"LATE" || name == L"ONHOLD")
        {
            column->SetVisible(false);
        }
    }
    OneTimeKanbanDBGrid->LayoutChanged();
}

// Only the flag field is drawn here; every other cell uses the default drawing. On hold is checked
// before late, so a row that is both shows the on-hold flag.
void TKVProductionLevelingBoardForm::OneTimeKanbanDBGridDrawDataCell(TObject* /*Sender*/, const TRect& Rect,
                                                                     TField* Field, TGridDrawState State)
{
    if (Field->Name() != L"GridDatasetCALC_FLAG")
    {
        OneTimeKanbanDBGrid->DefaultDrawDataCell(Rect, Field, State);
        return;
    }
    TDataSet* rows = Field->DataSet();
    TSpeedButton* picture = NoneBtn;
    if (rows->FieldByName(L"ONHOLD")->AsInteger() == 1)
    {
        picture = OnHoldBtn;
    }
    else if (rows->FieldByName(L"LATE")->AsInteger() == 1)
    {
        picture = LateBtn;
    }
    OneTimeKanbanDBGrid->Canvas().CopyRect(Rect, picture->Glyph().Canvas(), ::Rect(1, 1, 23, 22));
}

// Rebuilds the move lists and the move bar from the grid's selected rows. Clearing the lists first
// means every early return leaves no kanbans for a move. The rows are read through CloneDataset,
// so the grid's own cursor does not move.
void TKVProductionLevelingBoardForm::DoUpdateSelectedCapacity()
{
    dataModule_->KanbanIdList.clear();
    dataModule_->SeqNoList.clear();
    const TKVBarNode* first = AsBar(KVBarTree->SelectedFirst());
    if (!dataModule_->GridDataset->Active() || first == nullptr ||
        (first->Kind != bkOneTime && first->Kind != bkReplenishment))
    {
        return;
    }
    TDataSet* clone = dataModule_->CloneDataset;
    clone->Open();
    double hours = 0;
    try
    {
        TBookmarkList& selection = OneTimeKanbanDBGrid->SelectedRows();
        // The two lists are built in the same loop with the same separator rule, so the nth id
        // pairs with the nth sequence number.
        for (int i = selection.Count() - 1; i >= 0; --i)
        {
            clone->GotoBookmark(selection.Items(i));
            const String separator = dataModule_->KanbanIdList.empty() ? String() : String(L",");
            dataModule_->KanbanIdList += separator + clone->FieldByName(L"KANBANID")->AsString();
            dataModule_->SeqNoList += separator + clone->FieldByName(L"SEQNO")->AsString();
            const double duration = clone->FieldByName(L"DURATION")->AsFloat();
            // A time unit of 1 means minutes and 2 means hours: selecting rows of 90 minutes and 2
            // hours gives 1.5 + 2 = 3.5 hours on the move bar. Any other unit throws.
            switch (clone->FieldByName(L"TIMEUNIT")->AsInteger())
            {
            case 1:
                hours += duration / 60;
                break;
            case 2:
                hours += duration;
                break;
            default:
                throw Exception(L"Invalid time unit");
            }
        }
    }
    catch (...)
    {
        // The clone is closed on any exception before it propagates, so it is never left open.
        clone->Close();
        throw;
    }
    clone->Close();
    // The move bar is drawn on the grid's day with the summed hours, as one-time or replenishment
    // according to the first selected bar.
    KVBarTree->SetMoveBar(first->Kind == bkOneTime, dataModule_->FilterDate, hours);
}

// Selects every row of the grid, then recomputes the move bar. DisableControls stops the grid from
// repainting on each step, and controls are re-enabled even if the walk throws.
void TKVProductionLevelingBoardForm::ToggleCheckButtonClick(TObject* /*Sender*/)
{
    TDataSet* rows = dataModule_->GridDataset;
    rows->DisableControls();
    try
    {
        for (rows->First(); !rows->Eof(); rows->Next())
        {
            OneTimeKanbanDBGrid->SelectedRows().SetCurrentRowSelected(true);
        }
    }
    catch (...)
    {
        rows->EnableControls();
        throw;
    }
    rows->EnableControls();
    DoUpdateSelectedCapacity();
}

// Focus comes first so the grid takes the click. Without Ctrl or Shift the old selection is
// cleared and only the current row stays selected. A drag starts, after 3 pixels of movement, only
// when rows are selected and a move bar exists. In read-only mode the selection is left alone, but
// the move lists and bar are still recomputed.
void TKVProductionLevelingBoardForm::KanbanDBGridMouseDown(TObject* /*Sender*/, TMouseButton Button,
                                                           TShiftState Shift, int /*X*/, int /*Y*/)
{
    OneTimeKanbanDBGrid->SetFocus();
    if (!readOnlyMode_ && Button == mbLeft)
    {
        if (!Shift.Contains(ssCtrl) && !Shift.Contains(ssShift))
        {
            OneTimeKanbanDBGrid->SelectedRows().Clear();
        }
        OneTimeKanbanDBGrid->SelectedRows().SetCurrentRowSelected(true);
        if (OneTimeKanbanDBGrid->SelectedRows().Count() > 0 && KVBarTree->HasMoveBar())
        {
            OneTimeKanbanDBGrid->BeginDrag(false, 3);
        }
    }
    DoUpdateSelectedCapacity();
}

void TKVProductionLevelingBoardForm::OneTimeKanbanDBGridCellClick(TColumn* /*Column*/)
{
    DoUpdateSelectedCapacity();
}

// A left click anywhere on the chart except on the move bar removes the move bar.
void TKVProductionLevelingBoardForm::KVBarTreeMouseUp(TObject* /*Sender*/, TMouseButton Button, TShiftState,
                                                      int X, int Y)
{
    if (Button != mbLeft)
    {
        return;
    }
    const TKVBarNode* bar = AsBar(KVBarTree->ShapeAt(X, Y));
    if (bar == nullptr || !bar->IsMoveBar())
    {
        KVBarTree->SetMoveBar(false, 0, -1);
    }
}

// Only a drag coming from the kanban grid may be dropped on the chart.
void TKVProductionLevelingBoardForm::KVBarTreeDragOver(TObject* /*Sender*/, TObject* Source, int, int,
                                                       TDragState, bool& Accept)
{
    Accept = Source == OneTimeKanbanDBGrid;
}

// Drops the move bar on the date under the pointer, then reloads the board whatever the outcome.
void TKVProductionLevelingBoardForm::KVBarTreeDragDrop(TObject* /*Sender*/, TObject* /*Source*/, int X,
                                                       int /*Y*/)
{
    KVBarTree->DropMoveBar(KVBarTree->XToDate(X));
    RefreshGraph();
}

// Restores hints and reloads; this is the reload that shows what the server holds after a move.
void TKVProductionLevelingBoardForm::FormEndDropBar(TObject* /*Sender*/)
{
    KVBarTree->SetShowHint(true);
    RefreshGraph();
}

// Refuses the drop by default. validating_ stays true while the move is sent and the assistant
// runs, and the guard resets it and repaints the chart even on an exception.
void TKVProductionLevelingBoardForm::KVBarTreeDropBar(TObject* /*Sender*/, TKVBarNode* /*AFromNode*/,
                                                      TKVBarNode* AToNode, bool& AAccept)
{
    AAccept = false;
    {
        TCursorScope cursor(crHourGlass);
        validating_ = true;
        struct Guard
        {
            TKVProductionLevelingBoardForm* form;
            ~Guard()
            {
                form->KVBarTree->Repaint();
                form->validating_ = false;
            }
        } guard{this};
        KVBarTree->SetShowHint(false);
        const std::optional<int> handle = dataModule_->ChangeDateofSelectedKanban(AToNode->Date());
        if (!handle)
        {
            return; // not sent: the reload at the drag's end shows what the server holds
        }
        // The assistant is placed at the screen centre of this window.
        const TPoint centre = ClientToScreen(Point(ClientWidth() / 2, ClientHeight() / 2));
        String result;
        // When the RunSchedulerAssistant hook is set it replaces the modal assistant window;
        // either way, the result text and the accept flag come back the same way.
        if (RunSchedulerAssistant)
        {
            AAccept = RunSchedulerAssistant(*handle, centre, result);
        }
        else
        {
            std::unique_ptr<TKVSchedulerAssistantForm> assistant(
                Forms::Create<TKVSchedulerAssistantForm>(this));
            AAccept = assistant->Execute(*handle, centre) == mrOk;
            result = assistant->Result;
        }
        // A non-empty result goes to the module, which shows the refusal's reason.
        if (!result.empty())
        {
            dataModule_->ChangeDateDone(result);
        }
    }
    // Runs after the inner block, so the hourglass and validating_ are already restored when the
    // confirmation box appears.
    if (AAccept)
    {
        Application->MessageBox(LoadMessage(12057), L"", MB_OK | MB_ICONINFORMATION);
    }
}

// Builds the hint from the bar's info figure, with hours formatted as durations and the bar's code
// as the date. A bar without info shows only its title. Move bars show their own value, and the
// share bar shows the percentage along with its capacity part.
void TKVProductionLevelingBoardForm::KVBarTreeGetHint(TObject* /*Sender*/, TTreeNodeShape* ANode,
                                                      TStringList* AHintString)
{
    const TKVBarNode* bar = AsBar(ANode);
    AHintString->Clear();
    if (bar == nullptr)
    {
        return;
    }
    const auto* data = dynamic_cast<const TKVProductionLevelingInfo*>(bar->Data);
    const String date = bar->Code();
    const auto figures = [&](int Title)
    {
        AHintString->Add(LoadMessage(Title));
        if (data == nullptr)
        {
            return;
        }
        AHintString->Add(LoadMessage(12051) + Duration(data->NetRequired));
        AHintString->Add(LoadMessage(12014) + Duration(data->NetAvailable));
        AHintString->Add(LoadMessage(12117) + Duration(data->Consumed));
        AHintString->Add(date);
        AHintString->Add(LoadMessage(12052) + std::to_wstring(data->FlowLineCount));
    };
    switch (bar->Kind)
    {
    case bkReplenishment:
        figures(12050);
        break;
    case bkOneTime:
        figures(12049);
        break;
    case bkTotalCapacity:
        figures(12053);
        break;
    case bkOneTimeMove:
    case bkReplenishmentMove:
        AHintString->Add(LoadMessage(bar->Kind == bkOneTimeMove ? 12055 : 12056));
        AHintString->Add(LoadMessage(12051) + Duration(bar->Value));
        AHintString->Add(date);
        break;
    case bkReplenishmentShare:
    {
        String percent;
        FormatNumber(data != nullptr ? data->PercentOfReplenishment : 0, percent);
        AHintString->Add(LoadMessage(12054));
        AHintString->Add(percent + L" %");
        AHintString->Add(LoadMessage(12051) + Duration(bar->Value));
        AHintString->Add(date);
        AHintString->Add(LoadMessage(12052) + std::to_wstring(data != nullptr ? data->FlowLineCount : 0));
        break;
    }
    default:
        break;
    }
}

// Reloads only when ChooseProductionCell reports a new choice.
void TKVProductionLevelingBoardForm::ProductionCellBtnClick(TObject* /*Sender*/)
{
    if (ChooseProductionCell(*ProductionCellEdit, *CapacityComboBox))
    {
        RefreshGraph();
    }
}

// The dialog lists the find entries; the chosen entry supplies the day and kind that LocateKanban
// needs. A selection with no entry shows the not-present message.
void TKVProductionLevelingBoardForm::FindBtnClick(TObject* /*Sender*/)
{
    std::unique_ptr<TKVFindKanbanForm> dialog(Forms::Create<TKVFindKanbanForm>(nullptr));
    dialog->AddKanbans(*findList_);
    if (dialog->Execute() != mrOk)
    {
        return;
    }
    if (auto* found = dynamic_cast<TKVFindInfos*>(dialog->SelectedObject()))
    {
        LocateKanban(dialog->SelectedKanbanId(), dialog->SelectedSequenceNumber(), found->IsOneTime,
                     found->Date);
    }
    else
    {
        ShowKanbanNotPresent();
    }
}

// Finds the bar of the kanban's kind whose date matches the entry's floored date, and selects it
// alone. It then steps the grid forward from the current row until the id and sequence number
// match, stopping at the end when none does.
void TKVProductionLevelingBoardForm::LocateKanban(const String& KanbanId, int SeqNo, bool IsOneTime,
                                                  TDateTime Date)
{
    TCursorScope cursor(crHourGlass);
    TKVBarNode* bar = nullptr;
    const int count = IsOneTime ? KVBarTree->OneTimeBarCount() : KVBarTree->ReplenishmentBarCount();
    for (int i = 0; i < count && bar == nullptr; ++i)
    {
        TKVBarNode* candidate = IsOneTime ? KVBarTree->OneTimeBar(i) : KVBarTree->ReplenishmentBar(i);
        // Find entries keep the day's unfloored date, while bars hold whole days, so the entry's
        // date is floored before comparing.
        if (candidate->Date() == std::floor(Date))
        {
            bar = candidate;
        }
    }
    if (bar == nullptr)
    {
        ShowKanbanNotPresent();
        return;
    }
    KVBarTree->ClearSelection();
    KVBarTree->Select(bar, false);
    TDataSet* rows = dataModule_->GridDataset;
    if (!rows->Active())
    {
        return;
    }
    rows->DisableControls();
    while (!rows->Eof() && !(rows->FieldByName(L"KANBANID")->AsString() == KanbanId &&
                             rows->FieldByName(L"SEQNO")->AsInteger() == SeqNo))
    {
        rows->Next();
    }
    rows->EnableControls();
}

void TKVProductionLevelingBoardForm::File1Click(TObject* /*Sender*/)
{
    // Recomputed each time the File menu opens: the item needs a chosen cell and a selected bar.
    ChangeLineBalanceMenu->SetEnabled(CellChosen() && KVBarTree->SelectedCount() > 0);
}

void TKVProductionLevelingBoardForm::GraphPopupMenuPopup(TObject* /*Sender*/)
{
    // The point of the click that opened the menu: where the mouse is now may be elsewhere.
    graphPopupPoint_ = GraphPopupMenu->PopupPoint;
    ChangeLineBalance2Menu->SetEnabled(CellChosen());
}

void TKVProductionLevelingBoardForm::NavigatePopupMenuPopup(TObject* /*Sender*/)
{
    // Both navigation items need an open grid, because they act on its current row.
    DependenciesMenu->SetEnabled(GridOpen());
    DetailsMenu->SetEnabled(GridOpen());
}

// From the main menu a selected bar is required, and its date is used. From the chart popup the
// date is taken at the click point and clamped: with StartDate 100 and Horizon 10, a click at 112
// becomes 110. The dialog is prefilled with the grid's current kanban, or else with the day's
// first kanban; if neither exists it is left empty. An OK or a board-changed refusal reloads the
// board.
void TKVProductionLevelingBoardForm::ChangeLineBalanceMenuClick(TObject* Sender)
{
    const bool fromChart = Sender == ChangeLineBalance2Menu;
    if (KVBarTree->SelectedCount() == 0 && !fromChart)
    {
        return;
    }
    std::unique_ptr<TKVSelectLineBalanceDLG> dialog(Forms::Create<TKVSelectLineBalanceDLG>(this));
    dialog->SetProductionCell(dataModule_->CellId);
    dialog->SetCellType(dataModule_->CellType);
    TDateTime date = 0;
    if (fromChart)
    {
        date = KVBarTree->XToDate(KVBarTree->ScreenToClient(graphPopupPoint_).X);
        date =
            std::min(std::max(date, dataModule_->StartDate), dataModule_->StartDate + dataModule_->Horizon);
    }
    else
    {
        date = static_cast<TKVTreeNodeShape*>(KVBarTree->SelectedFirst())->Date();
    }
    TDataSet* rows = dataModule_->GridDataset;
    if (rows->Active() && !rows->IsEmpty())
    {
        dialog->KanbanIDEdit->SetText(rows->FieldByName(L"KANBANID")->AsString());
        dialog->SeqNoEdit->SetValue(rows->FieldByName(L"SEQNO")->AsInteger());
        dialog->SetItem(rows->FieldByName(L"ITEMCODE")->AsString());
    }
    else if (dataModule_->FindDay(date) && dataModule_->NextKanban())
    {
        // The server marks the line balance in force by a kanban of the day: without a kanban of
        // the grid, the day's first one.
        dialog->KanbanIDEdit->SetText(dataModule_->Kanban.KanbanId);
        dialog->SeqNoEdit->SetValue(dataModule_->Kanban.SeqNo);
        dialog->SetItem(dataModule_->Kanban.Item);
    }
    dialog->TimeStamp = dataModule_->TimeStamp;
    dialog->Board = dataModule_;
    dialog->SetDate(date);
    KVBarTree->SetShowHint(false);
    bool reload = false;
    try
    {
        reload = dialog->Execute() == mrOk;
    }
    catch (const EOleSysError& error)
    {
        // Only the board-changed error is handled here; any other error propagates.
        if (error.ErrorCode != KVBoardChangedCode)
        {
            throw;
        }
        // Refused for a change the board does not show yet: the user reads why, and the next
        // choice starts from what the server holds.
        ShowRefusal({error.Message(), error.ErrorCode});
        reload = true;
    }
    if (reload)
    {
        RefreshGraph();
    }
    KVBarTree->SetShowHint(true);
}

namespace
{
// A kept board of the kanban views shows the grid's current kanban.
template <class Board> void NavigateToCurrentKanban(Board& Target, TDataSet& Rows)
{
    // The BSTR is freed whatever the call returns, and a failure is raised as an OLE error.
    BSTR id = SysAllocWide(Rows.FieldByName(L"KANBANID")->AsString());
    const HRESULT hr = Target.SetNavigationContext(id, Rows.FieldByName(L"SEQNO")->AsInteger());
    SysFreeString(id);
    if (FAILED(hr))
    {
        Ostrel_TLB::RaiseOleError(hr);
    }
}

// The interface of a board the application object made; the reference of the VARIANT is released.
template <class Board> ComPtr<Board> BoardOf(VARIANT& Made)
{
    // Leaves the pointer empty when the VARIANT holds no object or the interface is not supported.
    // Every object reference the VARIANT held is released, so only the reference from
    // QueryInterface is kept.
    ComPtr<Board> board;
    if (Made.vt == VT_DISPATCH && Made.pdispVal != nullptr)
    {
        Made.pdispVal->QueryInterface(Board::Iid, board.PutVoid());
        Made.pdispVal->Release();
    }
    return board;
}
} // namespace

void TKVProductionLevelingBoardForm::NavigateDetail()
{
    // Does nothing without a detail board or an open grid.
    if (DetailBoard && GridOpen())
    {
        NavigateToCurrentKanban(*DetailBoard.get(), *dataModule_->GridDataset);
    }
}

// The detail board is made once and kept. If BoardOf yields no interface, DetailBoard stays empty,
// and the next click tries to make it again.
void TKVProductionLevelingBoardForm::DetailsMenuClick(TObject* /*Sender*/)
{
    if (!DetailBoard)
    {
        // A detail board that cannot be made leaves the item without effect.
        const ComPtr<IKVPlandeck> application = GetApplication();
        VARIANT board;
        board.vt = VT_EMPTY;
        if (!application || FAILED(application->CreateKanbanDetailBoard(&board)))
        {
            return;
        }
        DetailBoard = BoardOf<IKVKanbanDetail>(board);
    }
    NavigateDetail();
}

// Unlike the detail board, a failure here throws. A board that was made is registered with the
// application before BoardOf takes over the reference.
void TKVProductionLevelingBoardForm::DependenciesMenuClick(TObject* /*Sender*/)
{
    if (!DependenciesBoard)
    {
        const ComPtr<IKVPlandeck> application = GetApplication();
        if (!application)
        {
            throw Exception(L"The Kanban Dependencies Board needs the application object");
        }
        VARIANT board;
        board.vt = VT_EMPTY;
        const HRESULT hr = application->CreateKanbanDependenciesBoard(&board);
        if (FAILED(hr))
        {
            Ostrel_TLB::RaiseOleError(hr);
        }
        if (board.vt == VT_DISPATCH && board.pdispVal != nullptr)
        {
            application->RegisterForm(board);
        }
        DependenciesBoard = BoardOf<IKVKanbanDependencies>(board);
    }
    if (DependenciesBoard && GridOpen())
    {
        NavigateToCurrentKanban(*DependenciesBoard.get(), *dataModule_->GridDataset);
    }
}

// Only a detail board that is visible follows the grid; a hidden one is not moved.
void TKVProductionLevelingBoardForm::DetailFollowsGrid()
{
    int16_t visible = 0;
    if (DetailBoard && SUCCEEDED(DetailBoard->get_Visible(&visible)) && visible != 0)
    {
        NavigateDetail();
    }
}

void TKVProductionLevelingBoardForm::KanbanDBGridMouseUp(TObject* /*Sender*/, TMouseButton, TShiftState, int,
                                                         int)
{
    DetailFollowsGrid();
}

// Rows without a kanban id, as in an empty grid, do not move the detail board.
void TKVProductionLevelingBoardForm::OneTimeKanbanDSDataChange(TObject* /*Sender*/, TField* /*Field*/)
{
    if (GridOpen() && !dataModule_->GridDataset->FieldByName(L"KANBANID")->IsNull())
    {
        DetailFollowsGrid();
    }
}

// Test helper: selects a random one-time bar with a non-zero value, then moves to a random row of
// the grid. The generator is seeded once. The ranges are inclusive, so 4 candidates give an index
// from 0 to 3.
void TKVProductionLevelingBoardForm::RandomKanbanSelect1Click(TObject* /*Sender*/)
{
    if (KVBarTree->ShapeCount() == 0)
    {
        return;
    }
    std::vector<TKVBarNode*> candidates;
    for (int i = 0; i < KVBarTree->OneTimeBarCount(); ++i)
    {
        if (KVBarTree->OneTimeBar(i)->Value != 0)
        {
            candidates.push_back(KVBarTree->OneTimeBar(i));
        }
    }
    if (candidates.empty())
    {
        return;
    }
    static std::mt19937 random{std::random_device{}()};
    KVBarTree->Select(candidates[std::uniform_int_distribution<size_t>(0, candidates.size() - 1)(random)],
                      true);
    TDataSet* rows = dataModule_->GridDataset;
    if (rows->Active() && rows->RecordCount() > 0)
    {
        rows->First();
        // Starts from the first row, so a draw of 0 stays on the first row.
        rows->MoveBy(std::uniform_int_distribution<int>(0, rows->RecordCount() - 1)(random));
    }
}

// Maps a screen point to a help keyword. Outside the legend splitter's area the base form decides.
// Above the split's position the chart answers by bar kind, in the select-all strip only the
// button has a keyword, and below that the grid column under the point decides.
String TKVProductionLevelingBoardForm::GetHelpContextAtPos(TControl* Control, TPoint ScreenPoint)
{
    const TPoint point = Control->ScreenToClient(ScreenPoint);
    const TPoint splitterOrigin = Control->ScreenToClient(LegendSplitter->ClientToScreen(Point(0, 0)));
    const TRect bounds = Rect(splitterOrigin.X, splitterOrigin.Y, splitterOrigin.X + LegendSplitter->Width(),
                              splitterOrigin.Y + LegendSplitter->Height());
    if (point.X < bounds.Left || point.X >= bounds.Right || point.Y < bounds.Top || point.Y >= bounds.Bottom)
    {
        return TKVDataForm::GetHelpContextAtPos(Control, ScreenPoint);
    }
    const int x = point.X - bounds.Left;
    const int y = point.Y - bounds.Top;
    if (y < Splitter->Position())
    {
        const TKVBarNode* bar = AsBar(KVBarTree->ShapeAt(x, y));
        if (bar == nullptr)
        {
            return KVBarTree->HelpKeyword;
        }
        // The upper CompletedHeight pixels of a bar count as its completed part: with Y1 200,
        // offset 0 and 30 completed, y from 170 down gets the completed keyword.
        const bool overCompleted = y >= bar->Y1 + KVBarTree->VertOffset() - bar->CompletedHeight;
        switch (bar->Kind)
        {
        case bkReplenishment:
            return overCompleted ? L"^replenishmentcompleted" : L"^replenishmentcapacityused";
        case bkOneTime:
            return overCompleted ? L"^onetimecompleted" : L"^onetimecapacityused";
        case bkOneTimeMove:
        case bkReplenishmentMove:
            return L"^selectedformove";
        case bkReplenishmentShare:
            return L"^percentofreplenishment";
        case bkTotalCapacity:
            return L"^totalcapacity";
        }
        return KVBarTree->HelpKeyword;
    }
    if (y < Splitter->Position() + SelectAllPanel->Height())
    {
        // Only a point strictly inside the button's horizontal span gets its keyword; the rest of
        // the strip gets an empty string.
        return x > ToggleCheckButton->Left() && x < ToggleCheckButton->Left() + ToggleCheckButton->Width()
                   ? ToggleCheckButton->HelpKeyword
                   : String();
    }
    static const std::map<String, String> keywords = {{L"KANBANID", L"^kanbanid"},
                                                      {L"SEQNO", L"^seqno"},
                                                      {L"QTYCOMPLETED", L"^qtycompleted"},
                                                      {L"REMAININGQTY", L"^remainingqty"},
                                                      {L"QUANTITY", L"^quantity"},
                                                      {L"DURATION", L"^duration"},
                                                      {L"SCHEDULEDDATE", L"^scheduleddate"},
                                                      {L"STARTDATE", L"^startdate"},
                                                      {L"DUEDATE", L"^duedate"},
                                                      {L"KANBANSTATUS", L"^status"},
                                                      {L"ITEMCODE", L"^item"}};
    // PRIORITY and the flag column have no entry in the table; the grid's own keyword is passed as
    // the last argument.
    return GridColumnKeyword(*OneTimeKanbanDBGrid, x, 10, keywords, OneTimeKanbanDBGrid->HelpKeyword);
}
