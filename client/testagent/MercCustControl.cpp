/*
 * Adds adapter proxies for string and data grids, the data grid's cell editor, panels and tool
 * bars, and board graph controls, so the test agent can read computed properties such as cell
 * rectangles, cell text, whole-table dumps to a file, and script lines recorded from mouse and
 * focus messages. StartMercCustControl registers the property tables and AdapterFactory once; the
 * factory then picks an adapter class by the control's class name or an ancestor's. Computed
 * properties take their arguments from Params[1..], which the base proxy fills from the request
 * path before the getter runs. Click timing and focus text live in file-level variables shared by
 * every adapter instance across requests.
 */
#include "testagent/MercCustControl.h"

#include "testagent/MercBoardPropTables.h"

#include "controls/KVBarTree_CMP.h"
#include "controls/KVKanbanExplorer_CMP.h"
#include "controls/KVSequencing_CMP.h"
#include "controls/KVTree_CMP.h"

#include "vcl/controls/TPanel.h"
#include "vcl/db/TDataSet.h"
#include "vcl/db/TDataSource.h"
#include "vcl/db/TField.h"
#include "vcl/forms/AgentProtocol.h"
#include "vcl/forms/TAgentChannel.h"
#include "vcl/forms/TApplication.h"
#include "vcl/grids/TDBGrid.h"
#include "vcl/grids/TStringGrid.h"
#include "vcl/rtl/Clock.h"
#include "vcl/rtl/DateTimeText.h"
#include "vcl/rtl/NumberText.h"
#include "vcl/rtl/SysExceptions.h"
#include "vcl/typinfo/TypInfo.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>

namespace
{
// Shared by all adapters of a kind for the life of the program.
std::uint32_t LastClickTick = 0;
// Set when an activation line is written; while it is set, a slow button-up writes no selection
// line, and each button-down clears it.
bool ActivationRecorded = false;
// The cell editor's text when it last gained focus, compared on focus loss to decide whether an
// edit line is recorded.
String FocusText;

// Message numbers compared with Params[2] of a recording request.
constexpr int WmSetFocus = 7;
constexpr int WmKillFocus = 8;
constexpr int WmLButtonDown = 513;
constexpr int WmLButtonUp = 514;
constexpr int WmLButtonDblClk = 515;
// Button-ups less than this many ticks apart record an activation rather than a selection.
constexpr std::uint32_t DoubleClickTicks = 500;

using AgentProtocol::PointX;
using AgentProtocol::PointY;

// Example: a cell from (10,20) to (74,38) gives "10;20;74;38;;".
String RectText(const TRect& prmRect)
{
    return IntToStr(prmRect.Left) + L";" + IntToStr(prmRect.Top) + L";" + IntToStr(prmRect.Right) + L";" +
           IntToStr(prmRect.Bottom) + L";;";
}

// Cuts at tabs into at most 101 parts.
std::vector<String> TabParts(const String& prmLine)
{
    std::vector<String> parts;
    std::size_t start = 0;
    // Example: "a\tb\t" gives "a", "b" and an empty last part; a line with more than 100 tabs
    // keeps its first 101 parts and drops the rest.
    while (parts.size() < 101)
    {
        const std::size_t tab = prmLine.find(L'\t', start);
        parts.push_back(prmLine.substr(start, tab == String::npos ? String::npos : tab - start));
        if (tab == String::npos)
        {
            break;
        }
        start = tab + 1;
    }
    return parts;
}

// The lines of a content file: UTF-8, LF line ends. Only plain names of the agent's own folder;
// a refused name or a failed write raises EInOutError with the reason.
bool WriteLines(const String& prmFileName, const std::vector<String>& prmLines)
{
    const std::string path = TAgentChannel::OutputFile(prmFileName);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    // errno is taken right after opening, before later stream calls can change it; a failed open
    // still runs the loop, whose writes the failed stream ignores, and is reported below.
    const int opened = file ? 0 : errno;
    for (const String& line : prmLines)
    {
        file << StringToUtf8(line) << '\n';
    }
    file.close();
    if (!file)
    {
        // A failure first seen at close has no captured errno, so EIO is reported.
        const int error = opened != 0 ? opened : EIO;
        throw EInOutError(L"Cannot write " + Utf8ToString(path) + L": " + Utf8ToString(std::strerror(error)),
                          error);
    }
    // Only true is ever returned; every failure throws.
    return true;
}

// What reading TableContent answers: "True" once the file is written, else why it is not. The
// reason goes to the tool; a message box would wait for a user who is not there.
String SavedText(const std::function<bool()>& prmSave)
{
    try
    {
        // Only EInOutError is turned into text; any other exception passes to the caller.
        return prmSave() ? L"True" : L"False";
    }
    catch (const EInOutError& error)
    {
        return error.Message();
    }
}

// Moves a dataset for a read and brings it back to its record afterwards, with its controls
// quiet meanwhile.
class TDataSetVisit
{
public:
    explicit TDataSetVisit(TDBGrid& prmGrid) : grid_(prmGrid)
    {
        TDataSource* source = prmGrid.DataSource();
        dataSet_ = source != nullptr ? source->DataSet() : nullptr;
        // Only an active dataset is touched; otherwise DataSet() gives nullptr and the destructor
        // does nothing.
        if (dataSet_ != nullptr && dataSet_->Active())
        {
            grid_.BeginUpdate();
            // Controls are disabled before the visit moves records, so the grid does not follow
            // each step.
            dataSet_->DisableControls();
            if (!dataSet_->IsEmpty())
            {
                // An empty dataset has no record to return to, so no bookmark is taken.
                mark_ = dataSet_->GetBookmark();
            }
            active_ = true;
        }
    }
    ~TDataSetVisit()
    {
        if (!active_)
        {
            return;
        }
        try
        {
            // A failed return to the bookmark is swallowed, so EnableControls and EndUpdate still
            // run and stay paired with the calls in the constructor.
            if (!mark_.empty())
            {
                dataSet_->GotoBookmark(mark_);
            }
        }
        catch (const std::exception&)
        {
        }
        dataSet_->EnableControls();
        grid_.EndUpdate();
    }
    TDataSetVisit(const TDataSetVisit&) = delete;
    TDataSetVisit& operator=(const TDataSetVisit&) = delete;

