/*
 * Builds and drives the Kanban Status Board window: a toolbar, a grid of line titles and a graph
 * of kanban cards side by side on a splitter, and a status legend below. The constructor creates
 * every control in code, and Created links the data module's stale check to the refresh button,
 * loads the legend pictures and runs the first load. RefreshGraph resets the data module for the
 * current view mode and category mask, then walks its loops and kanbans into graph lines and
 * nodes. FillGrid copies the visible lines into grid rows and FitColumns sizes the columns. During
 * long loads LetEventsIn lets window messages through; the shared alive_ flag stops the walk if
 * the window is destroyed meanwhile, and loading_ blocks a second load and postpones closing.
 */
#include "boards/KVKanbanStatusBoard_FRM.h"

#include "boards/KVCategories_DLG.h"
#include "boards/KVFindKanban_FRM.h"
#include "boards/KVSupplierCellSelection_DLG.h"
#include "com/Bstr.h"
#include "framework/KVClassTrace.h"
#include "framework/KVClient_FRM.h"
#include "framework/KVGridColumnHelp.h"
#include "framework/KVMessages_UNT.h"
#include "framework/KVPictures_UNT.h"
#include "framework/KVResources_UNT.h"
#include "vcl/controls/Keyboard.h"
#include "vcl/forms/Dialogs.h"
#include "vcl/forms/Forms.h"
#include "vcl/forms/TApplication.h"
#include "vcl/forms/TCursorScope.h"
#include "vcl/graphics/TCanvas.h"
#include "vcl/rtl/VclString.h"

#include <algorithm>
#include <map>
#include <optional>

namespace
{
// Scoped trace under the class name; each handler opens a Scope, and RefreshGraph also marks its
// stages with Step.
const TKVClassTrace Trace(L"TKVKanbanStatusBoardForm");
// Looked up in ColumnTitles by RefreshGridHeader; if no title equals this text exactly, IndexOf
// gives -1 and the part-number column's width is left alone.
const wchar_t* const SupplierPartNumberTitle = L"Supplier Part Number";

// The button is owned by the form and freed with it. Each button is 28x28 at top 3 with a flat
// look and its hint shown. The callers place them 32 px apart (4, 36, 68, 100), leave a wider gap
// before the two mode buttons (140, 172), and put the help button at 660.
TSpeedButton* ToolButton(TKVKanbanStatusBoardForm* prmForm, TPanel* prmPanel, const wchar_t* prmName,
                         const wchar_t* prmCaption, const wchar_t* prmHint, const wchar_t* prmKeyword,
                         int prmLeft)
{
    auto* button = new TSpeedButton(prmForm);
    button->SetName(prmName);
    button->SetParent(prmPanel);
    button->SetBounds(prmLeft, 3, 28, 28);
    button->SetFlat(true);
    button->SetCaption(prmCaption);
    button->SetHint(prmHint);
    button->SetShowHint(true);
    button->HelpKeyword = prmKeyword;
    return button;
}

struct TitleKeyword
{
    const wchar_t* Title;
    const wchar_t* Keyword;
};

// GetHelpContextAtPos compares a header cell's text with each Title exactly. A column whose header
// matches no Title keeps the grid's own help keyword, because the headers come from LoadMessage
// and not from these literals.
constexpr TitleKeyword ColumnKeywords[] = {{L"Supplying Source", L"^supplyingsource"},
                                           {L"Supplier", L"^supplier"},
                                           {L"Production Cell", L"^productioncell"},
                                           {L"Destination", L"^destination"},
                                           {L"Item", L"^item"},
                                           {L"Description", L"^description"},
                                           {L"Supplier Part Number", L"^supplierpartnumber"}};

// Each entry pairs a status with a caption and a picture name. The same array goes to
// AddStatusSections in BuildLegend and to FillPictures in LoadLegendImages, so the legend and the
// card bitmaps list the same statuses in the same order.
constexpr TKVLegendStatus PurchaseEntries[] = {{kvksEmpty, L"Empty", L"ToBeRelease"},
                                               {kvksReleased, L"Released", L"Released"},
                                               {kvksInProcess, L"In process", L"InProcess"},
                                               {kvksShipped, L"Shipped", L"Shipped"},
                                               {kvksCompleted, L"Available", L"Available"}};
// The graph's tile: white with a faint dot, so the bands between the dotted lines read as paper.
void DrawBackground(TBitmap& prmBitmap)
{
    // On a 31x31 tile, (15, 15) is the centre pixel, so the dot repeats every 31 px once the tile
    // is laid across the graph.
    StartPicture(prmBitmap, 31, 31);
    prmBitmap.Canvas().SetPixel(15, 15, TColor(0xE0E0E0));
}

// The picture the Ctrl+Shift+Alt click tiles behind the lines: the four status colours in stripes.
void DrawHiddenPicture(TBitmap& prmBitmap)
{
    prmBitmap.SetSize(215, 129);
    TCanvas& canvas = prmBitmap.Canvas();
    // All four colours are taken with the replenishment kind; the order here is the top-to-bottom
    // order of the bands.
    const TKVKanbanStatus statuses[] = {kvksEmpty, kvksReleased, kvksInProcess, kvksCompleted};
    for (int i = 0; i < 4; ++i)
    {
        canvas.Brush.Color = KanbanStatusColor(statuses[i], kvkkProductionReplenishment);
        canvas.Brush.Style = bsSolid;
        // Bands are 33 px tall: 0-33, 33-66, 66-99, then 99-132, which std::min cuts to 129, so
        // the last band is 30 px and stays inside the 129-pixel bitmap.
        canvas.FillRect(Rect(0, i * 33, 215, std::min(129, (i + 1) * 33)));
    }
}

// The find dialog with every kanban listed; true and the choice after OK.
bool RunFindKanbanDialog(TKVKanbanStatusBoardForm* prmBoard,
                         const std::vector<std::pair<String, int>>& prmKanbans, String& prmId,
                         int& prmSequence)
{
    // The unique_ptr frees the dialog on both returns, so the selection must be read before the
    // function ends.
    std::unique_ptr<TKVFindKanbanForm> dialog(Forms::Create<TKVFindKanbanForm>(prmBoard));
    for (const auto& [id, sequence] : prmKanbans)
    {
        // The dialog receives the kanbans in the caller's order, which KanbansInDisplayOrder makes
        // line by line and card by card.
        dialog->AddKanban(id, sequence);
    }
    if (dialog->Execute() != mrOk)
    {
        return false;
    }
    prmId = dialog->SelectedKanbanId();
    prmSequence = dialog->SelectedSequenceNumber();
    return true;
}
} // namespace

