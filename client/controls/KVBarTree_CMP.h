#pragma once
// The day-by-day capacity chart of the Production Leveling Board: one column per day of the
// horizon with the replenishment share (hatched, the whole column), the replenishment and one-time
// requirements (the latter stacked on the higher of replenishment and share), a black mark at the
// day's total capacity and the completed parts in green. One white move bar shows the selected
// kanbans of a day; dragging it to another day asks the owner (OnDropBar) whether the move holds.
#include "controls/KVTree_CMP.h"

#include <vector>

class TKVBarTree;

enum TKVBarKind : unsigned char
{
    bkReplenishment = 0,
    bkOneTime = 1,
    bkOneTimeMove = 2,
    bkReplenishmentMove = 3,
    bkReplenishmentShare = 4,
    bkTotalCapacity = 5
};

class TKVBarNode : public TKVTreeNodeShape
{
    VCL_CLASS(TKVBarNode, TKVTreeNodeShape)

    TKVBarNode(TKVBarTree* prmTree, TKVBarKind prmKind);

    double Value = 0;
    double Completed = 0;
    int NbFlowLine = 0;
    TKVBarKind Kind;
    int CompletedHeight = 0;

    bool IsMoveBar() const { return Kind == bkOneTimeMove || Kind == bkReplenishmentMove; }
    // The rectangle, then the completed part from the foot in the chart's completed colour.
    void Draw(TCanvas& prmCanvas) override;
    void GetTableLine(String& prmLine) override;
};

// A text of an axis panel and where it is written, in the panel's coordinates.
struct TKVAxisLabel
{
    TRect Bounds;
    String Text;
};

using TKVDropBarTreeEvent =
    std::function<void(TObject* Sender, TKVBarNode* AFromNode, TKVBarNode* AToNode, bool& AAccept)>;
using TKVValidatingEvent = std::function<void(TObject* Sender, bool& Result)>;

class TKVBarTree : public TKVTree
{
    VCL_CLASS(TKVBarTree, TKVTree)

    explicit TKVBarTree(TComponent* prmOwner);
    ~TKVBarTree() override;

    TKVAxisInfos& LeftAxis() { return leftAxis_; }
    const TKVAxisInfos& LeftAxis() const { return leftAxis_; }
    const String& LeftAxisText() const { return leftAxisText_; }
    // Also keeps the text's width in pixels in the left panel's font.
    void SetLeftAxisText(const String& prmText);
    int LeftAxisTextWidth() const { return leftAxisTextWidth_; }

    // ReadOnly (inherited from the diagram) keeps the move bar from being dragged.
    TKVUniqueList OneTimeBars;
    TKVUniqueList ReplenishmentBars;
    TKVUniqueList ReplenishmentShareBars;
    TKVUniqueList TotalCapacityBars;
    TKVBarNode* MoveBar() const { return moveBar_; }
    bool Dragging() const { return dragging_; }
    // 0: axis labels as durations in hours; otherwise plain numbers.
    int CapacityMode = 0;
    TColor CompletedColor = clLime;

    TKVDropBarTreeEvent OnDropBar;
    TNotifyEvent OnEndDropBar;
    TNotifyEvent OnTagChange;
    TKVValidatingEvent OnValidating;

    // The component's Tag, with OnTagChange fired after each assignment.
    int GetTag() const { return static_cast<int>(Tag); }
    void SetTag(int prmTag);

    TKVBarNode* AddOneTimeBar(TDateTime prmDate, double prmValue, double prmCompleted, int prmNbFlowLine,
                              TObject* prmData);
    TKVBarNode* AddReplenishmentBar(TDateTime prmDate, double prmValue, double prmCompleted,
                                    int prmNbFlowLine, TObject* prmData);
    TKVBarNode* AddReplenishmentShareBar(TDateTime prmDate, double prmValue, int prmNbFlowLine,
                                         TObject* prmData);
    TKVBarNode* AddTotalCapacityBar(TDateTime prmDate, double prmValue, int prmNbFlowLine, TObject* prmData);

    TKVBarNode* OneTimeBar(int prmIndex) const;
    TKVBarNode* ReplenishmentBar(int prmIndex) const;
    int OneTimeBarCount() const { return OneTimeBars.Count(); }
    int ReplenishmentBarCount() const { return ReplenishmentBars.Count(); }
    TKVBarNode* OneTimeBarAt(TDateTime prmDate) const;
    TKVBarNode* ReplenishmentBarAt(TDateTime prmDate) const;

    TDateTime XToDate(int prmX) const;
    int ValueToY(double prmValue) const;
    // The left axis' labels, from the foot up: one a step, 7 pixels above its grid line, and last
    // the scale's end at its own line, which a step's label close below it would overlap: that one
    // is left out. None before the first layout.
    std::vector<TKVAxisLabel> LeftAxisLabels() const;
    // The days' dates under their columns, each only when the bottom panel shows it whole: a date
    // cut at either edge waits for the scroll that brings its column into view.
    std::vector<TKVAxisLabel> BottomAxisLabels() const;
    bool HasMoveBar() const { return moveBar_ != nullptr; }
    bool IsValidating();

    // Frees the move bar, empties the series (the owner frees their bars) and resets scale and view.
    void Clear();
    // Shows, updates (capped at the day's bar) or, with a date or value of 0 or less, removes the
    // move bar; the removal waits while the bar is dragged.
    void SetMoveBar(bool prmOneTime, TDateTime prmDate, double prmValue);
    // Moves the move bar's value to the bar of its series at prmDate, when that day exists, differs
    // and the owner accepts.
    void DropMoveBar(TDateTime prmDate);

    void Organize() override;
    void DrawGrid(TCanvas& prmCanvas) override;
    void PaintAxis(TKVAxisPanel* prmPanel) override;
    void UpdateScrollBars() override;
    void GetTableHeader(String& prmHeader) override;

protected:
    void MouseDown(TMouseButton prmButton, TShiftState prmShift, int prmX, int prmY) override;
    void MouseMove(TShiftState prmShift, int prmX, int prmY) override;
    void MouseUp(TMouseButton prmButton, TShiftState prmShift, int prmX, int prmY) override;
    void KeyDown(WORD& prmKey, TShiftState prmShift) override;
    void ShapeRemoved(TTreeNodeShape* prmShape) override;

private:
    TKVBarNode* AddBar(TKVUniqueList& prmSeries, TKVBarKind prmKind, int prmSeriesNumber, TDateTime prmDate,
                       double prmValue, double prmCompleted, int prmNbFlowLine, TObject* prmData);
    TKVUniqueList& SeriesOf(TKVBarKind prmKind);
    static TKVBarNode* BarAt(const TKVUniqueList& prmSeries, TDateTime prmDate);
    static TKVBarNode* Bar(const TKVUniqueList& prmSeries, int prmIndex);
    // The higher of the day's replenishment share and replenishment requirement.
    double StackBase(TDateTime prmDate) const;
    // The top of the day's bar the move bar stands in; raises when that bar is missing or empty.
    double MoveBarTop() const;
    void ComputeScale();
    String AxisLabel(double prmValue) const;
    void PlaceMoveBar();
    void PlaceBars();
    void SelectBar(TKVBarNode* prmBar);
    void StepAlongSeries(TKVBarNode* prmBar, int prmDirection);
    void StepAcrossSeries(TKVBarNode* prmBar, int prmDirection);

    TKVAxisInfos leftAxis_;
    String leftAxisText_;
    int leftAxisTextWidth_ = 0;
    TKVBarNode* moveBar_ = nullptr;
    bool dragging_ = false;
};