    TDataSet* DataSet() const { return active_ ? dataSet_ : nullptr; }
    // Leaves the dataset where it is now.
    void Stay() { mark_.clear(); }

private:
    TDBGrid& grid_;
    TDataSet* dataSet_ = nullptr;
    TBookmark mark_;
    bool active_ = false;
};

template <class A> void Offer(TControl* prmControl, const wchar_t* prmClassName, TMercControl*& prmProxy)
{
    // Once a proxy exists, later offers do nothing, so the order in AdapterFactory decides when a
    // control's classes match several listed names.
    if (prmProxy == nullptr && TMercUnitManger::InheritsFromName(prmControl, prmClassName))
    {
        prmProxy = new A(Application);
    }
}

void RegisterAdapterTables()
{
    // These getters run on the proxy with Params already filled from the request; reading
    // TableContent writes the file named by Params[1].
    TPropsOf<TMercGrid>()
        .Bool(L"IsGrid", [](TMercGrid&) { return true; })
        .Int(L"RowCount", [](TMercGrid& p) { return p.GetRowCount(); })
        .Int(L"ColCount", [](TMercGrid& p) { return p.GetColCount(); })
        .Int(L"MercRecReturn", [](TMercGrid&) { return 3; })
        .Text(L"CellRect", [](TMercGrid& p) { return p.CellRectText(); })
        .Text(L"CellData", [](TMercGrid& p) { return p.CellDataText(); })
        .Text(L"SelectedCell", [](TMercGrid& p) { return p.SelectedCellText(); })
        .Text(L"TableContent",
              [](TMercGrid& p) { return SavedText([&p] { return p.SaveTableContent(p.Params[1]); }); })
        .Text(L"Recording", [](TMercGrid& p) { return p.RecordingText(); })
        .Register();
    TPropsOf<TMercDBGridInplaceEdit>()
        .Text(L"MercDesc", [](TMercDBGridInplaceEdit& p) { return p.MercDesc(); })
        .Text(L"Recording", [](TMercDBGridInplaceEdit& p) { return p.RecordingText(); })
        .Register();
    TPropsOf<TMercPanel>()
        .Text(L"Recording", [](TMercPanel& p) { return p.RecordingText(); })
        .Text(L"ControlRect", [](TMercPanel& p) { return p.ControlRectText(); })
        .Register();
    TPropsOf<TMercKVTree>()
        .Bool(L"IsGrid", [](TMercKVTree&) { return true; })
        .Int(L"TreeCount", [](TMercKVTree& p) { return p.TreeCount(); })
        .Text(L"TableContent",
              [](TMercKVTree& p) { return SavedText([&p] { return p.SaveTreeContent(p.Params[1]); }); })
        .Text(L"CellData", [](TMercKVTree& p) { return p.CellDataText(); })
        .Text(L"LastSelectedKanban", [](TMercKVTree& p) { return p.LastSelectedKanban(); })
        .Int(
            L"Tag", [](TMercKVTree& p) { return p.Tree().Tag; },
            [](TMercKVTree& p, std::int64_t v) { p.SetTreeTag(v); })
        .Bool(L"Validating",
              [](TMercKVTree& p)
              {
                  auto* chart = dynamic_cast<TKVBarTree*>(&p.Tree());
                  return chart != nullptr && chart->IsValidating();
              })
        .Register();
}
} // namespace

