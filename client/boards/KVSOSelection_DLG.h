#pragma once
// The choice of one sales-order position among the server's list, for the Kanban Dependencies
// Board. The rows keep the server's order (by order id, then position).
#include "framework/KVDataModal_FRM.h"
#include "framework/KVDocReader.h"
#include "memtable/NXMemoryDataset_CMP.h"
#include "memtable/NXRAMTable_CMP.h"
#include "msxml/DOMDocument.h"
#include "vcl/db/TDataSource.h"
#include "vcl/grids/TDBGrid.h"

class TKVSelectSODLG : public TKVDataModalForm
{
    VCL_CLASS(TKVSelectSODLG, TKVDataModalForm)

    TKVSelectSODLG(TComponent* AOwner, const String& ACaption);
    ~TKVSelectSODLG() override;

    // The current row's order id, empty when the dataset is closed.
    String OrderId() const;
    // The current row's position, -1 when the dataset is closed.
    int PositionNumber() const;
    const String& CacheFileName() const { return cacheFile_.FileName(); }

    void SelectionDBGridDblClick(TObject* Sender);
    void SelectionDSDataChange(TObject* Sender, TField* Field);
    void HelpButtonClick(TObject* Sender);
    int GetDefaultHeight() override;
    int GetDefaultWidth() override;
    String GetHelpSessionID() override;
    String GetHelpContextAtPos(TControl* Control, TPoint ScreenPoint) override;

    TDBGrid* SelectionDBGrid;
    TDataSource* SelectionDS;
    TNXRAMTable* NXRAMTable;
    TNXMemoryDataset* SODataset;

protected:
    // Fetches and lists the sales orders; a failure frees the dialog before it is shown.
    void Created() override;

private:
    void GetAllSalesOrders();

    MSXML::DOMDocument document_;
    TKVCacheFile cacheFile_{L"SOData"};
};
