/*
 * A dialog that filters by production cells or by suppliers. A check box turns the filter on, and
 * radio buttons pick which of two multi-select grids, over the data module's two datasets, is
 * shown. A search box moves to the first code starting with the typed text once typing pauses, and
 * Select All adds every row to the selection. A plain scroll collapses a grid's selection to the
 * current row unless Shift or Ctrl is held or busy_ is set. On OK, Execute turns the shown grid's
 * selected codes into a quoted list and a plain list, and the filter's state is kept in the class
 * context.
 */
#include "boards/KVSupplierCellSelection_DLG.h"

#include "boards/KVWhatsThis.h"
#include "framework/KVGridColumnHelp.h"
#include "vcl/controls/Keyboard.h"
#include "vcl/db/TField.h"
#include "vcl/forms/Forms.h"
#include "vcl/rtl/VclString.h"

namespace
{
// The code field of both datasets; the search and the chosen lists read it from either one.
const wchar_t* const SearchField = L"CELLID";

// Marks the dialog busy for a scope: the after-scroll handlers leave the selection alone.
struct BusyScope
{
    // Sets the flag on entry and clears it on exit, also when an exception leaves the scope; it
    // ends with the flag false whatever it was before, so scopes do not nest.
    explicit BusyScope(bool& prmBusy) : Busy(prmBusy) { Busy = true; }
    ~BusyScope() { Busy = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    bool& Busy;
};

// Disables a dataset's controls for a scope.
struct ControlsDisabled
{
    // Grids are not redrawn for each record a walk visits; the after-scroll handlers still run,
    // which is why the walks also hold BusyScope.
    explicit ControlsDisabled(TDataSet& prmDataset) : Dataset(prmDataset) { Dataset.DisableControls(); }
    ~ControlsDisabled() { Dataset.EnableControls(); }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;
    TDataSet& Dataset;
};

// A check box or radio button of the options panel.
template <class C>
C* Option(TKVSelectSupplierCellForm* prmForm, TPanel* prmPanel, const wchar_t* prmName,
          const wchar_t* prmCaption, const wchar_t* prmKeyword, const TRect& prmBounds)
{
    auto* option = new C(prmForm);
    option->SetName(prmName);
    option->SetParent(prmPanel);
    option->SetCaption(prmCaption);
    option->HelpKeyword = prmKeyword;
    // The rectangle's corners become a width and height: Rect(8, 8, 128, 25) places the option at
    // 8, 8, 120 wide and 17 high.
    option->SetBounds(prmBounds.Left, prmBounds.Top, prmBounds.Right - prmBounds.Left,
                      prmBounds.Bottom - prmBounds.Top);
    return option;
}

TKVDBGrid* ListGrid(TKVSelectSupplierCellForm* prmForm, const wchar_t* prmName, TDataSource* prmSource)
{
    auto* grid = new TKVDBGrid(prmForm);
    grid->SetName(prmName);
    grid->SetParent(prmForm);
    grid->SetAlign(alClient);
    grid->ReadOnly = true;
    // dgMultiSelect lets SelectedRows hold several rows; this set replaces the grid's default
    // options outright.
    grid->SetOptions(dgTitles | dgIndicator | dgColLines | dgRowLines | dgRowSelect | dgMultiSelect |
                     dgAlwaysShowSelection);
    grid->SetDataSource(prmSource);
    return grid;
}

// The grid's selected codes in the order of the rows (the server's, ascending by code), quoted and
// plain. The selection list itself runs in bookmark order, which for the memory dataset is the
// reverse of the rows.
void SelectedCodes(TKVDBGrid& prmGrid, String& prmQuoted, String& prmPlain)
{
    prmQuoted.clear();
    prmPlain.clear();
    TDataSet& dataset = *prmGrid.DataSource()->DataSet();
    ControlsDisabled disabled(dataset);
    // Every row is visited from the first, keeping those that are selected: rows A, B, C with A
    // and C selected give 'A','C' and A,C. The cursor ends past the last row.
    for (dataset.First(); !dataset.Eof(); dataset.Next())
    {
        if (!prmGrid.SelectedRows().CurrentRowSelected())
        {
            continue;
        }
        const String code = dataset.FieldByName(SearchField)->AsString();
        prmQuoted += (prmQuoted.empty() ? L"'" : L",'") + code + L"'";
        prmPlain += (prmPlain.empty() ? L"" : L",") + code;
    }
}
} // namespace

bool PrefixSearch(TDataSet& Dataset, const String& FieldName, const String& Text)
{
    const String wanted = UpperCase(Text);
    ControlsDisabled disabled(Dataset);
    auto value = [&] { return UpperCase(Dataset.FieldByName(FieldName)->AsString()); };
    auto begins = [&](const String& prmValue) { return prmValue.compare(0, wanted.size(), wanted) == 0; };
    auto after = [&](const String& prmValue) { return AnsiCompareText(prmValue, wanted) > 0; };
    int lo = 1;
    // Record numbers run from 1; an inactive dataset gives hi 0, and the loop never runs.
    int hi = Dataset.Active() ? Dataset.RecordCount() : 0;
    bool found = false;
    // Assumes rows sorted ascending by the field; each pass probes lo, mid and hi, then stops or
    // shrinks the range from both ends. Example on A10, B20, C30, D40, E50 searching "d": lo A10
    // and mid C30 sort before it and hi E50 after, so lo and hi become 4 and the next pass finds
    // D40.
    while (Dataset.Active() && hi >= lo)
    {
        Dataset.SetRecNo(lo);
        if (begins(value()))
        {
            found = true;
            break;
        }
        // lo already sorts after the text, so every later row does too and none can match.
        if (after(value()))
        {
            break;
        }
        const int mid = (lo + hi) / 2;
        Dataset.SetRecNo(mid);
        if (begins(value()))
        {
            found = true;
            break;
        }
        if (after(value()))
        {
            // mid sorts after the text without starting with it, so a match can lie only between
            // lo and mid.
            lo = lo + 1;
            hi = mid - 1;
            continue;
        }
        Dataset.SetRecNo(hi);
        if (begins(value()))
        {
            found = true;
            break;
        }
        // hi sorts at or before the text without starting with it, so it and every row before it
        // sort before any match: there is none.
        if (!after(value()))
        {
            break;
        }
        // Any match now lies strictly between mid and hi.
        lo = mid + 1;
        hi = hi - 1;
    }
    if (found)
    {
        // Several rows can share the prefix and the probe may hit any of them; stepping back lands
        // on the first.
        while (Dataset.RecNo() > 1 && begins(value()))
        {
            Dataset.Prior();
        }
        // Prior stopped one row before the matches, so step forward; a match at record 1 stays.
        if (!begins(value()))
        {
            Dataset.Next();
        }
    }
    // Without a match the cursor stays at the last row probed.
    return found;
}

TKVSelectSupplierCellForm::TKVSelectSupplierCellForm(TComponent* AOwner) : TKVDataModalForm(AOwner)
{
    SetName(L"KVSelectSupplierCellForm");
    SetCaption(L"Filter by supplying source");
    // The dialog cannot shrink below 400 by 300.
    SetConstraints(TSizeConstraints{400, 300, 0, 0});
    SetWidth(400);
    SetHeight(362);
    Buttons = {mbOK, mbCancel, mbHelp};
    if (TButton* help = ButtonOf(mbHelp))
    {
        // Help opens What's this? and leaves the dialog open.
        help->ModalResult = mrNone;
        help->OnClick = Handler(this, &TKVSelectSupplierCellForm::HelpButtonClick);
    }

    FilterOptionsPanel = new TPanel(this);
    FilterOptionsPanel->SetName(L"FilterOptionsPanel");
    FilterOptionsPanel->SetParent(this);
    FilterOptionsPanel->SetAlign(alTop);
    FilterOptionsPanel->SetHeight(122);
    FilterOptionsPanel->SetBevelOuter(bvNone);
    FilterOptionsPanel->HelpKeyword = L"^search";
    FilterByCheckBox = Option<TCheckBox>(this, FilterOptionsPanel, L"FilterByCheckBox", L"Filter By:",
                                         L"^filterby", Rect(8, 8, 128, 25));
    ProductionCellRadioButton =
        Option<TRadioButton>(this, FilterOptionsPanel, L"ProductionCellRadioButton", L"Production Cell",
                             L"^productioncell", Rect(24, 32, 164, 49));
    ProductionCellRadioButton->SetChecked(true);
    SupplierRadioButton = Option<TRadioButton>(this, FilterOptionsPanel, L"SupplierRadioButton", L"Supplier",
                                               L"^supplier", Rect(24, 54, 164, 71));
    SearchLabel = new TLabel(this);
    SearchLabel->SetParent(FilterOptionsPanel);
    SearchLabel->SetCaption(L"Search:");
    SearchLabel->SetBounds(8, 84, 50, 13);
    SearchEdit = new TEdit(this);
    SearchEdit->SetName(L"SearchEdit");
    SearchEdit->SetParent(FilterOptionsPanel);
    SearchEdit->HelpKeyword = L"^search";
    SearchEdit->SetBounds(60, 80, 180, 21);
    ToggleCheckButton = Option<TCheckBox>(this, FilterOptionsPanel, L"ToggleCheckButton", L"Select All ",
                                          L"^selectall", Rect(260, 82, 360, 99));
    ToggleCheckButton->SetHint(L"Check/Uncheck All");
    ToggleCheckButton->SetShowHint(true);
    ToggleCheckButton->SetEnabled(false);

    SearchTimer = new TTimer(this);
    SearchTimer->SetName(L"SearchTimer");
    // SearchEditChange restarts this timer, so the search runs once 300 milliseconds pass without
    // typing.
    SearchTimer->SetInterval(300);
    SearchTimer->SetEnabled(false);
    SearchTimer->OnTimer = Handler(this, &TKVSelectSupplierCellForm::SearchTimerTimer);

    // Both grids fill the area below the options panel; UpdateFilterBy shows one at a time.
    dataModule_ = Forms::Create<TKVSupplierCellSelectionDataModule>(this);
    SupplierDataSource = new TDataSource(this);
    SupplierDataSource->SetDataSet(dataModule_->SupplierDataset);
    ProductionCellDataSource = new TDataSource(this);
    ProductionCellDataSource->SetDataSet(dataModule_->ProductionCellDataset);
    SupplierDBGrid = ListGrid(this, L"SupplierDBGrid", SupplierDataSource);
    ProductionCellDBGrid = ListGrid(this, L"ProductionCellDBGrid", ProductionCellDataSource);
    // Each dataset's scrolls reset its own grid's selection; the destructor removes these
    // handlers.
    dataModule_->SupplierDataset->AfterScroll = [this](TDataSet*) { DatasetAfterScroll(SupplierDBGrid); };
    dataModule_->ProductionCellDataset->AfterScroll = [this](TDataSet*)
    { DatasetAfterScroll(ProductionCellDBGrid); };

    FilterByCheckBox->OnClick = Handler(this, &TKVSelectSupplierCellForm::FilterByCheckBoxClick);
    ProductionCellRadioButton->OnClick = Handler(this, &TKVSelectSupplierCellForm::UpdateFilterByClick);
    SupplierRadioButton->OnClick = Handler(this, &TKVSelectSupplierCellForm::UpdateFilterByClick);
    SearchEdit->OnChange = Handler(this, &TKVSelectSupplierCellForm::SearchEditChange);
    ToggleCheckButton->OnClick = Handler(this, &TKVSelectSupplierCellForm::ToggleCheckButtonClick);
    // Called last, once every control they touch exists; the filter starts off with the production
    // cell grid shown.
    UpdateFilterEnabled();
    UpdateFilterBy();
}

TKVSelectSupplierCellForm::~TKVSelectSupplierCellForm()
{
    // The datasets' handlers point at this dialog's grids.
    dataModule_->SupplierDataset->AfterScroll = nullptr;
    dataModule_->ProductionCellDataset->AfterScroll = nullptr;
}

void TKVSelectSupplierCellForm::LoadClassContext()
{
    TKVDataModalForm::LoadClassContext();
    // Unsaved values give the filter off and production cells; FilterBy is stored as 1 for
    // production cells and 0 for suppliers.
    FilterByCheckBox->SetChecked(ReadPersistent(L"FilterByChecked", 0).AsInteger() == 1);
    const bool cells = ReadPersistent(L"FilterBy", 1).AsInteger() == 1;
    ProductionCellRadioButton->SetChecked(cells);
    SupplierRadioButton->SetChecked(!cells);
    UpdateFilterEnabled();
    UpdateFilterBy();
}

void TKVSelectSupplierCellForm::SaveClassContext()
{
    TKVDataModalForm::SaveClassContext();
    WritePersistent(L"FilterByChecked", FilterByCheckBox->Checked() ? 1 : 0);
    WritePersistent(L"FilterBy", ProductionCellRadioButton->Checked() ? 1 : 0);
}

TModalResult TKVSelectSupplierCellForm::Execute()
{
    const TModalResult result = TKVDataModalForm::Execute();
    // The four lists change only on OK; after Cancel they keep the previous choice.
    if (result == mrOk)
    {
        ReadChoice();
    }
    return result;
}

void TKVSelectSupplierCellForm::ReadChoice()
{
    ProductionCellList.clear();
    ProductionCellListPD.clear();
    SupplierList.clear();
    SupplierListPD.clear();
    // With the filter off, all four lists come back empty.
    if (!FilterByCheckBox->Checked())
    {
        return;
    }
    // Walking the rows must not collapse the selection it reads.
    const BusyScope busy(busy_);
    // Only the shown grid is read; the other kind's two lists stay empty.
    if (ProductionCellRadioButton->Checked())
    {
        SelectedCodes(*ProductionCellDBGrid, ProductionCellList, ProductionCellListPD);
    }
    else
    {
        SelectedCodes(*SupplierDBGrid, SupplierList, SupplierListPD);
    }
}

void TKVSelectSupplierCellForm::UpdateFilterEnabled()
{
    const bool on = FilterByCheckBox->Checked();
    for (TControl* control :
         std::initializer_list<TControl*>{ProductionCellRadioButton, SupplierRadioButton, SearchEdit,
                                          ToggleCheckButton, SupplierDBGrid, ProductionCellDBGrid})
    {
        control->SetEnabled(on);
    }
    SupplierDBGrid->Invalidate();
    ProductionCellDBGrid->Invalidate();
}

void TKVSelectSupplierCellForm::UpdateFilterBy()
{
    const bool cells = ProductionCellRadioButton->Checked();
    ProductionCellDBGrid->SetVisible(cells);
    SupplierDBGrid->SetVisible(!cells);
    for (TKVDBGrid* grid : {ProductionCellDBGrid, SupplierDBGrid})
    {
        if (grid->DataSource()->DataSet()->Active())
        {
            // Marks the current row of each open dataset selected, on top of any selection already
            // there, so the newly shown grid has a row chosen.
            grid->SelectedRows().SetCurrentRowSelected(true);
        }
    }
    // Stops any pending search and runs the current text against the grid now shown.
    SearchTimerTimer(nullptr);
}

void TKVSelectSupplierCellForm::FilterByCheckBoxClick(TObject*)
{
    UpdateFilterEnabled();
    UpdateFilterBy();
}

void TKVSelectSupplierCellForm::UpdateFilterByClick(TObject*)
{
    UpdateFilterBy();
}

TKVDBGrid* TKVSelectSupplierCellForm::VisibleGrid() const
{
    return ProductionCellRadioButton->Checked() ? ProductionCellDBGrid : SupplierDBGrid;
}

void TKVSelectSupplierCellForm::SearchEditChange(TObject*)
{
    // Turning it off and on restarts the countdown from the last keystroke.
    SearchTimer->SetEnabled(false);
    SearchTimer->SetEnabled(true);
}

void TKVSelectSupplierCellForm::SearchTimerTimer(TObject*)
{
    SearchTimer->SetEnabled(false);
    if (!SearchEdit->Text().empty())
    {
        // The result is not used: each move PrefixSearch makes fires AfterScroll, so unless a
        // modifier key is down the selection follows the cursor and ends on the found row, or on
        // the last row probed.
        PrefixSearch(*VisibleGrid()->DataSource()->DataSet(), SearchField, SearchEdit->Text());
    }
}

void TKVSelectSupplierCellForm::DatasetAfterScroll(TKVDBGrid* Grid)
{
    // A hidden dialog, a held Shift or Ctrl (which extend the grid's multiple selection) or a walk
    // under BusyScope leaves the selection as it is.
    if (!Visible() || IsShiftDown() || IsCtrlDown() || busy_)
    {
        return;
    }
    // A plain move leaves only the current row selected.
    Grid->SelectedRows().Clear();
    Grid->SelectedRows().SetCurrentRowSelected(true);
    Grid->Invalidate();
}

void TKVSelectSupplierCellForm::ToggleCheckButtonClick(TObject*)
{
    if (!FilterByCheckBox->Checked())
    {
        return;
    }
    const BusyScope busy(busy_);
    TKVDBGrid* grid = VisibleGrid();
    TDataSet& dataset = *grid->DataSource()->DataSet();
    ControlsDisabled disabled(dataset);
    // Every row is added to the selection; the cursor ends past the last row.
    for (dataset.First(); !dataset.Eof(); dataset.Next())
    {
        grid->SelectedRows().SetCurrentRowSelected(true);
    }
}

String TKVSelectSupplierCellForm::GetHelpSessionID()
{
    return L"/tovanierp/kv/planboard/filterbysupplyingsource";
}

String TKVSelectSupplierCellForm::GetHelpContextAtPos(TControl* Control, TPoint ScreenPoint)
{
    TKVDBGrid* grid = VisibleGrid();
    TPoint p;
    if (!PointOverControl(*grid, ScreenPoint, p))
    {
        return TKVDataModalForm::GetHelpContextAtPos(Control, ScreenPoint);
    }
    int col = -1;
    int row = -1;
    grid->MouseToCell(p.X, p.Y, col, row);
    // Column 0 is the indicator, so 1 and 2 are the first two data columns; the row is not
    // checked, so a title cell gets its column's keyword too. Any other column gets the grid's own
    // keyword.
    return col == 1 ? L"^supplyingsource" : col == 2 ? L"^description" : grid->HelpKeyword;
}

void TKVSelectSupplierCellForm::HelpButtonClick(TObject*)
{
    EnterWhatsThisMode();
}
