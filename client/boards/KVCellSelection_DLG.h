#pragma once
// Picks a production cell from the server's cell list.
#include "framework/KVDataModal_FRM.h"
#include "framework/KVDocReader.h"
#include "memtable/NXMemoryDataset_CMP.h"
#include "memtable/NXRAMTable_CMP.h"
#include "vcl/controls/TComboBox.h"
#include "vcl/controls/TEdit.h"
#include "vcl/db/TDataSource.h"
#include "vcl/grids/TDBGrid.h"

struct TKVSelCell
{
    String CellId;
    String Description;
    int Type = 0;
    MSXML::DOMNode Node;
};

class TKVSelectionDLG : public TKVDataModalForm
{
    VCL_CLASS(TKVSelectionDLG, TKVDataModalForm)

    // Loads the cell list; a server or parse error ends the creation.
    TKVSelectionDLG(TComponent* AOwner, const String& ACaption);

    // Of the current record; empty (-1) when the dataset is closed.
    String SelectedCellId() const;
    int SelectedCellType() const;

    void SelectionDSDataChange(TObject* Sender, TField* Field);
    void SelectionDBGridDblClick(TObject* Sender);
    String GetHelpSessionID() override;
    String GetHelpContextAtPos(TControl* Control, TPoint ScreenPoint) override;
    int GetDefaultHeight() override { return 276; }
    int GetDefaultWidth() override { return 335; }

    const String& CacheFileName() const { return cacheFile_.FileName(); }

    TDBGrid* SelectionDBGrid;
    TDataSource* SelectionDS;
    TNXRAMTable* NXRAMTable;
    TNXMemoryDataset* CellsDataset;

protected:
    void Created() override;

private:
    String caption_;
    MSXML::DOMDocument document_;
    TKVCacheFile cacheFile_{L"CellsData"};
    TKVSelCell cell_;
};

// The "..." button of the boards that show one production cell. After OK the edit shows the chosen
// cell id and its Tag the cell type, and a multi-model cell's capacity goes back to hours; true
// then, and the board reloads.
bool ChooseProductionCell(TEdit& CellEdit, TComboBox& CapacityComboBox);
