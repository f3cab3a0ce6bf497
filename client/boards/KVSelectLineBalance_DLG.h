#pragma once
// The planner chooses the line balance of a production cell from a date: the server lists the
// cell's items (one pseudo item for a mixed-model cell) and, for the chosen item, its line
// balances with the one in force marked; OK sends the chosen one.
#include "framework/KVDataModal_FRM.h"
#include "framework/KVDataModule_DM.h"
#include "framework/KVDocReader.h"
#include "memtable/NXMemoryDataset_CMP.h"
#include "memtable/NXRAMTable_CMP.h"

#include "vcl/controls/TBitBtn.h"
#include "vcl/controls/TComboBox.h"
#include "vcl/controls/TEdit.h"
#include "vcl/controls/TLabel.h"
#include "vcl/controls/TPopupMenu.h"
#include "vcl/controls/TRzNumericEdit.h"
#include "vcl/db/TDataSource.h"
#include "vcl/grids/TDBGrid.h"

struct TKVSelectLineItem
{
    String ItemCode;
    String ItemDesc;
    MSXML::DOMNode Node;
};

struct TKVSelectLineBalance
{
    String LineBalanceId;
    int IsDefault = 0;
    int IsSelected = 0;
    int NumberOfOperators = 0;
    TDateTime EffectiveDate = 0;
    TDateTime ExpiryDate = 0;
    double TaktTime = 0;
    double CycleTime = 0;
    int TimeUnit = 0; // 10 hours, 20 minutes
    MSXML::DOMNode Node;
};

class TKVSelectLineBalanceDLG : public TKVDataModalForm
{
    VCL_CLASS(TKVSelectLineBalanceDLG, TKVDataModalForm)

    explicit TKVSelectLineBalanceDLG(TComponent* AOwner);
    ~TKVSelectLineBalanceDLG() override;

    void SetProductionCell(const String& CellId);
    void SetCellType(int CellType);
    void SetDate(TDateTime Date);
    void SetItem(const String& Item);
    TDateTime TimeStamp = 0;
    // The data module of the board the choice is made on: a board whose document came over an
    // earlier connection sends nothing (its reload shows what the server holds), one that knows it
    // is stale is refused as the server refuses such a choice. None sends it as it is.
    TKVDataModule* Board = nullptr;

    // Loads the document, shows the dialog and, on OK, sends the chosen line balance.
    TModalResult Execute() override;
    // The chosen item for a multi-model cell, else empty.
    String GetItem() const;

    int GetDefaultHeight() override { return 365; }
    int GetDefaultWidth() override { return 282; }
    String GetHelpSessionID() override;
    String GetHelpContextAtPos(TControl* Control, TPoint ScreenPoint) override;

    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void ItemComboBoxChange(TObject* Sender);
    void ItemComboBoxKeyPress(TObject* Sender, wchar_t& Key);
    void Showcurrentactivelinebalance1Click(TObject* Sender);
    void HelpButtonClick(TObject* Sender);
    void LineBalanceDBGridDrawDataCell(TObject* Sender, const TRect& Rect, TField* Field,
                                       TGridDrawState State);

    TPanel* Panel1;
    TEdit* ProductionCellEdit;
    TEdit* SelectedDateEdit;
    TComboBox* ItemComboBox;
    TBitBtn* XButton;
    TEdit* KanbanIDEdit;
    TRzNumericEdit* SeqNoEdit;
    TDBGrid* LineBalanceDBGrid;
    TPopupMenu* PopupMenu1;
    TMenuItem* Showcurrentactivelinebalance1;
    TNXRAMTable* LineBalanceNXRAMTable;
    TNXMemoryDataset* GridDataset;
    TDataSource* GridDS;

    const String& CacheFileName() const { return cacheFile_.FileName(); }

private:
    void CloseTables();
    void OpenTables();
    // Widens the dialog, within the screen, until every column of the grid is whole.
    void ShowWholeColumns();
    bool NextItem();
    bool SelectItem(const String& Code);
    bool NextLineBalance();
    // One row per line balance of the current item.
    void InsertLineBalances();
    void DoSetLineBalance();

    MSXML::DOMDocument document_;
    TKVCacheFile cacheFile_{L"PLB-LBData"};
    TKVElementWalker items_{L"/GetLineBalance/Item"};
    TKVSelectLineItem item_;
    TKVSelectLineBalance lineBalance_;
    String cellId_;
    int cellType_ = 0;
    TDateTime date_ = 0;
    String preferredItem_;
};
