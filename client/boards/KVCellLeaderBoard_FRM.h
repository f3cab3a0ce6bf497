#pragma once
// The Cell Leader Board: for one production cell and day, the kanbans scheduled on each flow line,
// those available for work and those on hold. The cell leader schedules, holds, releases, reports
// and completes kanbans by dragging cards and through the pop-up menus; every change goes to the
// server through the data module, and a refused change reloads the whole board.
#include "boards/KVBoardNavigation.h"
#include "boards/KVCellLeaderBoard_DM.h"
#include "boards/KVCellLeaderDrops.h"
#include "boards/KVLegendRows.h"
#include "controls/KVKanbanExplorer_CMP.h"
#include "controls/KVMeter_CMP.h"
#include "controls/KVSequencing_CMP.h"
#include "framework/KVData_FRM.h"
#include "vcl/controls/TButton.h"
#include "vcl/controls/TComboBox.h"
#include "vcl/controls/TDateTimePicker.h"
#include "vcl/controls/TEdit.h"
#include "vcl/controls/TImage.h"
#include "vcl/controls/TLabel.h"
#include "vcl/controls/TPanel.h"
#include "vcl/controls/TPopupMenu.h"
#include "vcl/controls/TScrollBar.h"
#include "vcl/controls/TSpeedButton.h"

#include <memory>

class TKVCompletedQtyDlg;

// Where a kanban of the board document is shown (a late kanban on hold is in both explorers).
enum TKVCellLeaderPane : unsigned
{
    clpScheduled = 1u << 0,
    clpAvailable = 1u << 1,
    clpOnHold = 1u << 2,
};
unsigned CellLeaderPanes(int FlowLine, bool Late, int OnHold);

// The Scheduled pane's width: what its flow lines need (Needed), at least 190, and at most half of
// the room it shares with the explorers, so that they stay usable.
int ScheduledPaneWidth(int Needed, int Room);

// A flow line's meter value: the per cent of the line's share of the cell capacity that is used,
// 0 without capacity, and 0 for a used figure that is not plausible.
int FlowLineMeterValue(double Used, double CellCapacity, int FlowLineCount);

class TKVCellLeaderBoardForm : public TKVDataForm
{
    VCL_CLASS(TKVCellLeaderBoardForm, TKVDataForm)

    explicit TKVCellLeaderBoardForm(TComponent* AOwner);

    void SetNavigationContext(const String& AProductionCellID, int AMode, TDateTime ADate);
    void RefreshGraph();
    void LocateKanban(const String& KanbanId, int SequenceNumber);

    String GetHelpSessionID() override;
    String GetHelpContextAtPos(TControl* Control, TPoint ScreenPoint) override;
    int GetDefaultHeight() override;
    void LoadClassContext() override;
    void SaveClassContext() override;
    TKVDataModule* GetDataModule() override;
    TSpeedButton* GetRefreshButton() override;
    void CancelHint() override;
    void Save() override;

