/*
 * Draws a per-day bar chart on a tree control from four series of bar nodes; the tree owns the
 * nodes and the series only refer to them. Organize sorts the shapes, derives the left-axis scale
 * from the series values, then turns dates and values into pixel bounds; the grid, the axis labels
 * and each bar's completed part are painted from that scale. An optional move bar stands for part
 * of one day's bar: the mouse drags it, and a drop moves its value to the target day's bar in the
 * same series. Arrow keys step the selection along a series or up and down a column.
 */
#include "controls/KVBarTree_CMP.h"

#include "framework/KVFctUtils_UNT.h"
#include "framework/KVMessages_UNT.h"
#include "vcl/forms/Dialogs.h"
#include "vcl/forms/TCursorScope.h"
#include "vcl/graphics/TBitmap.h"
#include "vcl/graphics/TCanvas.h"
#include "vcl/rtl/DateTimeText.h"
#include "vcl/rtl/NumberText.h"
#include "vcl/rtl/SysExceptions.h"

#include <algorithm>
#include <cmath>

namespace
{
// Pixels: a day column is 70 wide and follows an 80-wide left axis panel. The narrow bars stand 10
// in from the column edge and are 10 wide, the scale aims for one label per 80 pixels of plot
// height, and a capacity mark is 2 high.
constexpr int BarLeftPanelWidth = 80;
constexpr int ColumnWidth = 70;
constexpr int BarOffset = 10;
constexpr int BarWidth = 10;
constexpr int PixelsPerLabel = 80;
constexpr int MarkHeight = 2;
// The least height of the move bar, whatever its hours come to on the scale: a mouse must grab it.
constexpr int MoveBarGrabHeight = 8;
// Text id for LoadMessage, used when a drop finds no bar of the move bar's series on its own day
// or on the target day.
constexpr int InvalidMoveMessage = 12073;
constexpr TColor GridColor = 0x666666;

// Days between a bar's date and the first day, as whole columns.
int ColumnOf(TDateTime prmDate, TDateTime prmStartDate)
{
    // Truncates toward zero: 2.7 days after the start is column 2, and a date less than a day
    // before the start also lands in column 0.
    return static_cast<int>(std::trunc(prmDate - prmStartDate));
}

long long TruncToInt(double prmValue)
{
    return static_cast<long long>(std::trunc(prmValue));
}

// Measures texts in a font as a panel writes them, outside its painting.
class TextMeasure
{
public:
    // A 1 by 1 bitmap is enough to give a canvas carrying a copy of the font; later changes to
    // prmFont are not seen.
    explicit TextMeasure(const TFont& prmFont)
    {
        bitmap_.SetSize(1, 1);
        bitmap_.Canvas().Font.Assign(prmFont);
    }
    int Width(const String& prmText) { return bitmap_.Canvas().TextWidth(prmText); }
    int Height(const String& prmText) { return bitmap_.Canvas().TextHeight(prmText); }

private:
    TBitmap bitmap_;
};
} // namespace

// Bars are fixed-size rectangles without an image, filled by kind; the tree is set only after the
// style and colour.
TKVBarNode::TKVBarNode(TKVBarTree* prmTree, TKVBarKind prmKind) : TKVTreeNodeShape(prmTree), Kind(prmKind)
{
    AutoSize = false;
    Style = tssRectangle;
    ImageIndex = tiNone;
    switch (prmKind)
    {
    case bkReplenishment:
        Brush.Color = clSkyBlue;
        break;
    case bkOneTime:
        Brush.Color = clMoneyGreen;
        break;
    case bkReplenishmentShare:
        // The hatch keeps the node's default colour; the background shows between its lines.
        Brush.Style = bsFDiagonal;
        break;
    case bkTotalCapacity:
        Brush.Color = clBlack;
        break;
    case bkOneTimeMove:
    case bkReplenishmentMove:
        Brush.Color = clWhite;
        break;
    }
    SetTree(prmTree);
}