// Tabs and line breaks would split a cell into extra columns or rows of the tab-separated file, so
// each becomes a space and the length stays the same.
String CleanCellText(const String& prmText)
{
    String text = prmText;
    for (wchar_t& ch : text)
    {
        if (ch == L'\r' || ch == L'\n' || ch == L'\t' || ch == L'\0')
        {
            ch = L' ';
        }
    }
    return text;
}

// Example: "Due date" becomes "Due_date", so a title can be matched as a single word.
String CleanHeaderText(const String& prmText)
{
    String text = CleanCellText(prmText);
    std::replace(text.begin(), text.end(), L' ', L'_');
    return text;
}

String Quoted(const String& prmText)
{
    return L"\"" + prmText + L"\"";
}

String ScriptLine(const String& prmCommand, const String& prmArguments)
{
    // Example: command "obj_x" with arguments "1" gives obj_x ("%m",1), with %m written as is.
    return prmCommand + L" (" + Quoted(L"%m") + L"," + prmArguments + L")";
}

void AdapterFactory(TControl* prmControl, TMercControl*& prmProxy)
{
    // Each Offer is skipped once one has succeeded, so the first matching name here chooses the
    // adapter; a control matching none leaves prmProxy null and the manager makes the plain proxy.
    prmProxy = nullptr;
    Offer<TMercDBGrid>(prmControl, L"TDBGrid", prmProxy);
    Offer<TMercDBGridInplaceEdit>(prmControl, L"TDBGridInplaceEdit", prmProxy);
    Offer<TMercPopupListbox>(prmControl, L"TPopupListbox", prmProxy);
    Offer<TMercStringGrid>(prmControl, L"TStringGrid", prmProxy);
    Offer<TMercDBLookupComboBox>(prmControl, L"TDBLookupComboBox", prmProxy);
    Offer<TMercDBLookupListBox>(prmControl, L"TDBLookupListBox", prmProxy);
    Offer<TMercPanel>(prmControl, L"TPanel", prmProxy);
    Offer<TMercPanel>(prmControl, L"TToolbar97", prmProxy);
    Offer<TMercPanel>(prmControl, L"TToolBar", prmProxy);
    Offer<TMercKVTree>(prmControl, L"TKVTree", prmProxy);
    Offer<TMercSchedAssist>(prmControl, L"TKVSchedulerAssistantForm", prmProxy);
}

void StartMercCustControl()
{
    // The local static runs the registrations once however often this is called; MercUnitManager
    // comes first, so the layer and proxy tables are registered before the adapter and board
    // tables.
    static const bool started = []
    {
        TMercUnitManger& manager = MercUnitManager();
        RegisterBoardPropTables();
        RegisterAdapterTables();
        RegisterSchedAssistTable();
        RegisterListAdapterTables();
        manager.RegisterFactory(AdapterFactory);
        return true;
    }();
    (void)started;
}

