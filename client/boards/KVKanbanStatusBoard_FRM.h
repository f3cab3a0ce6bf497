#pragma once
// The Kanban Status Board: the kanban loops in a grid on the left and, beside it, the status-line
// graph with one line of status bitmaps per loop. The user switches between one-time and
// replenishment kanbans, filters by production cells or suppliers and by replenishment type, finds
// a kanban, and opens the Kanban Detail or Kanban Dependencies Board of the selected kanban.
#include "boards/KVKanbanStatusBoard_DM.h"
#include "boards/KVStatusLegend.h"
#include "controls/KVBitmapLines_CMP.h"
#include "framework/KVData_FRM.h"

#include "vcl/controls/TAction.h"
#include "vcl/controls/TActionList.h"
#include "vcl/controls/TImage.h"
#include "vcl/controls/TLabel.h"
#include "vcl/controls/TPanel.h"
#include "vcl/controls/TPopupMenu.h"
#include "vcl/controls/TScrollBar.h"
#include "vcl/controls/TSpeedButton.h"
#include "vcl/graphics/TFont.h"
#include "vcl/grids/TStringGrid.h"

#include <chrono>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class TKVKanbanStatusBoardForm : public TKVDataForm
{
    VCL_CLASS(TKVKanbanStatusBoardForm, TKVDataForm)

    explicit TKVKanbanStatusBoardForm(TComponent* AOwner);
    ~TKVKanbanStatusBoardForm() override;

    // Asked by the automation object; the board shows every loop whatever it is given.
    void SetNavigationContext(const String& AKanbanID, int ASequenceNumber);

    String GetHelpSessionID() override;
    String GetHelpContextAtPos(TControl* Control, TPoint ScreenPoint) override;
    void LoadClassContext() override;
    void SaveClassContext() override;
    int GetDefaultHeight() override { return 545; }
    TKVDataModule* GetDataModule() override { return dataModule_; }
    TSpeedButton* GetRefreshButton() override { return RefreshBtn; }
    void CancelHint() override;

    TKVKanbanStatusDataModule* DataModule() const { return dataModule_; }
    // 0 one-time kanbans, 1 replenishment kanbans.
    int ViewMode() const { return viewMode_; }
    void SetViewMode(int Mode);
    int GetCategories();
    // The grid's column titles; the supplying-source column's entry is marked by its object.
    TStringList ColumnTitles;

    // Loads the board. A long load lets the window repaint and answer at bounded intervals, with
    // its progress shown; meanwhile another load is refused and closing waits for the load's end.
    void RefreshGraph();
    bool Loading() const { return loading_; }
    bool CloseQuery() override;
    // How long a load runs at most between two turns of the window's events; tests make it zero.
    static std::chrono::milliseconds& LoadEventIntervalForTesting();
    void ClearGraph();
    void RefreshGrid();
    // Every column as wide as its title and values need.
    void FitGridColumns();
    void RefreshGridHeader();
    // Selects every kanban with this id (in any case) and sequence and scrolls it into view.
    bool LocateKanban(const String& Id, int Sequence);
    // Every kanban of every line in display order, as the find dialog lists them.
    std::vector<std::pair<String, int>> KanbansInDisplayOrder() const;
    void NavigateToKanbanDetail(const String& Id, int Sequence);
    void NavigateToKanbanDependencies(const String& Id, int Sequence);
    void LoadLegendImages();

    void RefreshBtnClick(TObject* Sender);
    void FindSpeedButtonClick(TObject* Sender);
    void FilterSpeedButtonClick(TObject* Sender);
    void CategorySpeedButtonClick(TObject* Sender);
    void OneTimeModeSpeedButtonClick(TObject* Sender);
    void ReplenishmentModeSpeedButtonClick(TObject* Sender);
    void ViewKanbanDetailsActionUpdate(TObject* Sender);
    void ViewKanbanDetailsActionExecute(TObject* Sender);
    void ViewKanbanDependenciesActionUpdate(TObject* Sender);
    void ViewKanbanDependenciesActionExecute(TObject* Sender);
    void KVBitmapLinesSelectShape(TObject* Sender, TTreeNodeShape* Shape);
    void KVBitmapLinesMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void PopupMenuPopup(TObject* Sender);
    void KVBitmapLinesKeyPress(TObject* Sender, wchar_t& Key);
    void StringGridKeyPress(TObject* Sender, wchar_t& Key);
    void StringGridKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void StringGridKeyUp(TObject* Sender, WORD& Key, TShiftState Shift);
    void StringGridMouseWheelDown(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);
    void StringGridSelectCell(TObject* Sender, int ACol, int ARow, bool& CanSelect);
    void StringGridMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ToolbarPanelResize(TObject* Sender);

    TPanel* ToolbarPanel;
    TSpeedButton* RefreshBtn;
    TSpeedButton* FindSpeedButton;
    TSpeedButton* FilterSpeedButton;
    TSpeedButton* CategorySpeedButton;
    TSpeedButton* OneTimeModeSpeedButton;
    TSpeedButton* ReplenishmentModeSpeedButton;
    TSpeedButton* HelpBtn;
    TRzSplitter* MainSplitter;
    TStringGrid* StringGrid;
    TPanel* GraphPanel;
    TKVBitmapLines* KVBitmapLines;
    TScrollBar* VerticalScrollBar;
    TScrollBar* HorizontalScrollBar;
    TImage* HiddenImage;
    TPopupMenu* PopupMenu;
    TMenuItem* ViewKanbanDependenciesMenuItem;
    TMenuItem* ViewKanbanDetailsMenuItem;
    TActionList* ActionList;
    TAction* ViewKanbanDependenciesAction;
    TAction* ViewKanbanDetailsAction;
    TPanel* LegendPanel;
    // The legend's status images: one-time and replenishment, production and purchase.
    TKVLegendPictures LegendPictures;
    TImage* LateMarkImage;
    TImage* NoFillMarkImage;
    TImage* TemporaryMarkImage;
    // The two kinds of kanbans, in the neutral grey of their pictures.
    TImage* OneTimeImage;
    TImage* ReplenishmentImage;

    // The boards this window opened; none until asked for.
    ComPtr<IKVKanbanDetail> KanbanDetailBoard;
    ComPtr<IKVKanbanDependencies> KanbanDependenciesBoard;

protected:
    void Created() override;

private:
    void BuildLegend();
    // The kanban under a point of the graph; nullptr for none.
    TKVStatusLineNode* KanbanAt(int X, int Y) const;
    void SetHints(bool On);

    // Shows the part of the load done and, once the interval has passed, handles the window's
    // events. False when the window was freed meanwhile: then nothing of it may be touched.
    bool LetEventsIn(int Done, int Total, std::chrono::steady_clock::time_point& Last);
    // RefreshGrid and FitGridColumns; during a load (LastEvents given) they let the window's events
    // in between rows as the load does, and give false when the window was freed meanwhile.
    bool FillGrid(std::chrono::steady_clock::time_point* LastEvents);
    bool FitColumns(std::chrono::steady_clock::time_point* LastEvents);

    TKVKanbanStatusDataModule* dataModule_;
    int viewMode_ = 1;
    bool loading_ = false;
    bool closeAfterLoad_ = false;
    // False once the window is freed, for a load that handled the events that freed it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // The grid's texts as measured in the font named with them, kept from load to load: a
    // refresh shows mostly the same sources, items and descriptions.
    TFont measuredFont_;
    std::unordered_map<String, int> textWidths_;
};