// Only builds controls; no data is loaded until Created runs RefreshGraph. The new grid, splitter
// and graph are placed inside the panes of LegendSplitter.
TKVKanbanStatusBoardForm::TKVKanbanStatusBoardForm(TComponent* AOwner) : TKVDataForm(AOwner)
{
    // The refresh glyphs, the status bitmaps and the legend are drawn from the client's pictures.
    RegisterKVResources();
    // First, so that the class context can put the persisted filters into it.
    dataModule_ = Forms::Create<TKVKanbanStatusDataModule>(nullptr);

    SetCaption(L"Kanban Status Board");
    SetConstraints(TSizeConstraints{0, 540, 0, 0});
    SetShowHint(true);

    // The toolbar is 34 px high, which leaves room for the 28 px buttons placed at top 3.
    ToolbarPanel = new TPanel(this);
    ToolbarPanel->SetName(L"ToolbarPanel");
    ToolbarPanel->SetParent(this);
    ToolbarPanel->SetAlign(alTop);
    ToolbarPanel->SetHeight(34);
    ToolbarPanel->SetBevelOuter(bvNone);
    ToolbarPanel->OnResize = Handler(this, &TKVKanbanStatusBoardForm::ToolbarPanelResize);
    RefreshBtn = ToolButton(this, ToolbarPanel, L"RefreshBtn", L"", L"Refresh", L"^refresh", 4);
    FindSpeedButton = ToolButton(this, ToolbarPanel, L"FindSpeedButton", L"", L"Find kanban", L"^find", 36);
    FilterSpeedButton = ToolButton(this, ToolbarPanel, L"FilterSpeedButton", L"",
                                   L"Filter by production cell/supplier", L"^filtersupplyingsource", 68);
    CategorySpeedButton = ToolButton(this, ToolbarPanel, L"CategorySpeedButton", L"",
                                     L"Filter by replenishment type", L"^filtercategory", 100);
    OneTimeModeSpeedButton = ToolButton(this, ToolbarPanel, L"OneTimeModeSpeedButton", L"",
                                        L"View one time kanbans", L"^viewonetime", 140);
    ReplenishmentModeSpeedButton = ToolButton(this, ToolbarPanel, L"ReplenishmentModeSpeedButton", L"",
                                              L"View replenishment kanbans", L"^viewreplenishment", 172);
    // The shared GroupIndex makes the two mode buttons act as a pair: pressing one releases the
    // other. Replenishment starts pressed, matching view 1 set in Created and the data module's
    // default Mode.
    OneTimeModeSpeedButton->GroupIndex = 1;
    ReplenishmentModeSpeedButton->GroupIndex = 1;
    ReplenishmentModeSpeedButton->SetDown(true);
    // 660 is only a starting position; ToolbarPanelResize keeps the button against the right edge
    // from then on.
    HelpBtn = ToolButton(this, ToolbarPanel, L"HelpBtn", L"", L"What's this?", L"", 660);
    RefreshBtn->OnClick = Handler(this, &TKVKanbanStatusBoardForm::RefreshBtnClick);
    FindSpeedButton->OnClick = Handler(this, &TKVKanbanStatusBoardForm::FindSpeedButtonClick);
    FilterSpeedButton->OnClick = Handler(this, &TKVKanbanStatusBoardForm::FilterSpeedButtonClick);
    CategorySpeedButton->OnClick = Handler(this, &TKVKanbanStatusBoardForm::CategorySpeedButtonClick);
    OneTimeModeSpeedButton->OnClick = Handler(this, &TKVKanbanStatusBoardForm::OneTimeModeSpeedButtonClick);
    ReplenishmentModeSpeedButton->OnClick =
        Handler(this, &TKVKanbanStatusBoardForm::ReplenishmentModeSpeedButtonClick);
    // The handler is bound to the base class's member, so the help click runs TKVDataForm's
    // what's-this mode.
    HelpBtn->OnClick = Handler(static_cast<TKVDataForm*>(this), &TKVDataForm::Whatsthat1Click);
    SetToolGlyph(*FindSpeedButton, tgFind);
    SetToolGlyph(*FilterSpeedButton, tgFilter);
    SetToolGlyph(*CategorySpeedButton, tgCategory);
    SetToolGlyph(*OneTimeModeSpeedButton, tgOneTime);
    SetToolGlyph(*ReplenishmentModeSpeedButton, tgReplenishment);
    SetToolGlyph(*HelpBtn, tgHelp);

    LegendSplitter->HelpKeyword = L"^legend";
    MainSplitter = new TRzSplitter(this);
    MainSplitter->SetName(L"MainSplitter");
    MainSplitter->SetParent(LegendSplitter->UpperLeft());
    MainSplitter->SetAlign(alClient);
    // The grid gets 35% of the width, and a drag can take it only to between 10% and 90%;
    // LoadClassContext then applies the persisted percentage.
    MainSplitter->SetUsePercent(true);
    MainSplitter->SetPercentMin(10);
    MainSplitter->SetPercentMax(90);
    MainSplitter->SetPercent(35);

    StringGrid = new TStringGrid(this);
    StringGrid->SetName(L"StringGrid");
    StringGrid->SetParent(MainSplitter->UpperLeft());
    StringGrid->SetAlign(alClient);
    TFont gridFont = StringGrid->Font();
    gridFont.Name = L"MS Sans Serif";
    StringGrid->SetFont(gridFont);
    StringGrid->SetFixedCols(0);
    // goColSizing lets the user drag column edges; StringGridMouseUp then keeps each width within
    // bounds.
    StringGrid->SetOptions(StringGrid->Options() | goColSizing);
    // The grid has no vertical scroll bar of its own and its wheel events are swallowed; the
    // graph, linked to it by SetStringGrid, holds the vertical bar.
    StringGrid->SetScrollBars(ssHorizontal);
    StringGrid->SetColCount(5);
    // These widths apply only until the first load; FitColumns replaces them with measured widths.
    const int widths[] = {96, 115, 99, 64, 64};
    for (int i = 0; i < 5; ++i)
    {
        StringGrid->SetColWidths(i, widths[i]);
    }
    StringGrid->OnKeyPress = Handler(this, &TKVKanbanStatusBoardForm::StringGridKeyPress);
    StringGrid->OnKeyDown = Handler(this, &TKVKanbanStatusBoardForm::StringGridKeyDown);
    StringGrid->OnKeyUp = Handler(this, &TKVKanbanStatusBoardForm::StringGridKeyUp);
    StringGrid->OnMouseWheelDown = Handler(this, &TKVKanbanStatusBoardForm::StringGridMouseWheelDown);
    // Both wheel directions use the same handler, which marks the event handled so the grid does
    // not scroll.
    StringGrid->OnMouseWheelUp = Handler(this, &TKVKanbanStatusBoardForm::StringGridMouseWheelDown);
    StringGrid->OnSelectCell = Handler(this, &TKVKanbanStatusBoardForm::StringGridSelectCell);
    StringGrid->OnMouseUp = Handler(this, &TKVKanbanStatusBoardForm::StringGridMouseUp);

    GraphPanel = new TPanel(this);
    GraphPanel->SetName(L"GraphPanel");
    GraphPanel->SetParent(MainSplitter->LowerRight());
    GraphPanel->SetAlign(alClient);
    GraphPanel->SetBevelOuter(bvNone);
    VerticalScrollBar = new TScrollBar(this);
    VerticalScrollBar->SetName(L"VerticalScrollBar");
    VerticalScrollBar->SetKind(sbVertical);
    VerticalScrollBar->SetParent(GraphPanel);
    VerticalScrollBar->SetAlign(alRight);
    // Both scroll bars start hidden; the graph receives them below and UpdateScrollBars sets them
    // after each load.
    VerticalScrollBar->SetVisible(false);
    HorizontalScrollBar = new TScrollBar(this);
    HorizontalScrollBar->SetName(L"HorizontalScrollBar");
    HorizontalScrollBar->SetParent(GraphPanel);
    HorizontalScrollBar->SetAlign(alBottom);
    HorizontalScrollBar->SetVisible(false);
    KVBitmapLines = new TKVBitmapLines(this);
    KVBitmapLines->SetName(L"KVBitmapLines");
    KVBitmapLines->SetParent(GraphPanel);
    KVBitmapLines->SetAlign(alClient);
    // The graph is view-only: shapes cannot be edited, deleted, panned or zoomed.
    KVBitmapLines->ReadOnly = true;
    KVBitmapLines->AllowDelete = false;
    KVBitmapLines->AllowPanning = false;
    KVBitmapLines->AllowZoom = false;
    DrawBackground(KVBitmapLines->BackImage);
    KVBitmapLines->SetStringGrid(StringGrid);
    // With empty lines not shown, a line whose kanbans were all skipped by the view filter in
    // RefreshGraph can be left not Visible. FillGrid counts and fills only Visible lines, which
    // keeps grid rows in step with graph lines.
    KVBitmapLines->SetShowEmptyLines(false);
    KVBitmapLines->SetVertiScrollBar(VerticalScrollBar);
    KVBitmapLines->SetHorizScrollBar(HorizontalScrollBar);
    KVBitmapLines->OnSelectShape = Handler(this, &TKVKanbanStatusBoardForm::KVBitmapLinesSelectShape);
    KVBitmapLines->OnMouseDown = Handler(this, &TKVKanbanStatusBoardForm::KVBitmapLinesMouseDown);
    KVBitmapLines->OnKeyPress = Handler(this, &TKVKanbanStatusBoardForm::KVBitmapLinesKeyPress);
    // The image is never shown. It only stores the 215x129 striped picture that a Ctrl+Shift+Alt
    // left click copies onto the graph's background.
    HiddenImage = new TImage(this);
    HiddenImage->SetName(L"HiddenImage");
    HiddenImage->SetParent(KVBitmapLines);
    HiddenImage->SetBounds(0, 0, 215, 129);
    HiddenImage->SetVisible(false);
    DrawHiddenPicture(HiddenImage->Picture());

    ActionList = new TActionList(this);
    ViewKanbanDependenciesAction = new TAction(this);
    ViewKanbanDependenciesAction->SetName(L"ViewKanbanDependenciesAction");
    ViewKanbanDependenciesAction->SetCaption(L"View Kanban Dependencies...");
    ViewKanbanDependenciesAction->SetActionList(ActionList);
    // Each action's OnUpdate turns it on or off from the current selection. The menu items are
    // bound to the actions, so they take the action's caption and enabled state.
    ViewKanbanDependenciesAction->OnUpdate =
        Handler(this, &TKVKanbanStatusBoardForm::ViewKanbanDependenciesActionUpdate);
    ViewKanbanDependenciesAction->OnExecute =
        Handler(this, &TKVKanbanStatusBoardForm::ViewKanbanDependenciesActionExecute);
    ViewKanbanDetailsAction = new TAction(this);
    ViewKanbanDetailsAction->SetName(L"ViewKanbanDetailsAction");
    ViewKanbanDetailsAction->SetCaption(L"View Kanban Details...");
    ViewKanbanDetailsAction->SetActionList(ActionList);
    ViewKanbanDetailsAction->OnUpdate =
        Handler(this, &TKVKanbanStatusBoardForm::ViewKanbanDetailsActionUpdate);
    ViewKanbanDetailsAction->OnExecute =
        Handler(this, &TKVKanbanStatusBoardForm::ViewKanbanDetailsActionExecute);
    PopupMenu = new TPopupMenu(this);
    PopupMenu->SetName(L"PopupMenu");
    PopupMenu->OnPopup = Handler(this, &TKVKanbanStatusBoardForm::PopupMenuPopup);
    ViewKanbanDependenciesMenuItem = new TMenuItem(this);
    ViewKanbanDependenciesMenuItem->SetName(L"ViewKanbanDependenciesMenuItem");
    ViewKanbanDependenciesMenuItem->SetAction(ViewKanbanDependenciesAction);
    PopupMenu->Items()->Add(ViewKanbanDependenciesMenuItem);
    ViewKanbanDetailsMenuItem = new TMenuItem(this);
    ViewKanbanDetailsMenuItem->SetName(L"ViewKanbanDetailsMenuItem");
    ViewKanbanDetailsMenuItem->SetAction(ViewKanbanDetailsAction);
    PopupMenu->Items()->Add(ViewKanbanDetailsMenuItem);
    KVBitmapLines->SetPopupMenu(PopupMenu);

    // Only creates the legend entries; their pictures are loaded in Created by LoadLegendImages.
    BuildLegend();
}

