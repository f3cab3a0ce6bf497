#pragma once
// The Production Leveling Board: for one production cell, a start date and a horizon of 2 to 30
// days, the capacity chart (one column per day) and, below it, the kanbans behind the selected bar.
// Kanbans selected in the grid become a move bar on the chart that the planner drags to another
// day; the scheduler assistant validates the move and the board reloads.
#include "boards/KVProductionLevelingBoard_DM.h"
#include "boards/KVStatusLegend.h"
#include "framework/KVClient_TLB.h"
#include "framework/KVData_FRM.h"

#include "controls/KVBarTree_CMP.h"
#include "controls/KVDBGrid_CMP.h"
#include "vcl/controls/TComboBox.h"
#include "vcl/controls/TDateTimePicker.h"
#include "vcl/controls/TEdit.h"
#include "vcl/controls/TLabel.h"
#include "vcl/controls/TPanel.h"
#include "vcl/controls/TPopupMenu.h"
#include "vcl/controls/TScrollBar.h"
#include "vcl/controls/TSpeedButton.h"
#include "vcl/db/TDataSource.h"
#include "vcl/rtl/TStringList.h"

// The figures of one bar of the chart, kept as its data.
class TKVProductionLevelingInfo : public TObject
{
public:
    int FlowLineCount = 0;
    double PercentOfReplenishment = 0;
    double TotalCapacity = 0;
    double NetAvailable = 0;
    double NetRequired = 0;
    double Consumed = 0;
};

// Where a kanban of the find list is on the board.
// The grey of the chart's tiled paper.
inline constexpr TColor ChartPaperColor = static_cast<TColor>(0xD2CAC4);

class TKVFindInfos : public TObject
{
public:
    TDateTime Date = 0;
    bool IsOneTime = false;
};

class TKVProductionLevelingBoardForm : public TKVDataForm
{
    VCL_CLASS(TKVProductionLevelingBoardForm, TKVDataForm)

    explicit TKVProductionLevelingBoardForm(TComponent* AOwner);
    ~TKVProductionLevelingBoardForm() override;

    // The board's automation object.
    void SetNavigationContext(const String& AProductionCellID, int AMode, TDateTime AStartDate, int AHorizon);
    void SetReadOnly();

    TKVDataModule* GetDataModule() override;
    TSpeedButton* GetRefreshButton() override { return RefreshBtn; }
    void CancelHint() override;
    String GetHelpSessionID() override;
    String GetHelpContextAtPos(TControl* Control, TPoint ScreenPoint) override;

    // Every reload of the board.
    void RefreshGraph();
    void FreeExtraInfos(bool ClearChart);
    void SetControlsState(bool Enabled);
    void SetGridTitles();
    void DoUpdateSelectedCapacity();
    void LocateKanban(const String& KanbanId, int SeqNo, bool IsOneTime, TDateTime Date);