// ---- grids

TCustomGrid& TMercGrid::Grid() const
{
    // Relies on Target being a grid, which the factory's choice by class name provides.
    return *static_cast<TCustomGrid*>(Target);
}

void TMercGrid::GetCell(int, int, String& prmText)
{
    // Base grids have no cell text; subclasses supply it, and every table, cell and title read in
    // this class goes through this hook.
    prmText.clear();
}

bool TMercGrid::SaveTableContent(const String& prmFileName)
{
    // An empty file name writes nothing and still reports success.
    if (prmFileName.empty())
    {
        return true;
    }
    std::vector<String> lines;
    const int rows = GetRowCount();
    const int cols = GetColCount();
    for (int r = 0; r < rows; ++r)
    {
        String line;
        for (int c = 0; c < cols; ++c)
        {
            String cell;
            GetCell(r, c, cell);
            // Cells are joined by tabs after their own tabs and line breaks are replaced, so each
            // grid row becomes one line.
            line += (c > 0 ? L"\t" : L"") + CleanCellText(cell);
        }
        lines.push_back(line);
    }
    return WriteLines(prmFileName, lines);
}

int TMercGrid::RowNumber(const String& prmText)
{
    // Accepts only "#n": "#3" gives 3, while "3", "#" or "#x" give -1.
    if (prmText.size() < 2 || prmText[0] != L'#')
    {
        return -1;
    }
    const int row = IntArg(prmText.substr(1));
    return row == NoNumber ? -1 : row;
}

int TMercGrid::RowFromText(const String& prmText)
{
    return RowNumber(prmText);
}

int TMercGrid::ColFromText(const String& prmText)
{
    // A "#n" column is taken as an index; otherwise the title row is searched and the last column
    // whose title equals the text wins.
    if (!prmText.empty() && prmText[0] == L'#')
    {
        return RowNumber(prmText);
    }
    int found = -1;
    const int cols = GetColCount();
    for (int i = 0; i <= cols; ++i)
    {
        String title;
        GetCell(0, i, title);
        if (title == prmText)
        {
            found = i;
        }
    }
    return found;
}

int TMercGrid::GetRowCount()
{
    return Grid().RowCount();
}

int TMercGrid::GetColCount()
{
    return Grid().ColCount();
}

int TMercGrid::GetCurrentRow()
{
    return Grid().Row();
}

void TMercGrid::ScrollToCol(int, int prmCol)
{
    Grid().SetLeftCol(prmCol);
}

String TMercGrid::CellRectText()
{
    // Params[1] is the row as "#n", Params[2] the column as "#n" or a title; either failing gives
    // an all-zero rectangle.
    const int row = RowFromText(Params[1]);
    const int col = ColFromText(Params[2]);
    if (row < 0 || col < 0)
    {
        return L"0;0;0;0;;";
    }
    TRect rect = Grid().CellRect(col, row);
    // A rectangle at 0,0 is treated as out of view: the grid scrolls to the column and is asked
    // again.
    if (rect.Left == 0 && rect.Top == 0)
    {
        ScrollToCol(row, col);
        rect = Grid().CellRect(col, row);
    }
    return RectText(rect);
}

String TMercGrid::CellDataText()
{
    // The row is used as given rather than through RowFromText, since GetCell addresses rows by
    // that number.
    const int row = RowNumber(Params[1]);
    const int col = ColFromText(Params[2]);
    if (row < 0 || col < 0)
    {
        return L" ";
    }
    String text;
    GetCell(row, col, text);
    return text;
}

String TMercGrid::ColumnText(int prmCol, std::size_t prmLimit)
{
    String title;
    GetCell(0, prmCol, title);
    // Example: column 4 with an empty title or one over 25 characters gives "#4".
    return title.empty() || title.size() > prmLimit ? L"#" + IntToStr(prmCol) : title;
}

String TMercGrid::SelectedCellText()
{
    // Example: current row 7 in a column titled "Qty" gives "#7;Qty;;".
    return L"#" + IntToStr(GetCurrentRow()) + L";" + ColumnText(Grid().Col(), 25) + L";;";
}