// The alive flag is cleared first. A RefreshGraph or FillGrid still running beneath a
// ProcessMessages call then sees that the window is gone and returns without touching members, and
// the Restore and UpdateScope guards skip their work. The data module was created with no owner,
// so it is deleted here. Resetting the boards drops this window's interface references; the boards
// were registered with the client window when they were created.
TKVKanbanStatusBoardForm::~TKVKanbanStatusBoardForm()
{
    *alive_ = false;
    auto trace = Trace.Scope(L"Destroy");
    delete dataModule_;
    dataModule_ = nullptr;
    KanbanDetailBoard.Reset();
    KanbanDependenciesBoard.Reset();
    Trace.Step(L"Destroy.inherited");
}

void TKVKanbanStatusBoardForm::Created()
{
    TKVDataForm::Created();
    auto trace = Trace.Scope(L"Create");
    // The refresh button flashes while the data module reports its data as stale, and
    // RefreshBtnClick reads that flashing state.
    dataModule_->SetOnNeedRefresh([this](TObject*, bool prmStale) { SetRefreshFlashing(prmStale); });
    LoadLegendImages();
    ColumnTitles.Clear();
    // The marked entry is the supplying-source column, renamed by the filter.
    ColumnTitles.AddObject(LoadMessage(12035), &ColumnTitles);
    // Four more titles follow the tagged one, giving five titles for the five grid columns.
    for (int id : {12036, 12037, 12038, 12039})
    {
        ColumnTitles.Add(LoadMessage(id));
    }
    // viewMode_ is set directly rather than through SetViewMode, which returns early when the mode
    // is unchanged and would otherwise run its own load; this way exactly one RefreshGraph runs.
    viewMode_ = 1;
    ReplenishmentModeSpeedButton->SetDown(true);
    OneTimeModeSpeedButton->SetDown(false);
    RefreshGraph();
}