// Over the shape, a solid strip CompletedHeight pixels high in the chart's CompletedColor is
// painted up from the bottom edge, only for a completed amount above zero on a bar tree. The brush
// is restored so that the next shape paints with its own.
void TKVBarNode::Draw(TCanvas& prmCanvas)
{
    TKVTreeNodeShape::Draw(prmCanvas);
    auto* chart = dynamic_cast<TKVBarTree*>(Tree());
    if (Completed > 0 && chart != nullptr)
    {
        const TColor savedColor = prmCanvas.Brush.Color;
        const TBrushStyle savedStyle = prmCanvas.Brush.Style;
        const TRect r = ViewBounds();
        prmCanvas.Brush.Color = chart->CompletedColor;
        prmCanvas.Brush.Style = bsSolid;
        prmCanvas.FillRect(Rect(r.Left, r.Bottom - CompletedHeight, r.Right, r.Bottom));
        prmCanvas.Brush.Color = savedColor;
        prmCanvas.Brush.Style = savedStyle;
    }
}

// Eight tab-separated fields in GetTableHeader's order; X and Y are the shape's centre by integer
// halves, so bounds from 10 to 21 give 15.
void TKVBarNode::GetTableLine(String& prmLine)
{
    prmLine = Code() + L"\t" + std::to_wstring(SequenceNumber) + L"\t" + DateToStr(Date()) + L"\t" +
              std::to_wstring(static_cast<int>(Kind)) + L"\t" + FloatToStr(Value) + L"\t" +
              std::to_wstring((X0 + X1) / 2) + L"\t" + std::to_wstring((Y0 + Y1) / 2) + L"\t" +
              std::to_wstring(NbFlowLine);
}

TKVBarTree::TKVBarTree(TComponent* prmOwner) : TKVTree(prmOwner)
{
    LeftPanel()->SetWidth(BarLeftPanelWidth);
    SetWidthScrollIncrement(ColumnWidth);
}

TKVBarTree::~TKVBarTree()
{
    // The bars go with the tree; the series only refer to them.
    OneTimeBars.Clear();
    ReplenishmentBars.Clear();
    ReplenishmentShareBars.Clear();
    TotalCapacityBars.Clear();
    moveBar_ = nullptr;
}

void TKVBarTree::SetLeftAxisText(const String& prmText)
{
    leftAxisText_ = prmText;
    leftAxisTextWidth_ = TextMeasure(LeftPanel()->Font()).Width(prmText);
}

void TKVBarTree::SetTag(int prmTag)
{
    Tag = prmTag;
    if (OnTagChange)
    {
        OnTagChange(this);
    }
}

// A new node is owned by the tree, coded by its date text and appended, so series order is
// insertion order; ComputeScale and StepAcrossSeries pair bars of different series by index, not
// by date. OrganizePending makes the next Organize place the node.
TKVBarNode* TKVBarTree::AddBar(TKVUniqueList& prmSeries, TKVBarKind prmKind, int prmSeriesNumber,
                               TDateTime prmDate, double prmValue, double prmCompleted, int prmNbFlowLine,
                               TObject* prmData)
{
    auto* bar = new TKVBarNode(this, prmKind);
    bar->SetCode(DateToStr(prmDate));
    bar->SequenceNumber = prmSeriesNumber;
    bar->SetDate(prmDate);
    bar->Data = prmData;
    bar->Value = prmValue;
    bar->Completed = prmCompleted;
    bar->NbFlowLine = prmNbFlowLine;
    prmSeries.Add(bar);
    OrganizePending = true;
    return bar;
}

TKVBarNode* TKVBarTree::AddOneTimeBar(TDateTime prmDate, double prmValue, double prmCompleted,
                                      int prmNbFlowLine, TObject* prmData)
{
    return AddBar(OneTimeBars, bkOneTime, 1, prmDate, prmValue, prmCompleted, prmNbFlowLine, prmData);
}

TKVBarNode* TKVBarTree::AddReplenishmentBar(TDateTime prmDate, double prmValue, double prmCompleted,
                                            int prmNbFlowLine, TObject* prmData)
{
    return AddBar(ReplenishmentBars, bkReplenishment, 2, prmDate, prmValue, prmCompleted, prmNbFlowLine,
                  prmData);
}

// Shares and capacity marks get a completed amount of 0, so Draw never paints a completed part on
// them.
TKVBarNode* TKVBarTree::AddReplenishmentShareBar(TDateTime prmDate, double prmValue, int prmNbFlowLine,
                                                 TObject* prmData)
{
    return AddBar(ReplenishmentShareBars, bkReplenishmentShare, 3, prmDate, prmValue, 0, prmNbFlowLine,
                  prmData);
}

TKVBarNode* TKVBarTree::AddTotalCapacityBar(TDateTime prmDate, double prmValue, int prmNbFlowLine,
                                            TObject* prmData)
{
    return AddBar(TotalCapacityBars, bkTotalCapacity, 4, prmDate, prmValue, 0, prmNbFlowLine, prmData);
}

