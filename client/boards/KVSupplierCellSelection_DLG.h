#pragma once
// The supplying-source filter of the Kanban Status Board: filtering on or off, by production cells
// or by suppliers, with the rows chosen in the list of the kind; a search field moves to the first
// code that begins with the text typed.
#include "boards/KVSupplierCellSelection_DM.h"
#include "controls/KVDBGrid_CMP.h"
#include "framework/KVDataModal_FRM.h"

#include "vcl/controls/TCheckBox.h"
#include "vcl/controls/TEdit.h"
#include "vcl/controls/TLabel.h"
#include "vcl/controls/TPanel.h"
#include "vcl/controls/TRadioButton.h"
#include "vcl/controls/TTimer.h"
#include "vcl/db/TDataSource.h"

// Positions a dataset in ascending order of the field on the first record whose value begins with
// the text, both compared in upper case; false, and the dataset left where the search ended, when
// none does.
bool PrefixSearch(TDataSet& Dataset, const String& FieldName, const String& Text);

class TKVSelectSupplierCellForm : public TKVDataModalForm
{
    VCL_CLASS(TKVSelectSupplierCellForm, TKVDataModalForm)

    // Reads the lists from the server; fails when they cannot be read.
    explicit TKVSelectSupplierCellForm(TComponent* AOwner);
    ~TKVSelectSupplierCellForm() override;

    TModalResult Execute() override;
    String GetHelpSessionID() override;
    String GetHelpContextAtPos(TControl* Control, TPoint ScreenPoint) override;
    void LoadClassContext() override;
    void SaveClassContext() override;
    int GetDefaultHeight() override { return 300; }
    int GetDefaultWidth() override { return 400; }

    TKVSupplierCellSelectionDataModule* DataModule() const { return dataModule_; }
    // The choice after OK: quoted ('C1','C2') and plain (C1,C2); empty without that filter.
    String ProductionCellList;
    String ProductionCellListPD;
    String SupplierList;
    String SupplierListPD;

    void UpdateFilterEnabled();
    void UpdateFilterBy();
    void FilterByCheckBoxClick(TObject* Sender);
    void UpdateFilterByClick(TObject* Sender);
    void SearchEditChange(TObject* Sender);
    void SearchTimerTimer(TObject* Sender);
    void ToggleCheckButtonClick(TObject* Sender);
    void HelpButtonClick(TObject* Sender);
    // The grid shown for the chosen kind, and its dataset.
    TKVDBGrid* VisibleGrid() const;

    TPanel* FilterOptionsPanel;
    TCheckBox* FilterByCheckBox;
    TRadioButton* ProductionCellRadioButton;
    TRadioButton* SupplierRadioButton;
    TLabel* SearchLabel;
    TEdit* SearchEdit;
    TCheckBox* ToggleCheckButton;
    TKVDBGrid* SupplierDBGrid;
    TKVDBGrid* ProductionCellDBGrid;
    TDataSource* SupplierDataSource;
    TDataSource* ProductionCellDataSource;
    TTimer* SearchTimer;

private:
    void DatasetAfterScroll(TKVDBGrid* Grid);
    void ReadChoice();

    TKVSupplierCellSelectionDataModule* dataModule_ = nullptr;
    bool busy_ = false;
};