void TKVKanbanStatusBoardForm::BuildLegend()
{
    // The legend fills the lower-right pane of LegendSplitter. The returned image controls are
    // kept as members so that LoadLegendImages can put pictures into them later.
    TKVStatusLegend legend(this, LegendSplitter->LowerRight());
    LegendPanel = legend.Panel;
    legend.AddStatusSections(L"Production", L"Purchase", false, PurchaseEntries, LegendPictures);
    LateMarkImage = legend.AddEntry(L"Indicates a late or an on hold kanban.", 6, L"LateMarkImage");
    NoFillMarkImage = legend.AddEntry(L"No fill", 0, L"NoFillMarkImage");
    TemporaryMarkImage = legend.AddEntry(L"Temporary", 0, L"TemporaryMarkImage");
    // The kinds of the two columns above.
    OneTimeImage = legend.AddEntry(L"One-time", 6, L"OneTimeImage");
    ReplenishmentImage = legend.AddEntry(L"Replenishment", 0, L"ReplenishmentImage");
}

// This must run after BuildLegend, which creates the image controls it fills. The resource names
// are looked up among the resources registered in the constructor.
void TKVKanbanStatusBoardForm::LoadLegendImages()
{
    auto trace = Trace.Scope(L"LoadLegendImages");
    LateMarkImage->Picture().LoadFromResourceName(L"CKVBMP_EXCLAMATION_MARK");
    NoFillMarkImage->Picture().LoadFromResourceName(L"CKVBMP_NOFILL_MARK");
    TemporaryMarkImage->Picture().LoadFromResourceName(L"CKVBMP_TEMPORARY_MARK");
    OneTimeImage->Picture().LoadFromResourceName(L"CKVBMP_ONETIME_ONTIME");
    ReplenishmentImage->Picture().LoadFromResourceName(L"CKVBMP_REP_ONTIME_NORMAL");
    // The card bitmaps of the graph are the same templates filled with the same status colours.
    TKVStatusLegend::FillPictures(LegendPictures, PurchaseEntries);
}

// Navigation requests are ignored; this board has nothing to move to.
void TKVKanbanStatusBoardForm::SetNavigationContext(const String&, int) {}

String TKVKanbanStatusBoardForm::GetHelpSessionID()
{
    return L"/tovanierp/kv/planboard/kanbanstatusboard";
}

// Checks run in this order: a point outside LegendSplitter goes to the base class; a point left of
// the main splitter bar uses the grid's column keyword; a point in the legend pane, when both
// panes are shown, uses the legend keyword; anything else uses the graph's keyword, refined by the
// kanban under the point.
String TKVKanbanStatusBoardForm::GetHelpContextAtPos(TControl* Control, TPoint ScreenPoint)
{
    TPoint inLegend;
    if (!PointOverControl(*LegendSplitter, ScreenPoint, inLegend))
    {
        return TKVDataForm::GetHelpContextAtPos(Control, ScreenPoint);
    }
    const TPoint inMain = MainSplitter->ScreenToClient(ScreenPoint);
    // MainSplitter's Position is compared with X in its own client coordinates, so anything to the
    // left of the bar is over the grid.
    if (inMain.X < MainSplitter->Position())
    {
        String keyword = StringGrid->HelpKeyword;
        const TPoint inGrid = StringGrid->ScreenToClient(ScreenPoint);
        // col starts at -1, so when MouseToCell finds no column the grid's own keyword is
        // returned.
        int col = -1;
        int row = -1;
        StringGrid->MouseToCell(inGrid.X, inGrid.Y, col, row);
        if (col >= 0)
        {
            const String title = StringGrid->Cells(col, 0);
            // The loop does not stop at the first match, so if two titles were equal the last
            // match would win; the titles are all different, so at most one matches.
            for (const TitleKeyword& entry : ColumnKeywords)
            {
                if (title == entry.Title)
                {
                    keyword = entry.Keyword;
                }
            }
        }
        return keyword;
    }
    if (LegendSplitter->HiddenPane() == hpNone && inLegend.X > LegendSplitter->Position())
    {
        return LegendSplitter->HelpKeyword;
    }
    String keyword = KVBitmapLines->HelpKeyword;
    const TPoint inGraph = KVBitmapLines->ScreenToClient(ScreenPoint);
    // Status, kind, replenishment type, lateness and on-hold together choose the keyword, so a
    // late card and an on-time card of the same status can lead to different help.
    if (const TKVStatusLineNode* node = KanbanAt(inGraph.X, inGraph.Y))
    {
        GetKanbanHelpKeyword(node->Status, node->Kind, node->ReplenishmentType, keyword, node->Late,
                             node->OnHold);
    }
    return keyword;
}

void TKVKanbanStatusBoardForm::LoadClassContext()
{
    TKVDataForm::LoadClassContext();
    // The default of 35 matches the constructor's percentage, so a first run looks the same before
    // and after the settings are read.
    MainSplitter->SetPercent(ReadPersistent(L"Splitter", 35).AsInteger());
    // The data module already exists at this point because the constructor creates it first; the
    // filters only take effect at the next RefreshGraph.
    dataModule_->SetFilterProd(ReadPersistent(L"FilterProd", String()).AsString());
    dataModule_->SetFilterProdPD(ReadPersistent(L"FilterProdPD", String()).AsString());
    dataModule_->SetFilterSupp(ReadPersistent(L"FilterSupp", String()).AsString());
    dataModule_->SetFilterSuppPD(ReadPersistent(L"FilterSuppPD", String()).AsString());
}

// Mirrors LoadClassContext key by key. The category mask is not saved here because
// CategorySpeedButtonClick writes it as soon as the dialog is confirmed.
void TKVKanbanStatusBoardForm::SaveClassContext()
{
    TKVDataForm::SaveClassContext();
    WritePersistent(L"Splitter", MainSplitter->Percent());
    WritePersistent(L"FilterProd", dataModule_->FilterProd);
    WritePersistent(L"FilterProdPD", dataModule_->FilterProdPD);
    WritePersistent(L"FilterSupp", dataModule_->FilterSupp);
    WritePersistent(L"FilterSuppPD", dataModule_->FilterSuppPD);
}

void TKVKanbanStatusBoardForm::CancelHint()
{
    // Turning ShowHint off and back on dismisses a hint that is showing while leaving hints
    // enabled.
    KVBitmapLines->SetShowHint(false);
    KVBitmapLines->SetShowHint(true);
}

void TKVKanbanStatusBoardForm::SetHints(bool On)
{
    KVBitmapLines->SetShowHint(On);
}

void TKVKanbanStatusBoardForm::SetViewMode(int Mode)
{
    auto trace = Trace.Scope(L"SetViewMode");
    // A mode change during a load is dropped entirely, including the button states, so the view
    // stays consistent with the data being loaded.
    if (Mode == viewMode_ || loading_)
    {
        return;
    }
    viewMode_ = Mode;
    OneTimeModeSpeedButton->SetDown(Mode == 0);
    ReplenishmentModeSpeedButton->SetDown(Mode != 0);
    // The category filter only applies to replenishment kanbans, so its button is disabled in the
    // one-time view.
    CategorySpeedButton->SetEnabled(Mode != 0);
    RefreshGraph();
}

int TKVKanbanStatusBoardForm::GetCategories()
{
    // The persisted mask, with a default of 15, is read at every load, so a change from the
    // category dialog takes effect at the next RefreshGraph.
    return ReadPersistent(L"ReplenishmentType", 15).AsInteger();
}

void TKVKanbanStatusBoardForm::ClearGraph()
{
    auto trace = Trace.Scope(L"ClearGraph");
    KVBitmapLines->ClearShapes();
    KVBitmapLines->Clear();
}