bool TMercGrid::CellAtPoint(int prmX, int prmY, int& prmCol, int& prmRow)
{
    TCustomGrid& grid = Grid();
    // Scans every cell, column by column; the first rectangle holding the point wins, and a point
    // in none gives false.
    for (int c = 0; c < grid.ColCount(); ++c)
    {
        for (int r = 0; r < grid.RowCount(); ++r)
        {
            const TRect rect = grid.CellRect(c, r);
            if (prmX >= rect.Left && prmX < rect.Right && prmY >= rect.Top && prmY < rect.Bottom)
            {
                prmCol = c;
                prmRow = r;
                return true;
            }
        }
    }
    return false;
}

String TMercGrid::RecordingText()
{
    int msg = 0;
    int wparam = 0;
    int lparam = 0;
    // Only button-down, button-up and double-click have any effect; any other message, or a button
    // event outside every cell, records nothing.
    if (!ParseMessageParams(msg, wparam, lparam))
    {
        return String();
    }
    if (msg == WmLButtonDown)
    {
        ActivationRecorded = false;
        return String();
    }
    int col = -1;
    int row = -1;
    if ((msg != WmLButtonUp && msg != WmLButtonDblClk) ||
        !CellAtPoint(PointX(lparam), PointY(lparam), col, row))
    {
        return String();
    }
    const String cell = Quoted(L"#" + IntToStr(row)) + L"," + Quoted(ColumnText(col, 25));
    // Unsigned subtraction keeps the interval right across a wrap of the tick counter.
    const std::uint32_t now = GetTickCount();
    String line;
    // Example: button-ups at ticks 1000 and 1300 are 300 apart, under 500, so the second records
    // tbl_activate_cell; at 1600 it would record a selection, unless an activation has been
    // recorded since the last button-down.
    if (msg == WmLButtonDblClk || now - LastClickTick < DoubleClickTicks)
    {
        line = ScriptLine(L"tbl_activate_cell", cell);
        ActivationRecorded = true;
    }
    else if (!ActivationRecorded)
    {
        line = ScriptLine(L"tbl_set_selected_cell", cell);
    }
    // Every button-up or double-click on a cell updates the tick, including those that wrote
    // nothing.
    LastClickTick = now;
    return line;
}

void TMercGrid::GetExtraProperties(int& prmCount, String& prmNames)
{
    // Describe adds this to the grid's own description, when nothing has been navigated to.
    prmCount = 1;
    prmNames = L"TableContent;";
}

void TMercStringGrid::GetCell(int prmRow, int prmCol, String& prmText)
{
    const auto& grid = static_cast<TStringGrid&>(Grid());
    prmText.clear();
    // A cell out of range reads empty; row 0 is the title row, cleaned so that titles can serve as
    // column names.
    if (prmRow < 0 || prmCol < 0 || prmRow >= grid.RowCount() || prmCol >= grid.ColCount())
    {
        return;
    }
    prmText = prmRow == 0 ? CleanHeaderText(grid.Cells(prmCol, 0)) : grid.Cells(prmCol, prmRow);
}

// ---- data grid

String TMercDBGrid::CellText(int prmFieldIndex)
{
    auto& grid = static_cast<TDBGrid&>(Grid());
    try
    {
        // Memo fields are read as their stored string, other fields as their display text, and the
        // result is cleaned for the tab-separated file.
        TField* field = prmFieldIndex >= 0 && prmFieldIndex < grid.FieldCount()
                            ? grid.Columns().Items(prmFieldIndex)->Field()
                            : nullptr;
        if (field == nullptr)
        {
            return String();
        }
        return CleanCellText(field->DataType() == ftMemo ? field->AsString() : field->DisplayText());
    }
    catch (const std::exception&)
    {
        // Any exception from the field read gives this marker text instead of reaching a table
        // dump.
        return L"Fail_TO_GET_CELL_VALUE";
    }
}