TKVBarNode* TKVBarTree::Bar(const TKVUniqueList& prmSeries, int prmIndex)
{
    return static_cast<TKVBarNode*>(prmSeries.Get(prmIndex));
}

TKVBarNode* TKVBarTree::OneTimeBar(int prmIndex) const
{
    return Bar(OneTimeBars, prmIndex);
}

TKVBarNode* TKVBarTree::ReplenishmentBar(int prmIndex) const
{
    return Bar(ReplenishmentBars, prmIndex);
}

// Linear search by exact date: the first bar whose date equals prmDate wins, a date with another
// time of day matches nothing, and nullptr means there is no bar that day.
TKVBarNode* TKVBarTree::BarAt(const TKVUniqueList& prmSeries, TDateTime prmDate)
{
    for (int i = 0; i < prmSeries.Count(); ++i)
    {
        if (Bar(prmSeries, i)->Date() == prmDate)
        {
            return Bar(prmSeries, i);
        }
    }
    return nullptr;
}

TKVBarNode* TKVBarTree::OneTimeBarAt(TDateTime prmDate) const
{
    return BarAt(OneTimeBars, prmDate);
}

TKVBarNode* TKVBarTree::ReplenishmentBarAt(TDateTime prmDate) const
{
    return BarAt(ReplenishmentBars, prmDate);
}

// Only the four stored series have a list. A move-bar kind throws, which is why KeyDown never
// steps from the move bar.
TKVUniqueList& TKVBarTree::SeriesOf(TKVBarKind prmKind)
{
    switch (prmKind)
    {
    case bkReplenishment:
        return ReplenishmentBars;
    case bkOneTime:
        return OneTimeBars;
    case bkReplenishmentShare:
        return ReplenishmentShareBars;
    case bkTotalCapacity:
        return TotalCapacityBars;
    default:
        throw Exception(L"Invalid Node Index");
    }
}

// Integer division by the column width: with the panel 80 wide and no offset, x 225 gives (225 -
// 80) / 70 = 2, the third day. Truncation toward zero also maps x 20 to the first day.
TDateTime TKVBarTree::XToDate(int prmX) const
{
    return StartDate() + (prmX - LeftPanel()->Width() - HorzOffset()) / ColumnWidth;
}

// Y counts down from the plot top, with value 0 at the plot bottom: a plot 400 high on a scale of
// 0 to 60 puts 15 at 400 - 100 = 300.
int TKVBarTree::ValueToY(double prmValue) const
{
    const int plot = PlotHeight();
    return plot - static_cast<int>(TruncToInt(plot * prmValue / (leftAxis_.Max - leftAxis_.Min)));
}

bool TKVBarTree::IsValidating()
{
    bool result = false;
    if (OnValidating)
    {
        OnValidating(this, result);
    }
    return result;
}

// The 0 to 1 scale with a step of 1 is the empty state: the left axis paints and lists no labels
// for it.
void TKVBarTree::Clear()
{
    delete moveBar_;
    moveBar_ = nullptr;
    if (HorizScrollBar() != nullptr)
    {
        HorizScrollBar()->SetPosition(0);
    }
    if (VertiScrollBar() != nullptr)
    {
        VertiScrollBar()->SetPosition(0);
    }
    OneTimeBars.Clear();
    ReplenishmentBars.Clear();
    ReplenishmentShareBars.Clear();
    TotalCapacityBars.Clear();
    leftAxis_.Min = 0;
    leftAxis_.Max = 1.0;
    leftAxis_.Increment = 1.0;
    SetHorzOffset(0);
}

// A positive date and value show the move bar, capped at that day's bar in the chosen series:
// asking for 8 on a day holding 5 gives 5, and a day without a bar keeps 8. The kind is set only
// when the move bar is made. No date or no value removes the move bar, except while a drag is
// marked.
void TKVBarTree::SetMoveBar(bool prmOneTime, TDateTime prmDate, double prmValue)
{
    if (prmDate > 0 && prmValue > 0)
    {
        TKVBarNode* day = prmOneTime ? OneTimeBarAt(prmDate) : ReplenishmentBarAt(prmDate);
        const double value = day != nullptr && day->Value < prmValue ? day->Value : prmValue;
        if (value <= 0)
        {
            // Nothing of that day is left to move: a bar of no height would only break the layout.
            delete moveBar_;
            moveBar_ = nullptr;
        }
        else
        {
            if (moveBar_ == nullptr)
            {
                moveBar_ = new TKVBarNode(this, prmOneTime ? bkOneTimeMove : bkReplenishmentMove);
            }
            moveBar_->SetDate(prmDate);
            moveBar_->SetCode(DateToStr(prmDate));
            moveBar_->Value = value;
        }
    }
    else
    {
        if (moveBar_ == nullptr || dragging_)
        {
            return;
        }
        delete moveBar_;
        moveBar_ = nullptr;
    }
    OrganizePending = true;
    Invalidate();
}