    // Event handlers.
    void FormCreate(TObject* Sender);
    void ToolBarPanelResize(TObject* Sender);
    void RefreshBtnClick(TObject* Sender);
    void FindBtnClick(TObject* Sender);
    void ProductionCellBtnClick(TObject* Sender);
    void DatePickerCloseUp(TObject* Sender);
    void DatePickerExit(TObject* Sender);
    void DatePickerKeyPress(TObject* Sender, wchar_t& Key);
    void CapacityComboBoxChange(TObject* Sender);
    void HelpBtnClick(TObject* Sender);
    void DataModuleNeedRefresh(TObject* Sender, bool Stale);
    void KVAvailableExplorerOrganize(TObject* Sender);
    void TreeGetHint(TObject* Sender, TTreeNodeShape* ANode, TStringList* AHintString);
    void OnMeterGetHint(TObject* Sender, TKVFlowLine* AFlowLine, TStringList* AHintString, int& AValue);
    void TreeDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);
    void TreeEndDrag(TObject* Sender, TObject* Target, int X, int Y);
    void TreeMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void PopupMenuPopup(TObject* Sender);
    void AvailableReportQtyMenuClick(TObject* Sender);
    void ScheduleReportQtyMenuClick(TObject* Sender);
    void OnHoldChangeReasonMenuClick(TObject* Sender);
    // The Kanban Dependencies or Kanban Detail board, opened once and kept, on the pane's last
    // selected card.
    void ViewDependencies(TKVTree* Pane);
    void ViewDetails(TKVTree* Pane);
    // A kept Kanban Detail board that is visible follows the selection.
    void TreeSelectShape(TObject* Sender, TTreeNodeShape* Shape);

    TKVCellLeaderBoardDataModule* DataModule = nullptr;
    // What the drops on the three panes change; created with the data module.
    std::unique_ptr<TKVCellLeaderDrops> Drops;

    TPanel* ToolBarPanel;
    TSpeedButton* RefreshBtn;
    TSpeedButton* FindBtn;
    TSpeedButton* PropertyBtn;
    TLabel* ProductionCellLabel;
    TEdit* ProductionCellEdit;
    TButton* ProductionCellBtn;
    TDateTimePicker* DatePicker;
    TLabel* CapacityLabel;
    TComboBox* CapacityComboBox;
    TSpeedButton* HelpBtn;
    TRzSplitter* RzSplitter1;
    TKVSequencing* KVSequencing;
    TScrollBar* ScheduledHScrollBar;
    TScrollBar* ScheduledVScrollBar;
    TRzSplitter* NotScheduledSplitter;
    TKVKanbanExplorer* KVAvailableExplorer;
    TScrollBar* AvailableHScrollBar;
    TScrollBar* AvailableVScrollBar;
    TKVMeter* CapacityMeter;
    TKVKanbanExplorer* KVOnHoldExplorer;
    TScrollBar* HoldHScrollBar;
    TScrollBar* HoldVScrollBar;
    TPopupMenu* ScheduledPopupMenu;
    TPopupMenu* AvailablePopupMenu;
    TPopupMenu* OnHoldPopupMenu;
    TMenuItem* ScheduledRemarkMenu;
    TMenuItem* ScheduleReportQtyMenu;
    TMenuItem* AvailableRemarkMenu;
    TMenuItem* AvailableReportQtyMenu;
    TMenuItem* OnHoldChangeReasonMenu;
    TImage* LateMarkImage;
    TImage* NoFillMarkImage;
    TImage* TemporaryMarkImage;
    std::vector<TImage*> StatusImages; // production one-time, then purchase one-time, then replenishment

    // Calls through the application object, recorded for the main window's tests.
    TKVBoardNavigationList Navigations;
    int SaveCalls = 0;
    int SaveSequence = 0;
    static int SavesSoFar;

    // A refused or erased drop asked for a reload; it runs once the drop has returned.
    bool ReloadPending() const { return reloadPending_; }

protected:
    void Created() override;

private:
    struct PopupItems
    {
        TMenuItem* Dependencies;
        TMenuItem* Details;
    };
    void BuildToolBar();
    void BuildPanes();
    void BuildLegend();
    // The legend's rows down the pane, each text wrapped to the pane's width.
    void BuildPopupMenus();
    PopupItems AddViewItems(TPopupMenu* Menu, TKVTree* Pane);
    void LoadLegendBitmaps();
    void SetControlsState(bool Enabled);
    void ClearGraphData();
    void SetTreeHints(bool On);
    // The Scheduled pane at the user's width when one is kept, else as wide as its lines need.
    void FitScheduledPane();
    void ScheduledSplitterChange(TObject* Sender);
    // A reload of the board once the handler that asks it has returned; skipped while the server
    // is lost unless EvenWhenLost (the board is to show a change that stays made).
    void ScheduleReload(bool EvenWhenLost = false);

    TKVCellLeaderPanes Panes() const { return {*KVSequencing, *KVAvailableExplorer, *KVOnHoldExplorer}; }
    // The completed-quantity dialog prepared for the card. Returns mrYes, mrOk or mrCancel; Quantity
    // is the entered quantity rounded to Decimals, FlowLine the chosen line.
    TModalResult AskCompletedQuantity(TKVKanbanNode& Card, int PresetLine, bool AllowDrag, int Decimals,
                                      double& Quantity, int& FlowLine);
    // The partial-or-complete question: true for a partial report.
    bool AskPartial();
    // The remark dialog without "Unassigned remark"; true with the chosen code on OK.
    bool AskRemark(String& Code);

    std::shared_ptr<TKVLegendRows> legendRows_;
    bool reloadPending_ = false;
    bool reloadEvenWhenLost_ = false;
    // The Scheduled pane's width the user chose by moving the splitter; -1 while none.
    int userScheduledWidth_ = -1;
    bool fittingScheduledPane_ = false;
    ComPtr<IKVKanbanDependencies> dependenciesBoard_;
    ComPtr<IKVKanbanDetail> detailBoard_;
    // Lets a posted reload see that the window has gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
