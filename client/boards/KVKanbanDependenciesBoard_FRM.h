#pragma once
// The Kanban Dependencies Board: the tree of cards around one kanban (its ancestors, itself and
// its descendants) or below one sales-order position, grown left to right or top to bottom, with
// the parent cards aligned to their children as the user chooses. A card's details open on the
// Kanban Detail Board, which then follows the selection.
#include "boards/KVKanbanDependenciesBoard_DM.h"
#include "controls/KVBitmapTree_CMP.h"
#include "framework/KVClient_TLB.h"
#include "framework/KVData_FRM.h"
#include "vcl/controls/TAction.h"
#include "vcl/controls/TActionList.h"
#include "vcl/controls/TPanel.h"
#include "vcl/controls/TPopupMenu.h"
#include "vcl/controls/TScrollBar.h"
#include "vcl/controls/TSpeedButton.h"
#include "vcl/controls/TToolBar.h"

class TKVKanbanDependenciesBoardForm : public TKVDataForm
{
    VCL_CLASS(TKVKanbanDependenciesBoardForm, TKVDataForm)

    explicit TKVKanbanDependenciesBoardForm(TComponent* AOwner);
    ~TKVKanbanDependenciesBoardForm() override;

    // Shows the tree of a kanban; an empty id or a negative sequence number loads nothing.
    void SetNavigationContext(const String& AKanbanID, int ASequenceNumber);
    // Replaces the tree by the one of the data module's kanban or sales order.
    void RefreshTree();
    void ClearTree();
    void RefreshAlignmentButtons();
    void NavigateToKanbanDetail(const String& AKanbanID, int ASequenceNumber);

    void SelectSOBtnClick(TObject* Sender);
    void RefreshBtnClick(TObject* Sender);
    void LeftRightSpeedButtonClick(TObject* Sender);
    void TopDownSpeedButtonClick(TObject* Sender);
    void AlignLeftSpeedButtonClick(TObject* Sender);
    void AlignHCenterSpeedButtonClick(TObject* Sender);
    void AlignRightSpeedButtonClick(TObject* Sender);
    void AlignTopButtonClick(TObject* Sender);
    void AlignVCenterSpeedButtonClick(TObject* Sender);
    void AlignBottomSpeedButtonClick(TObject* Sender);
    void CenterSpeedButtonClick(TObject* Sender);
    void BitmapTreeExpandingCollapsing(TObject* Sender, TTreeNodeShape* Node, bool& Expand);
    void BitmapTreeSelectShape(TObject* Sender, TTreeNodeShape* Shape);
    void ViewKanbanDetailActionUpdate(TObject* Sender);
    void ViewKanbanDetailActionExecute(TObject* Sender);

    void LoadClassContext() override;
    void SaveClassContext() override;
    String GetHelpSessionID() override;
    String GetHelpContextAtPos(TControl* Control, TPoint ScreenPoint) override;
    TSpeedButton* GetRefreshButton() override;
    // The data module, which GetDataModule keeps to itself (the hidden diagnostics pass this board).
    TKVDataModule* ShownDataModule() override;
    void CancelHint() override;

    TKVKanbanDependenciesBoardDataModule* DataModule() const { return dataModule_; }
    // The card of level 0; none before a tree is shown.
    TKVBitmapNode* OriginNode() const { return originNode_; }
    // The detail board this window opened; none at first.
    const ComPtr<IKVKanbanDetail>& DetailBoard() const { return detailBoard_; }

    TToolBar* ToolBar;
    TSpeedButton* RefreshBtn;
    TSpeedButton* SelectSOBtn;
    TSpeedButton* LeftRightSpeedButton;
    TSpeedButton* TopDownSpeedButton;
    TPanel* ToolBarPanel;
    TPanel* TopBottomPanel;
    TSpeedButton* AlignLeftSpeedButton;
    TSpeedButton* AlignHCenterSpeedButton;
    TSpeedButton* AlignRightSpeedButton;
    TPanel* LeftRightPanel;
    TSpeedButton* AlignTopButton;
    TSpeedButton* AlignVCenterSpeedButton;
    TSpeedButton* AlignBottomSpeedButton;
    TSpeedButton* CenterSpeedButton;
    TSpeedButton* HelpBtn;
    TKVBitmapTree* BitmapTree;
    TScrollBar* VertScrollBar;
    TScrollBar* HorizScrollBar;
    TPopupMenu* PopupMenu;
    TMenuItem* ViewKanbanDetailsMenuItem;
    TActionList* ActionList;
    TAction* ViewKanbanDetailAction;

protected:
    void Created() override;

private:
    TSpeedButton* AddButton(TWinControl* Parent, const String& Name, const String& Hint,
                            const String& Keyword, void (TKVKanbanDependenciesBoardForm::*Click)(TObject*),
                            int GroupIndex = 0);
    // The handler's trace lines around the change, then a repaint.
    void SetAlignment(const String& Handler, TAlignment Alignment);
    void SetOrientation(const String& Handler, TKVTreeOrientation Orientation);
    void DataModuleNeedRefresh(TObject* Sender, bool Stale);
    // The selected card when it is a kanban.
    TKVBitmapNode* SelectedKanbanCard() const;

    TKVKanbanDependenciesBoardDataModule* dataModule_ = nullptr;
    ComPtr<IKVKanbanDetail> detailBoard_;
    TKVBitmapNode* originNode_ = nullptr;
};