void TMercDBGrid::GetCell(int prmRow, int prmCol, String& prmText)
{
    prmText.clear();
    auto& grid = static_cast<TDBGrid&>(Grid());
    // Column 0 is the indicator column and has no text, so data column c is field c-1; row 0 is
    // the title row and row n is the n-th record.
    if (prmCol < 1 || prmRow < 0)
    {
        return;
    }
    try
    {
        if (prmRow == 0)
        {
            if (prmCol - 1 < grid.Columns().Count())
            {
                prmText = CleanHeaderText(grid.Columns().Items(prmCol - 1)->TitleCaption());
            }
            return;
        }
        // The visit returns the dataset to its current record when it goes out of scope, so
        // reading a cell leaves the grid's record where it was.
        TDataSetVisit visit(grid);
        TDataSet* data = visit.DataSet();
        if (data == nullptr)
        {
            return;
        }
        data->First();
        // MoveBy returns the steps actually taken, so fewer than asked means no such record.
        // Example: row 3 steps 2 from the first record.
        if (data->MoveBy(prmRow - 1) == prmRow - 1 && !data->Eof())
        {
            prmText = CellText(prmCol - 1);
        }
    }
    catch (const std::exception&)
    {
        prmText.clear();
    }
}

bool TMercDBGrid::SaveTableContent(const String& prmFileName)
{
    if (prmFileName.empty())
    {
        return true;
    }
    auto& grid = static_cast<TDBGrid&>(Grid());
    std::vector<String> lines;
    String header;
    // Titles use GetCell's columns, which start at 1, while record cells use CellText's field
    // indexes from 0; both cover FieldCount columns.
    for (int i = 1; i <= grid.FieldCount(); ++i)
    {
        String title;
        GetCell(0, i, title);
        header += (i > 1 ? L"\t" : L"") + title;
    }
    lines.push_back(header);
    {
        // The inner scope ends the visit, restoring the record and enabling the controls again,
        // before the file is written.
        TDataSetVisit visit(grid);
        if (TDataSet* data = visit.DataSet())
        {
            for (data->First(); !data->Eof(); data->Next())
            {
                String line;
                for (int i = 0; i < grid.FieldCount(); ++i)
                {
                    line += (i > 0 ? L"\t" : L"") + CellText(i);
                }
                lines.push_back(line);
            }
        }
    }
    return WriteLines(prmFileName, lines);
}

int TMercDBGrid::RowFromText(const String& prmText)
{
    // The grid row that shows record n now; a read moves no record, since the current one is what
    // the window's commands apply to. A record out of view has no row.
    const int record = RowNumber(prmText);
    auto& grid = static_cast<TDBGrid&>(Grid());
    if (record <= 0)
    {
        // "#0" means the title row, which exists only when the grid shows titles; any other
        // non-positive or malformed text gives -1.
        return record == 0 && grid.TitleOffset() > 0 ? 0 : -1;
    }
    const int current = GetCurrentRow();
    if (current == 0)
    {
        return -1;
    }
    // Read after the count, which hands the grid its dataset back as it shows it.
    const int ring = grid.DataLink().ActiveRecord() + record - current;
    return ring >= 0 && ring < grid.DataLink().RecordCount() ? grid.TitleOffset() + ring : -1;
}

int TMercDBGrid::GetRowCount()
{
    TDataSetVisit visit(static_cast<TDBGrid&>(Grid()));
    TDataSet* data = visit.DataSet();
    if (data == nullptr || data->IsEmpty())
    {
        return 0;
    }
    data->First();
    // Counts from the first record until MoveBy takes no step; the visit restores the position
    // afterwards.
    int count = 1;
    while (data->MoveBy(1) == 1)
    {
        ++count;
    }
    return count;
}

int TMercDBGrid::GetColCount()
{
    return static_cast<TDBGrid&>(Grid()).FieldCount();
}

int TMercDBGrid::GetCurrentRow()
{
    TDataSetVisit visit(static_cast<TDBGrid&>(Grid()));
    TDataSet* data = visit.DataSet();
    if (data == nullptr || data->IsEmpty())
    {
        return 0;
    }
    int row = 1;
    // Steps back until the first record; the current record's number, from 1, is the steps taken
    // plus one, and 0 means no data.
    while (data->MoveBy(-1) == -1)
    {
        ++row;
    }
    return row;
}