    void FormCreate(TObject* Sender);
    void RefreshBtnClick(TObject* Sender);
    void FindBtnClick(TObject* Sender);
    void ProductionCellBtnClick(TObject* Sender);
    void CapacityComboBoxChange(TObject* Sender);
    void HorizonEditKeyPress(TObject* Sender, wchar_t& Key);
    void HorizonEditExit(TObject* Sender);
    void StartDatePickerCloseUp(TObject* Sender);
    void StartDatePickerKeyPress(TObject* Sender, wchar_t& Key);
    void StartDatePickerExit(TObject* Sender);
    void DiscardKeyPress(TObject* Sender, wchar_t& Key);
    void ToolBarPanelResize(TObject* Sender);
    void KVBarTreeSelectShape(TObject* Sender, TTreeNodeShape* Shape);
    void KVBarTreeUnSelectShape(TObject* Sender, TTreeNodeShape* Shape);
    void KVBarTreeDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);
    void KVBarTreeDragDrop(TObject* Sender, TObject* Source, int X, int Y);
    void KVBarTreeMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void KVBarTreeGetHint(TObject* Sender, TTreeNodeShape* ANode, TStringList* AHintString);
    void KVBarTreeDropBar(TObject* Sender, TKVBarNode* AFromNode, TKVBarNode* AToNode, bool& AAccept);
    void FormEndDropBar(TObject* Sender);
    void ToggleCheckButtonClick(TObject* Sender);
    void KanbanDBGridMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void KanbanDBGridMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void OneTimeKanbanDBGridCellClick(TColumn* Column);
    void OneTimeKanbanDBGridDrawDataCell(TObject* Sender, const TRect& Rect, TField* Field,
                                         TGridDrawState State);
    void OneTimeKanbanDSDataChange(TObject* Sender, TField* Field);
    void File1Click(TObject* Sender);
    void GraphPopupMenuPopup(TObject* Sender);
    void NavigatePopupMenuPopup(TObject* Sender);
    void ChangeLineBalanceMenuClick(TObject* Sender);
    void DetailsMenuClick(TObject* Sender);
    void DependenciesMenuClick(TObject* Sender);
    void RandomKanbanSelect1Click(TObject* Sender);

    // Replaces the scheduler assistant's window, which validates a move, when set (tests): true
    // when the move is accepted; Result receives the assistant's result text.
    std::function<bool(int Handle, TPoint Centre, String& Result)> RunSchedulerAssistant;

    TKVProductionLevelingBoardDatamodule* DataModule() const { return dataModule_; }
    TStringList* FindList() const { return findList_.get(); }
    bool ReadOnlyMode() const { return readOnlyMode_; }
    bool Validating() const { return validating_; }

    TPanel* ToolBarPanel;
    TSpeedButton* RefreshBtn;
    TSpeedButton* FindBtn;
    TEdit* ProductionCellEdit;
    TSpeedButton* ProductionCellBtn;
    TDateTimePicker* StartDatePicker;
    TEdit* HorizonEdit;
    TLabel* CapacityLabel;
    TComboBox* CapacityComboBox;
    TSpeedButton* HelpBtn;
    TRzSplitter* Splitter;
    TPanel* Panel1;
    TKVBarTree* KVBarTree;
    TScrollBar* HorizScrollBar;
    TScrollBar* VertScrollBar;
    TPanel* GridPanel;
    TPanel* SelectAllPanel;
    TSpeedButton* ToggleCheckButton;
    TSpeedButton* LateBtn;
    TSpeedButton* OnHoldBtn;
    TSpeedButton* NoneBtn;
    TKVDBGrid* OneTimeKanbanDBGrid;
    TDataSource* OneTimeKanbanDS;
    TMenuItem* LineBalanceSeparator;
    TMenuItem* ChangeLineBalanceMenu;
    TMenuItem* Tests1;
    TMenuItem* RandomKanbanSelect1;
    TPopupMenu* NavigatePopupMenu;
    TMenuItem* DependenciesMenu;
    TMenuItem* DetailsMenu;
    TPopupMenu* GraphPopupMenu;
    TMenuItem* ChangeLineBalance2Menu;
    // The kanban legend: the kinds' names over the columns of pictures, then the production and the
    // supplier kanbans' statuses, a one-time and a replenishment picture each.
    TPanel* LegendPanel;
    TImage* KindCaptionsImage;
    TKVLegendPictures LegendPictures;

    ComPtr<IKVKanbanDependencies> DependenciesBoard;
    ComPtr<IKVKanbanDetail> DetailBoard;

private:
    void BuildToolBar();
    void BuildChartAndGrid();
    void BuildMenus();
    void BuildLegend();
    bool CellChosen() const { return !ProductionCellEdit->Text().empty(); }
    bool GridOpen() const;
    // The kept detail board follows the grid's current kanban while it is shown.
    void DetailFollowsGrid();
    void NavigateDetail();

    TKVProductionLevelingBoardDatamodule* dataModule_ = nullptr;
    std::unique_ptr<TStringList> findList_;
    bool readOnlyMode_ = false;
    bool validating_ = false;
    TPoint graphPopupPoint_{};
};
