#pragma once
// The base of every board graph control: a diagram control with a left and a bottom axis panel
// drawn by the descendant, scrolling by whole columns and rows through two scroll bars the form
// places beside it, a delayed hint about the node under the mouse, a layout step that runs only
// when something changed, and a tab-separated table view of the nodes for the GUI-test agent.
#include "vcl/controls/TPanel.h"
#include "vcl/controls/TScrollBar.h"
#include "vcl/controls/TTimer.h"
#include "vcl/diagram/TTree.h"
#include "vcl/rtl/DateTime.h"
#include "vcl/rtl/TList.h"
#include "vcl/rtl/TStringList.h"

class TKVHintWindow;
class TLabel;

using THelpContext = int;
using TKVTreeGetHintEvent =
    std::function<void(TObject* Sender, TTreeNodeShape* ANode, TStringList* AHintString)>;
using TKVTreeDrawEvent = std::function<void(TObject* Sender, const TRect& ABounds)>;

// An axis panel: the panel's own painting, then the callback, which draws on Canvas().
class TKVAxisPanel : public TPanel
{
    VCL_CLASS(TKVAxisPanel, TPanel)

    explicit TKVAxisPanel(TComponent* prmOwner);

    TNotifyEvent OnPaintPanel;
    // The canvas of the paint in progress; nullptr outside a paint.
    TCanvas* Canvas() const { return canvas_; }

protected:
    void Paint(TCanvas& prmCanvas) override;

private:
    TCanvas* canvas_ = nullptr;
};

// Declared here for the capacity bar chart, which gives them their use.
class TKVAxisInfos : public TPersistent
{
    VCL_CLASS(TKVAxisInfos, TPersistent)

    double Min = 0;
    double Max = 1.0;
    double Increment = 1.0;
};

class TKVUniqueList : public TList
{
    VCL_CLASS(TKVUniqueList, TList)
};

// A node of a board control: a kanban code, a sequence number, a help context and a date.
class TKVTreeNodeShape : public TTreeNodeShape
{
    VCL_CLASS(TKVTreeNodeShape, TTreeNodeShape)

    explicit TKVTreeNodeShape(TComponent* prmOwner) : TTreeNodeShape(prmOwner) {}

    const String& Code() const { return code_; }
    void SetCode(const String& prmCode) { code_ = prmCode; }
    int SequenceNumber = 0;
    THelpContext HelpContext = 0;
    TKVTreeDrawEvent OnDraw;
    TDateTime Date() const { return date_; }
    void SetDate(TDateTime prmDate) { date_ = prmDate; }

    // The picture when there is one, then the rectangle in the brush (the tree's selection colour
    // when selected), then OnDraw with the image rectangle left of the node.
    void Draw(TCanvas& prmCanvas) override;
    // The node's tab-separated row of the table view.
    virtual void GetTableLine(String& prmLine) = 0;

private:
    String code_;
    TDateTime date_ = 0;
};

class TKVTree : public TTree
{
    VCL_CLASS(TKVTree, TTree)

    explicit TKVTree(TComponent* prmOwner);
    ~TKVTree() override;

    // The nodes must be laid out and the scroll bars set before the next drawing.
    bool OrganizePending = false;

    TDateTime StartDate() const { return startDate_; }
    void SetStartDate(TDateTime prmDate) { startDate_ = prmDate; }
    int Horizon() const { return horizon_; }
    // Raises "Invalid Horizon" for 0 or less and keeps the old value.
    void SetHorizon(int prmHorizon);
    int WidthScrollIncrement() const { return widthScrollIncrement_; }
    int HeightScrollIncrement() const { return heightScrollIncrement_; }
    // Raise "Invalid WidthScrollIncrement" / "Invalid HeightScrollIncrement" for 0 or less and
    // keep the old value.
    void SetWidthScrollIncrement(int prmValue);
    void SetHeightScrollIncrement(int prmValue);

    TScrollBar* HorizScrollBar() const { return horizScrollBar_; }
    TScrollBar* VertiScrollBar() const { return vertiScrollBar_; }
    void SetHorizScrollBar(TScrollBar* prmBar);
    void SetVertiScrollBar(TScrollBar* prmBar);

    bool ShowHint() const { return showHint_; }
    // Off also hides a hint shown.
    void SetShowHint(bool prmShowHint);

    TKVTreeNodeShape* SelectedKanban() const;
    TKVAxisPanel* LeftPanel() const { return leftPanel_; }
    TKVAxisPanel* BottomPanel() const { return bottomPanel_; }
    int PlotWidth() const;
    int PlotHeight() const;
    TKVTreeNodeShape* HintNode() const;
    TTreeNodeShape* HintShape() const { return hintNode_; }
    TTimer* HintTimerControl() const { return hintTimer_; }
    TKVHintWindow* HintWindow() const { return hintWindow_; }

    TNotifyEvent OnPaint;
    TNotifyEvent OnPaintAxis;
    TNotifyEvent OnOrganize;
    TKVTreeGetHintEvent OnGetHint;

    virtual void PaintAxis(TKVAxisPanel* prmPanel);
    virtual void Organize();
    virtual void DrawGrid(TCanvas& prmCanvas) = 0;
    virtual void UpdateScrollBars() {}
    virtual void CreateHint();
    virtual void FreeHint();
    virtual void TrackHint(int prmX, int prmY);
    virtual void ShowNodeHint();
    virtual void HintTimer(TObject* Sender);
    virtual void HideHintNotify(TObject* Sender);
    virtual void ShowHintAt(int prmX, int prmY, TControl* prmControl, const String& prmText);
    virtual void GetHintLines(TStringList& prmLines);
    virtual void ScrollBarScroll(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos);
    virtual void HideHint();
    virtual void ScrollIntoView(TTreeNodeShape* prmNode);
    virtual void GetTableHeader(String& prmHeader) = 0;

    // Both axis panels paint again (they draw at their next paint).
    void RepaintAxes();

protected:
    // Lays out when pending, outside the drawing, and has the axes paint again.
    void PrepareDraw() override;
    // Lays out when still pending, then the grid, the nodes and connections and OnPaint; the axis
    // panels paint after it.
    void DrawTree(TCanvas& prmCanvas) override;
    void MouseMove(TShiftState prmShift, int prmX, int prmY) override;
    void Resized() override;
    void ShapeRemoved(TTreeNodeShape* prmShape) override;
    // A scroll bar freed before the control is forgotten.
    void Notification(TComponent* prmComponent, TOperation prmOperation) override;

private:
    void PaintAxisPanel(TObject* Sender);
    void ReplaceScrollBar(TScrollBar*& prmField, TScrollBar* prmBar);

    TTimer* hintTimer_ = nullptr;
    TKVHintWindow* hintWindow_ = nullptr;
    TTreeNodeShape* hintNode_ = nullptr;
    TKVAxisPanel* leftPanel_ = nullptr;
    TKVAxisPanel* bottomPanel_ = nullptr;
    TDateTime startDate_ = 0;
    int horizon_ = 0;
    int widthScrollIncrement_ = 0;
    int heightScrollIncrement_ = 0;
    TScrollBar* horizScrollBar_ = nullptr;
    TScrollBar* vertiScrollBar_ = nullptr;
    bool showHint_ = true;
};

// The header label of a board control, centred both ways, placed by the control after each drawing.
TLabel* CreateControlHeader(TWinControl& prmControl);
// The header label of a board control: the text on silver in the control's font at 11 points, bold.
void SetControlHeader(TLabel& prmLabel, const TControl& prmControl, const String& prmHeader);