std::chrono::milliseconds& TKVKanbanStatusBoardForm::LoadEventIntervalForTesting()
{
    // Short enough that a step run after it (the lines laid out, the loops counted) still ends
    // well within a fifth of a second on a busy machine.
    static std::chrono::milliseconds interval{50};
    return interval;
}

bool TKVKanbanStatusBoardForm::CloseQuery()
{
    if (loading_)
    {
        // Refusing to close while a load is running prevents the walk from continuing on a
        // destroyed window. The request is remembered, and Restore in RefreshGraph posts Close
        // once the load has finished.
        closeAfterLoad_ = true;
        return false;
    }
    return TKVDataForm::CloseQuery();
}

bool TKVKanbanStatusBoardForm::LetEventsIn(int Done, int Total, std::chrono::steady_clock::time_point& Last)
{
    const auto now = std::chrono::steady_clock::now();
    // Within the interval, the function returns true without yielding, so the many calls made per
    // load cost only a clock read.
    if (now - Last < LoadEventIntervalForTesting())
    {
        return true;
    }
    // Computed in integers with the multiplication first: with Max 100, Done 30 and Total 120 the
    // position is 3000 / 120 = 25. A Total of 0 gives position 0. FillGrid and FitColumns pass 1
    // of 1, which puts the bar at Max.
    ProgressBar->SetPosition(Total > 0 ? ProgressBar->Max() * Done / Total : 0);
    // A copy of the pointer is taken so the flag itself outlives the form if a message processed
    // below destroys the window; the destructor sets it to false.
    const std::shared_ptr<bool> alive = alive_;
    Application->ProcessMessages();
    if (!*alive)
    {
        return false;
    }
    // Last is taken after the messages were processed, so the next interval starts when control
    // returns to the load.
    Last = std::chrono::steady_clock::now();
    return true;
}

void TKVKanbanStatusBoardForm::RefreshGraph()
{
    auto trace = Trace.Scope(L"RefreshGraph");
    // Messages let in during a load can deliver another click or mode change; this guard keeps a
    // second load from starting on top of the first.
    if (loading_)
    {
        return;
    }
    KVBitmapLines->SetAutoRepaint(false);
    Trace.Step(L"RefreshGraph.ClearGraph");
    ClearGraph();
    StartProgress(10);
    loading_ = true;
    // Restore runs on every exit, including the early returns inside the loops. It does nothing if
    // the window was destroyed, because the members it touches are gone. Otherwise it clears
    // loading_, stops the progress bar and turns repainting back on.
    struct Restore
    {
        TKVKanbanStatusBoardForm& Form;
        std::shared_ptr<bool> Alive;
        ~Restore()
        {
            if (!*Alive)
            {
                return;
            }
            Form.loading_ = false;
            Form.StopProgress();
            Form.KVBitmapLines->SetAutoRepaint(true);
            if (Form.closeAfterLoad_)
            {
                // Asked while loading: the window closes now, once the load has let go of it.
                Form.closeAfterLoad_ = false;
                TKVKanbanStatusBoardForm* form = &Form;
                // The posted task captures its own copy of the alive flag, so it checks again
                // before calling Close in case the window was destroyed before the task runs.
                Application->Post(
                    [form, alive = Alive]
                    {
                        if (*alive)
                        {
                            form->Close();
                        }
                    });
            }
        }
    } restore{*this, alive_};
    TCursorScope cursor(crHourGlass);
    Trace.Step(L"RefreshGraph.Clean");
    // Mode and Categories are set after Clean and before the data module is started and its tables
    // are opened.
    dataModule_->Clean();
    dataModule_->Mode = static_cast<std::uint8_t>(viewMode_);
    dataModule_->Categories = GetCategories();
    Trace.Step(L"RefreshGraph.StartService");
    dataModule_->StartService();
    Trace.Step(L"RefreshGraph.OpenTables");
    dataModule_->OpenTables();
    // The header is set before any rows are added, so the filter-dependent source title is in
    // place for FillGrid's column lookups.
    RefreshGridHeader();
    Trace.Step(L"RefreshGraph.GetAllKanbanLoop and Kanban");
    // These are references to the data module's current-record structures, which NextKanbanLoop
    // and NextKanban overwrite in place, so their fields are read right after each call.
    const TKVKanbanStatusKanbanLoop& loop = dataModule_->KanbanLoop;
    const TKVKanbanStatusKanban& k = dataModule_->Kanban;
    // The server's date is asked once a load, when the first kanban needs it, not once a kanban.
    std::optional<TDateTime> serverDate;
    // Thousands of kanbans share a few status names: each is looked up once a load.
    std::map<std::pair<TKVKanbanStatus, TKVKanbanKind>, String> statusNames;
    const int loops = dataModule_->KanbanLoopCount();
    int done = 0;
    // The document was read in one stretch: the first loop lets the waiting events in at once.
    auto lastEvents = std::chrono::steady_clock::time_point();
    while (dataModule_->NextKanbanLoop())
    {
        // done++ passes the count before the increment: the first loop reports 0 of the total, and
        // the last reports one less than the total.
        if (!LetEventsIn(done++, loops, lastEvents))
        {
            return; // the window was freed meanwhile
        }
        // A line is added for every loop even if none of its kanbans passes the view filter; the
        // graph's empty-line setting then decides whether it is shown.
        TKVStatusLine* line = KVBitmapLines->AddLine(
            loop.ItemCode, loop.PointOfOriginCode, loop.WarehouseCode, loop.ItemDescription, loop.PartNumber);
        while (dataModule_->NextKanban())
        {
            // The view is filtered here, not in the data: the one-time kinds appear only in view
            // 0, and every other kind only in view 1.
            const bool oneTime = k.Kind == kvkkProductionOneTime || k.Kind == kvkkPurchaseOneTime;
            if (oneTime != (viewMode_ == 0))
            {
                continue;
            }
            // try_emplace inserts an empty name only the first time a (status, kind) pair appears;
            // fresh is then true and the name is filled in once.
            const auto [named, fresh] = statusNames.try_emplace({k.Status, k.Kind});
            if (fresh)
            {
                KanbanStatusName(k.Status, k.Kind, named->second);
            }
            const String& statusText = named->second;
            // If no kanban passes the filter, the server date is never requested.
            if (!serverDate)
            {
                serverDate = dataModule_->GetPDDate();
            }
            // A kanban due on day 10 is late on server date 12 unless it is completed; a completed
            // kanban is never marked late, however old its due date.
            const bool late = *serverDate > k.DueDate && k.Status != kvksCompleted;
            TKVStatusLineNode* node =
                line->AddKanban(k.SeqNo, k.KanbanId, k.Kind, k.Status, statusText, loop.ItemCode, k.Quantity,
                                k.DueDate, k.ScheduledDate, late, k.OnHold != 0);
            // The remaining fields are copied onto the node after AddKanban, so the graph and the
            // detail commands can read them later.
            node->AcknowledgedDate = k.AckDate;
            node->PlannedShipDate = k.ShippedDate;
            node->Remark = k.Reason;
            node->ReplenishmentType = k.Category;
            node->ReleaseDate = k.ReleaseDate;
            node->ReceiptDate = k.ReceiptDate;
            node->CompletionDate = k.CompleteDate;
            node->RemainingQuantity = k.RemainingQty;
            node->PONumber = k.PONumber;
            node->POPosition = k.POPosition;
            node->CompletedQuantity = k.CompletedQuantity;
            node->AcknowledgedQuantity = k.AcknowledgedQuantity;
            node->AvailableQuantity = k.AvailableQuantity;
        }
    }
    Trace.Step(L"RefreshGraph.Refresh");
    // After the walk the document is no longer needed, so its memory is freed before the slower
    // grid fill.
    dataModule_->ReleaseDocument();
    KVBitmapLines->SetAutoRepaint(true);
    // Lays the lines out now, so that the grid shows exactly the lines the graph shows.
    KVBitmapLines->Organize();
    KVBitmapLines->UpdateScrollBars();
    // The grid repaints the graph once it is filled: tens of thousands of rows, in steps too.
    if (!FillGrid(&lastEvents))
    {
        return; // the window was freed meanwhile
    }
    // Skipped when the window was destroyed. Otherwise Find is enabled only when the graph shows
    // at least one shape.
    FindSpeedButton->SetEnabled(KVBitmapLines->ShapeCount() > 0);
}

