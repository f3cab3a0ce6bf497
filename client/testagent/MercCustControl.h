#pragma once
// Adapters of the test agent: proxies with computed properties for the controls they know. Grids
// give cell texts and rectangles, the current cell, whole-table files and recorded clicks; panels
// the bounds of their buttons and recorded button presses; the board graph controls their node
// counts, table lines and selected kanban; the grid's cell editor its recorded edits.
#include "testagent/MercControl.h"

class TCustomGrid;
class TDBGrid;
class TStringGrid;
class TKVTree;

// Registers the adapters' factory with the unit manager, once.
void StartMercCustControl();

// The factory: the first adapter whose class name the control's class is or inherits from.
void AdapterFactory(TControl* prmControl, TMercControl*& prmProxy);

// Carriage returns, line feeds, tabs and zero characters become blanks; the header form then
// turns blanks into "_".
String CleanCellText(const String& prmText);
String CleanHeaderText(const String& prmText);

String Quoted(const String& prmText);
// A script line: name, " (", "%m" in quotes, then the arguments as given, and ")".
String ScriptLine(const String& prmCommand, const String& prmArguments);

class TMercGrid : public TMercControl
{
    VCL_CLASS(TMercGrid, TMercControl)
    using TMercControl::TMercControl;

    virtual void GetCell(int prmRow, int prmCol, String& prmText);
    // False when the name is not a plain file name of the agent's output folder.
    virtual bool SaveTableContent(const String& prmFileName);
    virtual int RowFromText(const String& prmText);
    virtual int GetRowCount();
    virtual int GetColCount();
    virtual int GetCurrentRow();
    virtual void ScrollToCol(int prmRow, int prmCol);

    static int RowNumber(const String& prmText);
    int ColFromText(const String& prmText);
    String CellRectText();
    String CellDataText();
    String SelectedCellText();
    String RecordingText();
    void GetExtraProperties(int& prmCount, String& prmNames) override;

protected:
    TCustomGrid& Grid() const;
    // The column's title, or "#" and its number when that is empty or longer than prmLimit.
    String ColumnText(int prmCol, std::size_t prmLimit);
    bool CellAtPoint(int prmX, int prmY, int& prmCol, int& prmRow);
};

class TMercStringGrid : public TMercGrid
{
    VCL_CLASS(TMercStringGrid, TMercGrid)
    using TMercGrid::TMercGrid;

    void GetCell(int prmRow, int prmCol, String& prmText) override;
};

// Data columns count from 1: column 0 is the grid's indicator. Every read returns the dataset to
// the record it was on.
class TMercDBGrid : public TMercGrid
{
    VCL_CLASS(TMercDBGrid, TMercGrid)
    using TMercGrid::TMercGrid;

    void GetCell(int prmRow, int prmCol, String& prmText) override;
    bool SaveTableContent(const String& prmFileName) override;
    int RowFromText(const String& prmText) override;
    int GetRowCount() override;
    int GetColCount() override;
    int GetCurrentRow() override;
    TObject* FindChild(TObject* prmObject, const String& prmName) override;
    String CellText(int prmFieldIndex);
};

class TMercDBGridInplaceEdit : public TMercControl
{
    VCL_CLASS(TMercDBGridInplaceEdit, TMercControl)
    using TMercControl::TMercControl;

    void GetMercTag(String& prmTag) override;
    String MercDesc();
    String RecordingText();
};

class TMercPanel : public TMercControl
{
    VCL_CLASS(TMercPanel, TMercControl)
    using TMercControl::TMercControl;

    String RecordingText();
    String ControlRectText();
};

class TMercKVTree : public TMercControl
{
    VCL_CLASS(TMercKVTree, TMercControl)
    using TMercControl::TMercControl;

    TKVTree& Tree() const;
    int TreeCount() const;
    String NodeLine(int prmIndex) const;
    bool SaveTreeContent(const String& prmFileName);
    String CellDataText();
    String LastSelectedKanban() const;
    void SetTreeTag(std::int64_t prmTag);
    void GetExtraProperties(int& prmCount, String& prmNames) override;
};

// The list and lookup adapters answer for controls no window of the client has; they read what
// they need through the controls' published properties: "Text", "ListSource" (its "DataSet"),
// "SelectedItem", "Items" (a string list) and "ItemHeight".

// The drop-down list of a grid cell's pick list; its owner is the cell editor.
class TMercPopupListbox : public TMercControl
{
    VCL_CLASS(TMercPopupListbox, TMercControl)
    using TMercControl::TMercControl;

    String MercDesc();
    int MercHandle();
    String RecordingText();
    String ItemPoint();
};

class TMercDBLookupComboBox : public TMercControl
{
    VCL_CLASS(TMercDBLookupComboBox, TMercControl)
    using TMercControl::TMercControl;

    bool MercEOF();
    void GetExtraProperties(int& prmCount, String& prmNames) override;
};

class TMercDBLookupListBox : public TMercControl
{
    VCL_CLASS(TMercDBLookupListBox, TMercControl)
    using TMercControl::TMercControl;

    int MercHandle();
    String RecordingText();
    void GetExtraProperties(int& prmCount, String& prmNames) override;
};
// Their tables.
void RegisterListAdapterTables();

// The cell editor's description for the tool, from the editor.
String InplaceEditDescription(const TControl& prmEditor);

// The scheduler assistant's balloon: a written Response answers its question as the user would.
class TMercSchedAssist : public TMercControl
{
    VCL_CLASS(TMercSchedAssist, TMercControl)
    using TMercControl::TMercControl;

    void GetExtraProperties(int& prmCount, String& prmNames) override;
};
// Its table, apart from the grids (the balloon's memo and the grids name their own scroll style).
void RegisterSchedAssistTable();
