#pragma once
// Picks the remark (on-hold reason) of a kanban from the server's reason codes, or none.
#include "framework/KVDataModal_FRM.h"
#include "framework/KVDocReader.h"
#include "memtable/NXMemoryDataset_CMP.h"
#include "memtable/NXRAMTable_CMP.h"
#include "vcl/controls/TCheckBox.h"
#include "vcl/db/TDataSource.h"
#include "vcl/grids/TDBGrid.h"

struct TKVSelectRemark
{
    String Code;
    String Description;
    MSXML::DOMNode Node;
};

class TKVSelectOnHoldReasonForm : public TKVDataModalForm
{
    VCL_CLASS(TKVSelectOnHoldReasonForm, TKVDataModalForm)

    // Loads the reason list; a server or parse error ends the creation.
    explicit TKVSelectOnHoldReasonForm(TComponent* AOwner);
    ~TKVSelectOnHoldReasonForm() override;

    // True when a remark must be chosen (no "Unassigned remark").
    bool UnassignedForbidden = false;

    // ACode: the chosen code, empty when the dialog was not closed with OK or "Unassigned remark"
    // was ticked. Returns the modal result.
    TModalResult SelectReason(String& ACode);
    String SelectedCode() const;

    void UnassignedReasonCheckBoxClick(TObject* Sender);
    void OnHoldDBGridDblClick(TObject* Sender);
    String GetHelpSessionID() override;
    String GetHelpContextAtPos(TControl* Control, TPoint ScreenPoint) override;
    int GetDefaultHeight() override { return 350; }
    int GetDefaultWidth() override { return 409; }

    const String& CacheFileName() const { return cacheFile_.FileName(); }

    TDBGrid* OnHoldDBGrid = nullptr;
    TDataSource* OnHoldReasonDataSource;
    TCheckBox* UnassignedReasonCheckBox;
    TNXRAMTable* NXRAMTable;
    TNXMemoryDataset* ReasonDataset;

protected:
    void Created() override;
    // The grid fills the dialog below the check box's row and above the buttons.
    void Resized() override;

private:
    MSXML::DOMDocument document_;
    TKVCacheFile cacheFile_{L"ReasonData"};
    TKVSelectRemark remark_;
};