// The move bar's value leaves the bar on its own day and joins the bar on prmDate in the same
// series: moving 5 from 12 to 3 leaves 7 and 8. A missing bar on either day shows an error, the
// same day changes nothing, and OnDropBar can refuse the move by clearing accept.
void TKVBarTree::DropMoveBar(TDateTime prmDate)
{
    if (moveBar_ == nullptr)
    {
        return;
    }
    const TKVUniqueList& series = moveBar_->Kind == bkOneTimeMove ? OneTimeBars : ReplenishmentBars;
    TKVBarNode* from = BarAt(series, moveBar_->Date());
    TKVBarNode* to = BarAt(series, prmDate);
    if (from == nullptr || to == nullptr)
    {
        MessageBox(LoadMessage(InvalidMoveMessage), String(), MB_OK | MB_ICONERROR);
    }
    else if (from != to)
    {
        bool accept = true;
        if (OnDropBar)
        {
            OnDropBar(this, from, to, accept);
        }
        if (accept && moveBar_ != nullptr)
        {
            from->Value -= moveBar_->Value;
            to->Value += moveBar_->Value;
        }
    }
    // Asks to remove the move bar; SetMoveBar leaves it in place while dragging_ is still set, as
    // it is when the drop comes from MouseUp.
    SetMoveBar(false, 0, -1);
    OrganizePending = true;
}

// The floor a one-time bar stands on: the larger of that day's share and replenishment values, or
// 0 when neither exists. A share of 20 with a replenishment of 15 gives 20.
double TKVBarTree::StackBase(TDateTime prmDate) const
{
    const TKVBarNode* share = BarAt(ReplenishmentShareBars, prmDate);
    const TKVBarNode* replenishment = ReplenishmentBarAt(prmDate);
    const double base = share != nullptr ? share->Value : 0;
    return replenishment != nullptr && replenishment->Value > base ? replenishment->Value : base;
}

// Gives the top, in value units, of the day bar the move bar comes from; a one-time bar stands on
// StackBase. A move bar must exist, and the method throws when its day has no bar or a zero one.
double TKVBarTree::MoveBarTop() const
{
    const bool oneTime = moveBar_->Kind == bkOneTimeMove;
    const TKVBarNode* day = oneTime ? OneTimeBarAt(moveBar_->Date()) : ReplenishmentBarAt(moveBar_->Date());
    if (day == nullptr || day->Value == 0)
    {
        throw Exception(L"Invalid capacity found for one time Kanban");
    }
    return oneTime ? day->Value + StackBase(moveBar_->Date()) : day->Value;
}

// The top is the highest stacked one-time top, share or capacity mark over the indexes below the
// replenishment count, and never less than 1.
void TKVBarTree::ComputeScale()
{
    double top = 1.0;
    const int days = ReplenishmentBars.Count();
    for (int i = 0; i < days; ++i)
    {
        if (i < OneTimeBars.Count())
        {
            const TKVBarNode* oneTime = OneTimeBar(i);
            top = std::max(top, oneTime->Value + StackBase(oneTime->Date()));
        }
        if (i < ReplenishmentShareBars.Count())
        {
            top = std::max(top, Bar(ReplenishmentShareBars, i)->Value);
        }
        if (i < TotalCapacityBars.Count())
        {
            top = std::max(top, Bar(TotalCapacityBars, i)->Value);
        }
    }
    // Up to the next ten; a value whose whole part is already a multiple of ten keeps its fraction.
    while (TruncToInt(top) % 10 != 0)
    {
        top = static_cast<double>(TruncToInt(top) + 1);
    }
    // A plot 400 high gives 5 divisions, and a top of 40 then gives an increment of 8 and a top of
    // 48. A plot 250 high with a top of 400 gives 3 divisions, an increment of 133 and a top of
    // 533, and the step below cuts 133 to 100.
    int divisions = PlotHeight() / PixelsPerLabel;
    if (divisions <= 0)
    {
        divisions = 1;
    }
    double increment = static_cast<double>(TruncToInt(top / divisions));
    top += increment;
    // Down to the leading digit: 32 gives 30, 7 stays 7.
    long long power = 10;
    while (TruncToInt(increment) / power > 0)
    {
        power *= 10;
    }
    power /= 10;
    increment = static_cast<double>((TruncToInt(increment) / power) * power);
    // A top smaller than the number of divisions gives 0, as 10 over 12 divisions does; the grid
    // then steps by 1.
    if (increment == 0)
    {
        increment = 1.0;
    }
    leftAxis_.Max = top;
    leftAxis_.Increment = increment;
}