void TKVKanbanStatusBoardForm::RefreshGridHeader()
{
    auto trace = Trace.Scope(L"RefreshGridHeader");
    // A supplier filter takes precedence over a production-cell filter; with neither set, the
    // title falls back to the default message, the same one Created loaded.
    const int title = !dataModule_->FilterSupp.empty()   ? 12028
                      : !dataModule_->FilterProd.empty() ? 12027
                                                         : 12035;
    for (int i = 0; i < ColumnTitles.Count(); ++i)
    {
        if (ColumnTitles.GetObject(i) == &ColumnTitles)
        {
            ColumnTitles.Put(i, LoadMessage(title));
        }
    }
    const int partNumber = ColumnTitles.IndexOf(SupplierPartNumberTitle);
    if (partNumber >= 0 && partNumber < StringGrid->ColCount())
    {
        // A production-cell filter sets the part-number column to width 0. FitColumns skips
        // zero-width columns and StringGridMouseUp leaves this column out of its minimum width, so
        // it stays hidden until the filter is cleared.
        StringGrid->SetColWidths(partNumber,
                                 !dataModule_->FilterProd.empty() ? 0 : StringGrid->DefaultColWidth());
    }
    for (int i = 0; i < ColumnTitles.Count() && i < StringGrid->ColCount(); ++i)
    {
        StringGrid->SetCells(i, 0, ColumnTitles[i]);
    }
}

void TKVKanbanStatusBoardForm::RefreshGrid()
{
    FillGrid(nullptr);
}

// Counts one row for the header plus one for each Visible line: three lines with two of them
// visible give 3 rows. With LastEvents null there are no yields, which is how RefreshGrid calls
// it.
bool TKVKanbanStatusBoardForm::FillGrid(std::chrono::steady_clock::time_point* LastEvents)
{
    auto trace = Trace.Scope(L"RefreshGrid");
    int rows = 1;
    for (int i = 0; i < KVBitmapLines->TotalLineCount(); ++i)
    {
        rows += KVBitmapLines->Lines(i)->Visible ? 1 : 0;
    }
    // FixedRows is dropped to 0 before the row count changes and set back to 1 afterwards, so any
    // row count can be set without conflicting with the fixed header row.
    StringGrid->SetFixedRows(0);
    if (rows < 2)
    {
        // With no visible lines the grid still keeps a blank second row, because a fixed header
        // row needs at least one ordinary row beneath it.
        StringGrid->SetRowCount(2);
        for (int c = 0; c < StringGrid->ColCount(); ++c)
        {
            StringGrid->SetCells(c, 1, String());
        }
        StringGrid->SetFixedRows(1);
    }
    else
    {
        StringGrid->SetRowCount(rows);
        StringGrid->SetFixedRows(1);
        StringGrid->SetDefaultRowHeight(30);
        for (int c = 0; c < ColumnTitles.Count() && c < StringGrid->ColCount(); ++c)
        {
            StringGrid->SetCells(c, 0, ColumnTitles[c]);
        }
        // The source column can carry any of three titles depending on the filter. The two titles
        // that are absent give -1, so the maximum is the index of the one that is present.
        const int source =
            std::max({ColumnTitles.IndexOf(LoadMessage(12035)), ColumnTitles.IndexOf(LoadMessage(12028)),
                      ColumnTitles.IndexOf(LoadMessage(12027))});
        const int destination = ColumnTitles.IndexOf(LoadMessage(12036));
        const int item = ColumnTitles.IndexOf(LoadMessage(12037));
        const int description = ColumnTitles.IndexOf(LoadMessage(12038));
        const int partNumber = ColumnTitles.IndexOf(LoadMessage(12039));
        // The grid is asked to draw again once, when all its cells are set.
        struct UpdateScope
        {
            TStringGrid& Grid;
            std::shared_ptr<bool> Alive; // a window freed while the events were in has no grid
            // Ends the update on every exit from the fill, including an early return after a
            // yield, but skips it if the window, and with it the grid, was destroyed.
            ~UpdateScope()
            {
                if (*Alive)
                {
                    Grid.EndUpdate();
                }
            }
        } update{*StringGrid, alive_};
        StringGrid->BeginUpdate();
        int row = 1;
        for (int i = 0; i < KVBitmapLines->TotalLineCount(); ++i)
        {
            if (LastEvents != nullptr && !LetEventsIn(1, 1, *LastEvents))
            {
                return false;
            }
            const TKVStatusLine* line = KVBitmapLines->Lines(i);
            if (!line->Visible)
            {
                continue;
            }
            // A column whose title was not found has index -1 and is skipped, so a missing title
            // leaves that column empty rather than writing to a wrong column.
            const std::pair<int, const String*> cells[] = {{source, &line->SupplyingSource},
                                                           {destination, &line->Destination},
                                                           {item, &line->Item},
                                                           {description, &line->Description},
                                                           {partNumber, &line->SupplierPartNumber}};
            for (const auto& [column, text] : cells)
            {
                if (column >= 0)
                {
                    StringGrid->SetCells(column, row, *text);
                }
            }
            // row advances only for Visible lines, so grid row n always holds the n-th line the
            // graph shows.
            ++row;
        }
    }
    if (!FitColumns(LastEvents))
    {
        return false;
    }
    KVBitmapLines->Repaint();
    return true;
}

void TKVKanbanStatusBoardForm::FitGridColumns()
{
    FitColumns(nullptr);
}