TObject* TMercDBGrid::FindChild(TObject* prmObject, const String& prmName)
{
    auto* columns = dynamic_cast<TDBGridColumns*>(prmObject);
    const String upper = UpperCase(prmName);
    // Resolves "Items[n]", in any case, on the grid's column collection, so a path through Columns
    // can reach a single column object.
    if (columns == nullptr || upper.rfind(L"ITEMS[", 0) != 0 || upper.back() != L']')
    {
        return nullptr;
    }
    // Example: "ITEMS[2]" passes the "2" between the brackets.
    const int index = IntArg(prmName.substr(6, prmName.size() - 7));
    return index >= 0 && index < columns->Count() ? columns->Items(index) : nullptr;
}

// ---- the data grid's cell editor

void TMercDBGridInplaceEdit::GetMercTag(String& prmTag)
{
    // The tag is the parent grid's name with ".Cell"; an editor without a parent gives ".Cell".
    const auto* editor = static_cast<const TControl*>(Target);
    prmTag = (editor->Parent() != nullptr ? editor->Parent()->Name() : String()) + L".Cell";
}

String InplaceEditDescription(const TControl& prmEditor)
{
    const String grid = prmEditor.Parent() != nullptr ? prmEditor.Parent()->Name() : String();
    // The parent grid's name fills both the parent field and the tag, matching GetMercTag.
    return L"{class: object,MSW_class: TDBGridInplaceEdit,dlph_parent: " + grid + L",tag: \"" + grid +
           L".Cell\"}";
}

String TMercDBGridInplaceEdit::MercDesc()
{
    return InplaceEditDescription(*static_cast<const TControl*>(Target));
}

String TMercDBGridInplaceEdit::RecordingText()
{
    int msg = 0;
    int wparam = 0;
    int lparam = 0;
    if (!ParseMessageParams(msg, wparam, lparam))
    {
        return String();
    }
    bool found = false;
    String text;
    // The text is read before the message is examined, so set-focus can store it and kill-focus
    // can compare with it.
    ReadProperty(Target, L"Text", text, found);
    switch (msg)
    {
    case WmSetFocus:
        FocusText = text;
        return String();
    case WmKillFocus:
        // An edit line is recorded only when the text differs from the one stored at the last
        // set-focus, which all editors share.
        return text != FocusText ? ScriptLine(L"dlph_edit_set", Quoted(text)) : String();
    case WmLButtonUp:
        return ScriptLine(L"obj_mouse_click",
                          L" " + IntToStr(PointX(lparam)) + L", " + IntToStr(PointY(lparam)));
    default:
        return String();
    }
}

// ---- panels and tool bars

String TMercPanel::RecordingText()
{
    int msg = 0;
    int wparam = 0;
    int lparam = 0;
    const auto* panel = static_cast<const TWinControl*>(Target);
    // Only button-down records; the child is looked up with the point in the panel's coordinates.
    if (!ParseMessageParams(msg, wparam, lparam) || msg != WmLButtonDown)
    {
        return String();
    }
    const TPoint point{PointX(lparam), PointY(lparam)};
    const TControl* button = panel->ControlAtPos(point, true);
    if (button == nullptr || button->Name().empty())
    {
        return String();
    }
    // Example: a press at (50,12) on a button at left 40, top 4 records offsets 10 and 8 within
    // the button.
    return ScriptLine(L"dlph_panel_button_press", Quoted(button->Name()) + L"," +
                                                      IntToStr(point.X - button->Left()) + L"," +
                                                      IntToStr(point.Y - button->Top()));
}

String TMercPanel::ControlRectText()
{
    const auto* panel = static_cast<const TWinControl*>(Target);
    for (int i = 0; i < panel->ControlCount(); ++i)
    {
        // Params[1] is compared with child names exactly, case included; the first match gives its
        // bounds, none gives empty.
        if (panel->Controls(i)->Name() == Params[1])
        {
            return RectText(panel->Controls(i)->BoundsRect());
        }
    }
    return String();
}

// ---- board graph controls