void TKVBarTree::PlaceMoveBar()
{
    if (moveBar_ == nullptr)
    {
        return;
    }
    try
    {
        const double top = MoveBarTop();
        moveBar_->X0 =
            LeftPanel()->Width() + ColumnWidth * ColumnOf(moveBar_->Date(), StartDate()) + BarOffset;
        moveBar_->X1 = moveBar_->X0 + BarWidth;
        // A few hours on a scale of hundreds grow upwards to a grip: its foot stays where the
        // bar below it ends.
        moveBar_->Y1 = ValueToY(top - moveBar_->Value);
        // Plot 400 on 0 to 100 with a top of 50: value 2 gives Y1 208 and Y0 200; value 1 gives Y1
        // 204, and the grab height's 196 wins over 200.
        moveBar_->Y0 = std::min(ValueToY(top), moveBar_->Y1 - MoveBarGrabHeight);
        moveBar_->SetVisible(true);
    }
    catch (const Exception& e)
    {
        // The layout runs while painting, where nothing may throw: the bar is left out until the
        // owner shows a day that has something to move.
        moveBar_->SetVisible(false);
        WriteTrace(String(L"TKVBarTree.Organize: move bar left out: ") + e.Message());
    }
}

// The visible move bar's value is taken off the top of its day's bar of the matching kind, so that
// together they reach the bar's full height. One-time bars stand on StackBase, replenishments and
// shares on 0, shares fill the whole column, and a capacity mark is a 2-pixel strip just above its
// value's line.
void TKVBarTree::PlaceBars()
{
    const int left = LeftPanel()->Width();
    const bool moveShown = moveBar_ != nullptr && moveBar_->Visible();
    auto shownPart = [&](const TKVBarNode* prmBar, TKVBarKind prmMoveKind)
    {
        return moveShown && moveBar_->Kind == prmMoveKind && moveBar_->Date() == prmBar->Date()
                   ? moveBar_->Value
                   : 0.0;
    };
    auto place = [&](TKVBarNode* prmBar, int prmOffset, int prmWidth, int prmTop, int prmBottom)
    {
        prmBar->AutoSize = false;
        prmBar->X0 = left + ColumnWidth * ColumnOf(prmBar->Date(), StartDate()) + prmOffset;
        prmBar->X1 = prmBar->X0 + prmWidth;
        prmBar->Y0 = prmTop;
        prmBar->Y1 = prmBottom;
        prmBar->CompletedHeight =
            static_cast<int>(TruncToInt(PlotHeight() * prmBar->Completed / (leftAxis_.Max - leftAxis_.Min)));
    };
    for (int i = 0; i < OneTimeBars.Count(); ++i)
    {
        TKVBarNode* bar = OneTimeBar(i);
        const double base = StackBase(bar->Date());
        // With a base of 20, a value of 10 and a move bar of 4, the bar runs from the line of 26
        // down to the line of 20.
        place(bar, BarOffset, BarWidth, ValueToY(bar->Value + base - shownPart(bar, bkOneTimeMove)),
              ValueToY(base));
    }
    for (int i = 0; i < ReplenishmentBars.Count(); ++i)
    {
        TKVBarNode* bar = ReplenishmentBar(i);
        place(bar, BarOffset, BarWidth, ValueToY(bar->Value - shownPart(bar, bkReplenishmentMove)),
              ValueToY(0));
    }
    for (int i = 0; i < ReplenishmentShareBars.Count(); ++i)
    {
        TKVBarNode* bar = Bar(ReplenishmentShareBars, i);
        place(bar, 0, ColumnWidth, ValueToY(bar->Value), ValueToY(0));
    }
    for (int i = 0; i < TotalCapacityBars.Count(); ++i)
    {
        TKVBarNode* bar = Bar(TotalCapacityBars, i);
        const int top = ValueToY(bar->Value) - MarkHeight;
        place(bar, 0, ColumnWidth, top, top + MarkHeight);
    }
}