// Each column is as wide as its widest text plus 8, including the header, with a minimum of 20: a
// 60 px title over 30 px values gives 68. Measured widths are kept per text and are dropped when
// the font's name, size or style changes. A yield happens once per cell when LastEvents is given.
bool TKVKanbanStatusBoardForm::FitColumns(std::chrono::steady_clock::time_point* LastEvents)
{
    // As wide as the widest of the title and the values: the grid's share of the board then shows
    // whole columns, where the first widths cut the item codes.
    TCanvas& canvas = StringGrid->Canvas();
    canvas.Font.Assign(StringGrid->Font());
    if (measuredFont_.Name != canvas.Font.Name || measuredFont_.Size != canvas.Font.Size ||
        !(measuredFont_.Style == canvas.Font.Style))
    {
        textWidths_.clear();
        measuredFont_.Assign(canvas.Font);
    }
    for (int c = 0; c < StringGrid->ColCount(); ++c)
    {
        if (StringGrid->ColWidths(c) <= 0)
        {
            continue; // hidden while cells are filtered
        }
        // Thousands of lines share a few sources and destinations: each text is measured once.
        int width = 20;
        for (int r = 0; r < StringGrid->RowCount(); ++r)
        {
            if (LastEvents != nullptr)
            {
                const auto before = *LastEvents;
                if (!LetEventsIn(1, 1, *LastEvents))
                {
                    return false;
                }
                // The font is assigned again only when a yield actually happened, which is when
                // LastEvents was moved on.
                if (*LastEvents != before)
                {
                    canvas.Font.Assign(StringGrid->Font()); // the grid may have painted meanwhile
                }
            }
            const auto [measured, fresh] = textWidths_.try_emplace(StringGrid->Cells(c, r), 0);
            if (fresh)
            {
                measured->second = canvas.TextWidth(measured->first) + 8;
            }
            width = std::max(width, measured->second);
        }
        StringGrid->SetColWidths(c, width);
    }
    return true;
}

// Every node with this id and sequence is selected, whichever line it is on, and each selected
// node is scrolled into view in turn. The result is false when none is found.
bool TKVKanbanStatusBoardForm::LocateKanban(const String& Id, int Sequence)
{
    auto trace = Trace.Scope(L"LocateKanban");
    KVBitmapLines->ClearSelection();
    for (TKVStatusLineNode* node : KVBitmapLines->KanbansOf(Id, Sequence))
    {
        KVBitmapLines->Select(node, true);
    }
    for (int i = 0; i < KVBitmapLines->SelectedCount(); ++i)
    {
        KVBitmapLines->ScrollIntoView(KVBitmapLines->SelectedShape(i));
    }
    return KVBitmapLines->SelectedCount() > 0;
}

// Lists lines in graph order and cards within each line, including lines that are not Visible.
std::vector<std::pair<String, int>> TKVKanbanStatusBoardForm::KanbansInDisplayOrder() const
{
    std::vector<std::pair<String, int>> kanbans;
    for (int i = 0; i < KVBitmapLines->TotalLineCount(); ++i)
    {
        for (const TKVStatusLineNode* node : KVBitmapLines->Lines(i)->Kanbans)
        {
            kanbans.emplace_back(node->Code(), node->SequenceNumber);
        }
    }
    return kanbans;
}

void TKVKanbanStatusBoardForm::RefreshBtnClick(TObject*)
{
    auto trace = Trace.Scope(L"RefreshBtnClick");
    if (loading_)
    {
        return;
    }
    // The connection is restored before the data module is asked for anything.
    ConnectAgainWhenLost();
    // Holding Shift always forces the net list to be refreshed. Without Shift, it is forced only
    // when the button is not flashing; a flashing button leads to a plain reload.
    if (IsShiftDown() || !IsRefreshFlashing())
    {
        dataModule_->ForceNetListRefresh();
    }
    RefreshGraph();
}

void TKVKanbanStatusBoardForm::FindSpeedButtonClick(TObject*)
{
    auto trace = Trace.Scope(L"FindSpeedButtonClick");
    String id;
    int sequence = 0;
    if (!RunFindKanbanDialog(this, KanbansInDisplayOrder(), id, sequence))
    {
        return;
    }
    if (!LocateKanban(id, sequence))
    {
        // Shown when the chosen kanban is not on the graph.
        MessageDlg(LoadMessage(12006), mtInformation, {mbOK}, 0);
    }
}

void TKVKanbanStatusBoardForm::FilterSpeedButtonClick(TObject*)
{
    auto trace = Trace.Scope(L"FilterSpeedButtonClick");
    if (loading_)
    {
        return;
    }
    // Filtering is refused during a load, like the other commands that start one.
    std::unique_ptr<TKVSelectSupplierCellForm> dialog(Forms::Create<TKVSelectSupplierCellForm>(this));
    if (dialog->Execute() != mrOk)
    {
        return;
    }
    // All four lists are taken from the dialog; empty ones clear their filter. The dialog is freed
    // before the reload, so it is gone while the board loads.
    dataModule_->SetFilterSupp(dialog->SupplierList);
    dataModule_->SetFilterSuppPD(dialog->SupplierListPD);
    dataModule_->SetFilterProd(dialog->ProductionCellList);
    dataModule_->SetFilterProdPD(dialog->ProductionCellListPD);
    dialog.reset();
    RefreshGraph();
    RefreshGridHeader();
}

void TKVKanbanStatusBoardForm::CategorySpeedButtonClick(TObject*)
{
    auto trace = Trace.Scope(L"CategorySpeedButtonClick");
    if (loading_)
    {
        return;
    }
    std::unique_ptr<TKVCategoriesDLG> dialog(Forms::Create<TKVCategoriesDLG>(this));
    // The dialog starts from the persisted mask; the mask is written back only when the dialog is
    // confirmed, and RefreshGraph reads it through GetCategories.
    dialog->Mask = GetCategories();
    if (dialog->Execute() == mrOk)
    {
        WritePersistent(L"ReplenishmentType", dialog->Mask);
        dialog.reset();
        RefreshGraph();
    }
}

void TKVKanbanStatusBoardForm::OneTimeModeSpeedButtonClick(TObject*)
{
    SetViewMode(0);
}

void TKVKanbanStatusBoardForm::ReplenishmentModeSpeedButtonClick(TObject*)
{
    SetViewMode(1);
}

void TKVKanbanStatusBoardForm::ViewKanbanDetailsActionUpdate(TObject*)
{
    // Enabled whenever any kanban is selected; NavigateToKanbanDetail creates the detail board if
    // it does not exist yet.
    ViewKanbanDetailsAction->SetEnabled(KVBitmapLines->SelectedKanban() != nullptr);
}

void TKVKanbanStatusBoardForm::ViewKanbanDetailsActionExecute(TObject*)
{
    auto trace = Trace.Scope(L"ViewKanbanDetailsActionExecute");
    const TKVTreeNodeShape* node = KVBitmapLines->SelectedKanban();
    if (node == nullptr)
    {
        return;
    }
    SetHints(false);
    NavigateToKanbanDetail(node->Code(), node->SequenceNumber);
    SetHints(true);
}

void TKVKanbanStatusBoardForm::NavigateToKanbanDetail(const String& Id, int Sequence)
{
    auto trace = Trace.Scope(L"NavigateToKanbanDetail");
    SetHints(false);
    const ComPtr<IKVPlandeck> application = GetApplication();
    // The detail board is created only once, through the application object, and then kept for
    // later navigations. If creation fails nothing is shown, where the dependencies board raises
    // an error instead.
    if (!KanbanDetailBoard && application)
    {
        ::Variant board;
        if (SUCCEEDED(application->CreateKanbanDetailBoard(board.Out())))
        {
            KanbanDetailBoard = InterfaceFromVariant<IKVKanbanDetail>(board);
            // Registered like the dependencies board, so that it stays open when this board closes.
            if (KVClientForm != nullptr && KanbanDetailBoard)
            {
                KVClientForm->AddOpenBoard(InterfaceFromVariant<IKVBase>(board));
            }
        }
    }
    if (KanbanDetailBoard)
    {
        // The id is copied into a BSTR for the COM call and freed right after it.
        BSTR id = SysAllocWide(Id);
        KanbanDetailBoard->SetNavigationContext(id, Sequence);
        SysFreeString(id);
    }
    SetHints(true);
}