TKVTree& TMercKVTree::Tree() const
{
    // Relies on Target being a board graph control, which the factory's choice by class name
    // provides.
    return *static_cast<TKVTree*>(Target);
}

int TMercKVTree::TreeCount() const
{
    return Tree().ShapeCount();
}

String TMercKVTree::NodeLine(int prmIndex) const
{
    String line;
    TTreeNodeShape* shape = Tree().Shapes(prmIndex);
    // Kanban cards are tested before general tree nodes; any other shape gives an empty line.
    if (auto* card = dynamic_cast<TKVKanbanNode*>(shape))
    {
        // Sequencing cards carry their remaining quantity as the extra column of that view.
        card->GetTableLine(line, Tree().InheritsFrom(TKVSequencing::StaticClassInfo()));
    }
    else if (auto* node = dynamic_cast<TKVTreeNodeShape*>(shape))
    {
        node->GetTableLine(line);
    }
    return line;
}

bool TMercKVTree::SaveTreeContent(const String& prmFileName)
{
    if (prmFileName.empty())
    {
        return true;
    }
    std::vector<String> lines;
    String header;
    Tree().GetTableHeader(header);
    lines.push_back(header);
    for (int i = 0; i < TreeCount(); ++i)
    {
        String line = NodeLine(i);
        // Tabs stay, since they separate the line's columns; only line breaks and NUL become
        // spaces.
        for (wchar_t& ch : line)
        {
            if (ch == L'\r' || ch == L'\n' || ch == L'\0')
            {
                ch = L' ';
            }
        }
        lines.push_back(line);
    }
    return WriteLines(prmFileName, lines);
}

String TMercKVTree::CellDataText()
{
    const int row = TMercGrid::RowNumber(Params[1]);
    int col = -1;
    // The column is "#n" or a title compared exactly with the header's tab-separated parts, the
    // first equal one winning.
    if (!Params[2].empty() && Params[2][0] == L'#')
    {
        col = TMercGrid::RowNumber(Params[2]);
    }
    else
    {
        String header;
        Tree().GetTableHeader(header);
        const std::vector<String> titles = TabParts(header);
        for (std::size_t i = 0; i < titles.size(); ++i)
        {
            if (titles[i] == Params[2])
            {
                col = static_cast<int>(i);
                break;
            }
        }
    }
    // Rows are shape indexes; an unknown row or column gives one space, and a column past the
    // node's parts gives empty.
    if (row < 0 || col < 0 || row >= TreeCount())
    {
        return L" ";
    }
    const std::vector<String> parts = TabParts(NodeLine(row));
    return static_cast<std::size_t>(col) < parts.size() ? parts[static_cast<std::size_t>(col)] : String();
}

String TMercKVTree::LastSelectedKanban() const
{
    TTreeNodeShape* last = Tree().SelectedLast();
    // Bars are tested before cards, and cards before general nodes; each gives its key text, a
    // slash and a number.
    if (auto* bar = dynamic_cast<TKVBarNode*>(last))
    {
        return DateToStr(bar->Date()) + L"/" + IntToStr(static_cast<int>(bar->Kind));
    }
    if (auto* card = dynamic_cast<TKVKanbanNode*>(last))
    {
        return card->KanbanId + L"/" + IntToStr(card->SequenceNumber);
    }
    if (auto* node = dynamic_cast<TKVTreeNodeShape*>(last))
    {
        return node->Code() + L"/" + IntToStr(node->SequenceNumber);
    }
    return String();
}

void TMercKVTree::SetTreeTag(std::int64_t prmTag)
{
    // The bar chart's own setter tells its owner of the change.
    if (auto* chart = dynamic_cast<TKVBarTree*>(&Tree()))
    {
        // Narrowed to int for the chart's setter; other trees take the value in Tag directly.
        chart->SetTag(static_cast<int>(prmTag));
    }
    else
    {
        Tree().Tag = static_cast<std::intptr_t>(prmTag);
    }
}

void TMercKVTree::GetExtraProperties(int& prmCount, String& prmNames)
{
    // The count is the number of names in the list that follows.
    prmCount = 5;
    prmNames = L"TreeCount;TableContent;LastSelectedKanban;Tag;Validating;";
}