// The order matters: PlaceBars reads the visibility PlaceMoveBar has just set, and both need the
// scale ComputeScale has just made.
void TKVBarTree::Organize()
{
    TKVTree::Organize();
    // Drawn first, found last: the marks and shares under the narrow bars.
    SortShapes(
        [](const TTreeNodeShape* prmA, const TTreeNodeShape* prmB)
        {
            const auto* a = dynamic_cast<const TKVBarNode*>(prmA);
            const auto* b = dynamic_cast<const TKVBarNode*>(prmB);
            return (a != nullptr ? a->Kind : -1) > (b != nullptr ? b->Kind : -1);
        });
    ComputeScale();
    PlaceMoveBar();
    PlaceBars();
}

// Draws a dashed line at each step from Min up to below Max and a vertical line at each of the
// Horizon + 1 column edges; only the pen style is put back afterwards.
void TKVBarTree::DrawGrid(TCanvas& prmCanvas)
{
    prmCanvas.Pen.Color = GridColor;
    prmCanvas.Pen.Style = psDash;
    prmCanvas.Pen.Width = 1;
    for (double v = leftAxis_.Min; v < leftAxis_.Max; v += leftAxis_.Increment)
    {
        const int y = ValueToY(v);
        prmCanvas.MoveTo(0, y);
        prmCanvas.LineTo(Width(), y);
    }
    for (int i = 0; i <= Horizon(); ++i)
    {
        const int x = LeftPanel()->Width() + ColumnWidth * i;
        prmCanvas.MoveTo(x, 0);
        prmCanvas.LineTo(x, Height());
    }
    prmCanvas.Pen.Style = psSolid;
}

// In CapacityMode 0 values are hours and go to FormatDuration as days, so 36 becomes 1.5.
String TKVBarTree::AxisLabel(double prmValue) const
{
    String text;
    if (CapacityMode == 0)
    {
        FormatDuration(2, text, prmValue / 24);
    }
    else
    {
        FormatNumber(prmValue, text);
    }
    return text;
}

// Labels are right-aligned 6 pixels inside the panel edge and raised 7 pixels from their line; the
// end label at Max hangs down from its line.
std::vector<TKVAxisLabel> TKVBarTree::LeftAxisLabels() const
{
    std::vector<TKVAxisLabel> labels;
    if (leftAxis_.Min == 0 && leftAxis_.Max == 1)
    {
        return labels;
    }
    TextMeasure measure(Font());
    const int right = LeftPanel()->Width() - 6;
    auto label = [&](int prmTop, double prmValue)
    {
        String text = AxisLabel(prmValue);
        const TRect bounds = Rect(right - measure.Width(text), prmTop, right, prmTop + measure.Height(text));
        return TKVAxisLabel{bounds, std::move(text)};
    };
    for (double v = leftAxis_.Min; v < leftAxis_.Max; v += leftAxis_.Increment)
    {
        labels.push_back(label(ValueToY(v) - 7, v));
    }
    // The end is rarely a step: a few hours above the last one, both texts would be written over
    // each other. The end tells more.
    TKVAxisLabel end = label(ValueToY(leftAxis_.Max), leftAxis_.Max);
    while (!labels.empty() && labels.back().Bounds.Top < end.Bounds.Bottom)
    {
        labels.pop_back();
    }
    labels.push_back(std::move(end));
    return labels;
}

// Gives one date per shown column, shifted by the scroll offset and centred by the width of the
// start date's text. A label whose left edge is at or before 0, or whose right edge runs past the
// panel, is dropped, so half-scrolled columns get none.
std::vector<TKVAxisLabel> TKVBarTree::BottomAxisLabels() const
{
    std::vector<TKVAxisLabel> labels;
    if (Horizon() == 0)
    {
        return labels;
    }
    TextMeasure measure(Font());
    const int offset = (ColumnWidth - measure.Width(DateToStr(StartDate()))) / 2;
    const int width = BottomPanel()->Width();
    for (int i = 0; i < Horizon(); ++i)
    {
        const int x = ColumnWidth * i + HorzOffset() + offset;
        String text = DateToStr(StartDate() + i);
        const int right = x + measure.Width(text);
        if (x > 0 && right <= width)
        {
            labels.push_back({Rect(x, 5, right, 5 + measure.Height(text)), std::move(text)});
        }
    }
    return labels;
}