void TKVKanbanStatusBoardForm::ViewKanbanDependenciesActionUpdate(TObject*)
{
    // The dynamic_cast yields null for shapes that are not line nodes; dependencies are offered
    // only for the two one-time kinds.
    const auto* node = dynamic_cast<const TKVStatusLineNode*>(KVBitmapLines->SelectedKanban());
    ViewKanbanDependenciesAction->SetEnabled(
        node != nullptr && (node->Kind == kvkkProductionOneTime || node->Kind == kvkkPurchaseOneTime));
}

void TKVKanbanStatusBoardForm::ViewKanbanDependenciesActionExecute(TObject*)
{
    auto trace = Trace.Scope(L"ViewKanbanDependenciesActionExecute");
    const auto* node = dynamic_cast<const TKVStatusLineNode*>(KVBitmapLines->SelectedKanban());
    if (node != nullptr && (node->Kind == kvkkProductionOneTime || node->Kind == kvkkPurchaseOneTime))
    {
        NavigateToKanbanDependencies(node->Code(), node->SequenceNumber);
    }
}

void TKVKanbanStatusBoardForm::NavigateToKanbanDependencies(const String& Id, int Sequence)
{
    auto trace = Trace.Scope(L"NavigateToKanbanDependencies");
    if (!KanbanDependenciesBoard)
    {
        const ComPtr<IKVPlandeck> application = GetApplication();
        if (!application)
        {
            return;
        }
        ::Variant board;
        const HRESULT hr = application->CreateKanbanDependenciesBoard(board.Out());
        if (FAILED(hr))
        {
            // A failed creation raises an OLE error, so the steps below are skipped and no board
            // is stored.
            Ostrel_TLB::RaiseOleError(hr);
        }
        KanbanDependenciesBoard = InterfaceFromVariant<IKVKanbanDependencies>(board);
        if (KVClientForm != nullptr)
        {
            KVClientForm->AddOpenBoard(InterfaceFromVariant<IKVBase>(board));
        }
    }
    if (KanbanDependenciesBoard)
    {
        // -1 is the COM true value, so the board is shown each time before it is told which kanban
        // to display.
        KanbanDependenciesBoard->put_Visible(-1);
        BSTR id = SysAllocWide(Id);
        KanbanDependenciesBoard->SetNavigationContext(id, Sequence);
        SysFreeString(id);
    }
}

void TKVKanbanStatusBoardForm::KVBitmapLinesSelectShape(TObject*, TTreeNodeShape*)
{
    const TKVTreeNodeShape* node = KVBitmapLines->SelectedKanban();
    int16_t visible = 0;
    // The detail board follows the selection only if it already exists and reports itself visible;
    // a selection never creates the board.
    if (node != nullptr && KanbanDetailBoard && SUCCEEDED(KanbanDetailBoard->get_Visible(&visible)) &&
        visible != 0)
    {
        BSTR id = SysAllocWide(node->Code());
        KanbanDetailBoard->SetNavigationContext(id, node->SequenceNumber);
        SysFreeString(id);
    }
}

TKVStatusLineNode* TKVKanbanStatusBoardForm::KanbanAt(int X, int Y) const
{
    // Null when there is no shape at the point or the shape there is not a kanban node.
    return dynamic_cast<TKVStatusLineNode*>(KVBitmapLines->ShapeAt(X, Y));
}

void TKVKanbanStatusBoardForm::KVBitmapLinesMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int X,
                                                      int Y)
{
    TKVStatusLineNode* node = KanbanAt(X, Y);
    // A right click on an unselected card makes it the only selection, so the popup commands act
    // on the card under the mouse; a right click on a card that is already selected keeps the
    // current selection.
    if (Button == mbRight && node != nullptr && !node->Selected())
    {
        KVBitmapLines->ClearSelection();
        KVBitmapLines->Select(node, false);
    }
    if (Button == mbLeft && Shift.Contains(ssCtrl) && Shift.Contains(ssShift) && Shift.Contains(ssAlt))
    {
        // Copies the striped picture from HiddenImage onto the graph's background and repaints the
        // graph.
        KVBitmapLines->BackImage.Assign(HiddenImage->Picture());
        KVBitmapLines->Invalidate();
    }
}

void TKVKanbanStatusBoardForm::PopupMenuPopup(TObject*)
{
    // The graph's hint is hidden so it does not remain on top of the popup menu.
    KVBitmapLines->HideHint();
}

void TKVKanbanStatusBoardForm::KVBitmapLinesKeyPress(TObject*, wchar_t& Key)
{
    // Clearing the key discards every typed character, so neither the graph nor the grid responds
    // to the keyboard.
    Key = 0;
}

void TKVKanbanStatusBoardForm::StringGridKeyPress(TObject*, wchar_t& Key)
{
    Key = 0;
}

void TKVKanbanStatusBoardForm::StringGridKeyDown(TObject*, WORD& Key, TShiftState)
{
    Key = 0;
}

void TKVKanbanStatusBoardForm::StringGridKeyUp(TObject*, WORD& Key, TShiftState)
{
    Key = 0;
}

void TKVKanbanStatusBoardForm::StringGridMouseWheelDown(TObject*, TShiftState, TPoint, bool& Handled)
{
    Handled = true;
}

// Left empty, so every cell can be selected.
void TKVKanbanStatusBoardForm::StringGridSelectCell(TObject*, int, int, bool&) {}

// Runs after a column edge is dragged. Every column except the part-number column is widened to at
// least 20, so the part-number column can stay hidden at width 0. Any column wider than the grid
// minus 10 is cut back: on a 300-wide grid, a column dragged to 350 becomes 290.
void TKVKanbanStatusBoardForm::StringGridMouseUp(TObject*, TMouseButton, TShiftState, int, int)
{
    auto trace = Trace.Scope(L"StringGridMouseUp");
    const int partNumber = ColumnTitles.IndexOf(LoadMessage(12039));
    for (int c = 0; c < StringGrid->ColCount(); ++c)
    {
        if (c != partNumber && StringGrid->ColWidths(c) < 20)
        {
            StringGrid->SetColWidths(c, 20);
        }
        if (StringGrid->ColWidths(c) > StringGrid->Width() - 10)
        {
            StringGrid->SetColWidths(c, StringGrid->Width() - 10);
        }
    }
}

void TKVKanbanStatusBoardForm::ToolbarPanelResize(TObject*)
{
    // Keeps the help button 5 px from the right edge: a 700-wide panel and a 28-wide button give a
    // left of 667.
    HelpBtn->SetLeft(ToolbarPanel->Width() - HelpBtn->Width() - 5);
}