// Nothing more is painted without a canvas. The left panel is filled with the canvas's current
// brush except its 2 rightmost pixels, the bottom panel in its own colour, and then each gets its
// labels.
void TKVBarTree::PaintAxis(TKVAxisPanel* prmPanel)
{
    TKVTree::PaintAxis(prmPanel);
    TCanvas* canvas = prmPanel->Canvas();
    if (canvas == nullptr)
    {
        return;
    }
    canvas->Font.Assign(Font());
    if (prmPanel == LeftPanel())
    {
        if (leftAxis_.Min == 0 && leftAxis_.Max == 1)
        {
            return;
        }
        canvas->FillRect(Rect(0, 0, prmPanel->Width() - 2, prmPanel->Height()));
        for (const TKVAxisLabel& label : LeftAxisLabels())
        {
            canvas->TextOut(label.Bounds.Left, label.Bounds.Top, label.Text);
        }
    }
    else if (prmPanel == BottomPanel() && Horizon() != 0)
    {
        canvas->Brush.Color = prmPanel->Color();
        canvas->FillRect(Rect(0, 2, Width(), Height()));
        for (const TKVAxisLabel& label : BottomAxisLabels())
        {
            canvas->TextOut(label.Bounds.Left, label.Bounds.Top, label.Text);
        }
    }
}

// The vertical bar is always hidden. A plot 500 wide holds 7 whole columns: with Horizon 10 the 11
// days scroll with a page of 7; when all days fit, the view goes back to the first day.
void TKVBarTree::UpdateScrollBars()
{
    if (TScrollBar* bar = VertiScrollBar())
    {
        bar->SetVisible(false);
    }
    TScrollBar* bar = HorizScrollBar();
    if (bar == nullptr || ShapeCount() == 0)
    {
        return;
    }
    const int visibleColumns = PlotWidth() / ColumnWidth;
    const bool scrolls = visibleColumns < Horizon() + 1;
    bar->SetEnabled(scrolls);
    if (scrolls)
    {
        bar->SetPageSize(visibleColumns);
        bar->SetParams(bar->Position(), 1, Horizon() + 1);
    }
    else
    {
        bar->SetPosition(0);
        SetHorzOffset(0);
    }
}

void TKVBarTree::GetTableHeader(String& prmHeader)
{
    prmHeader = L"Kanban ID\tSequence No. \tDate\tType\tValue\tX\tY\tNbFlowLine";
}

void TKVBarTree::SelectBar(TKVBarNode* prmBar)
{
    ClearSelection();
    Select(prmBar, false);
}

// When the chart is editable, a left press on the visible move bar, in content coordinates, starts
// a drag and hides the cursor. A press on any other shape goes no further. On empty space the
// column's one-time bar is selected, or its replenishment bar when the one-time bar is missing or
// zero, and nothing is selected when both are zero.
void TKVBarTree::MouseDown(TMouseButton prmButton, TShiftState prmShift, int prmX, int prmY)
{
    TKVTree::MouseDown(prmButton, prmShift, prmX, prmY);
    if (!ReadOnly && prmButton == mbLeft && moveBar_ != nullptr && moveBar_->Visible() &&
        moveBar_->PointInShape(prmX - HorzOffset(), prmY - VertOffset()))
    {
        dragging_ = true;
        if (Screen != nullptr)
        {
            Screen->SetCursor(crNone);
        }
        return;
    }
    if (ShapeAt(prmX, prmY) != nullptr)
    {
        return;
    }
    const TDateTime day = XToDate(prmX);
    TKVBarNode* bar = OneTimeBarAt(day);
    if (bar == nullptr || bar->Value == 0)
    {
        bar = ReplenishmentBarAt(day);
    }
    if (bar != nullptr && bar->Value != 0)
    {
        SelectBar(bar);
    }
}

// While dragging, the move bar keeps its size and is centred on the pointer in content
// coordinates.
void TKVBarTree::MouseMove(TShiftState prmShift, int prmX, int prmY)
{
    TKVTree::MouseMove(prmShift, prmX, prmY);
    if (dragging_ && moveBar_ != nullptr)
    {
        const int width = moveBar_->X1 - moveBar_->X0;
        const int height = moveBar_->Y1 - moveBar_->Y0;
        moveBar_->X0 = prmX - HorzOffset() - width / 2;
        moveBar_->X1 = moveBar_->X0 + width;
        moveBar_->Y0 = prmY - VertOffset() - height / 2;
        moveBar_->Y1 = moveBar_->Y0 + height;
        Invalidate();
    }
}

void TKVBarTree::MouseUp(TMouseButton prmButton, TShiftState prmShift, int prmX, int prmY)
{
    TKVTree::MouseUp(prmButton, prmShift, prmX, prmY);
    if (Screen != nullptr)
    {
        Screen->SetCursor(crDefault);
    }
    // The drag ends, and the owner hears of it, even when the drop fails.
    auto endDrag = [this]
    {
        if (dragging_ && OnEndDropBar)
        {
            OnEndDropBar(this);
        }
        dragging_ = false;
    };
    try
    {
        if (dragging_ && moveBar_ != nullptr)
        {
            DropMoveBar(XToDate(prmX));
        }
    }
    catch (...)
    {
        endDrag();
        throw;
    }
    endDrag();
}

// Selects each bar in turn until one has a value other than 0, so when only zeros remain up to the
// end, the last bar stays selected. A bar not found in its series throws.
void TKVBarTree::StepAlongSeries(TKVBarNode* prmBar, int prmDirection)
{
    TKVUniqueList& series = SeriesOf(prmBar->Kind);
    int index = series.IndexOf(prmBar);
    if (index < 0)
    {
        throw Exception(L"Invalid Node Index");
    }
    const int last = series.Count() - 1;
    while ((prmDirection < 0 && index > 0) || (prmDirection > 0 && index < last))
    {
        index += prmDirection;
        TKVBarNode* next = Bar(series, index);
        SelectBar(next);
        if (next->Value != 0)
        {
            return;
        }
    }
}

// Takes the same index in the next series up or down, stops when that series is shorter, and skips
// zero bars as stepping along does. Up from a capacity mark or down from a share changes nothing.
void TKVBarTree::StepAcrossSeries(TKVBarNode* prmBar, int prmDirection)
{
    // Bottom to top of a column.
    TKVUniqueList* const order[] = {&ReplenishmentShareBars, &ReplenishmentBars, &OneTimeBars,
                                    &TotalCapacityBars};
    TKVUniqueList& own = SeriesOf(prmBar->Kind);
    const int index = own.IndexOf(prmBar);
    if (index < 0)
    {
        throw Exception(L"Invalid Node Index");
    }
    int level = static_cast<int>(std::find(std::begin(order), std::end(order), &own) - std::begin(order));
    for (level += prmDirection; level >= 0 && level < 4; level += prmDirection)
    {
        if (index >= order[level]->Count())
        {
            return;
        }
        TKVBarNode* next = Bar(*order[level], index);
        SelectBar(next);
        if (next->Value != 0)
        {
            return;
        }
    }
}

// Steps only from a selected bar that is not the move bar, and only the four arrow keys act; the
// hourglass lasts until the method returns.
void TKVBarTree::KeyDown(WORD& prmKey, TShiftState)
{
    const TCursorScope hourglass(crHourGlass);
    auto* bar = dynamic_cast<TKVBarNode*>(SelectedLast());
    if (bar == nullptr || bar->IsMoveBar())
    {
        return;
    }
    switch (prmKey)
    {
    case VK_LEFT:
        StepAlongSeries(bar, -1);
        break;
    case VK_RIGHT:
        StepAlongSeries(bar, 1);
        break;
    case VK_UP:
        StepAcrossSeries(bar, 1);
        break;
    case VK_DOWN:
        StepAcrossSeries(bar, -1);
        break;
    default:
        break;
    }
}

// Losing the move bar also clears the drag flag, so later mouse events find no drag in progress.
void TKVBarTree::ShapeRemoved(TTreeNodeShape* prmShape)
{
    TKVTree::ShapeRemoved(prmShape);
    if (prmShape == moveBar_)
    {
        moveBar_ = nullptr;
        dragging_ = false;
    }
    // The owner frees the bars: a freed bar leaves its series so that nothing refers to it.
    OneTimeBars.Remove(prmShape);
    ReplenishmentBars.Remove(prmShape);
    ReplenishmentShareBars.Remove(prmShape);
    TotalCapacityBars.Remove(prmShape);
}
