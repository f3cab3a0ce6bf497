/*
 * A tree-drawing control with a left and a bottom axis panel, external scroll bars and delayed
 * node hints, plus helpers that build a header label. Both panels paint through PaintAxisPanel,
 * which draws their border and then calls the virtual PaintAxis for derived controls. Mouse moves
 * go to TrackHint, which records the node under the cursor and restarts a timer; HintTimer then
 * calls ShowNodeHint, which gathers text in GetHintLines and places it with ShowHintAt. A scroll
 * bar's movement becomes a pixel offset in ScrollBarScroll. While OrganizePending is set,
 * PrepareDraw, DrawTree and ScrollIntoView run Organize and UpdateScrollBars before using the
 * layout.
 */
#include "controls/KVTree_CMP.h"

#include "controls/KVHintWindow_CMP.h"
#include "vcl/controls/Mouse.h"
#include "vcl/controls/TLabel.h"
#include "vcl/forms/TApplication.h"
#include "vcl/graphics/TCanvas.h"
#include "vcl/rtl/DateTimeText.h"
#include "vcl/rtl/SysExceptions.h"
#include "vcl/rtl/VclString.h"

#include <algorithm>

namespace
{
constexpr int LeftPanelWidth = 50;
constexpr int BottomPanelHeight = 30;
// Timer intervals in milliseconds: the timer starts at FirstHintDelay, and each HideHint sets it
// to HintDelay.
constexpr unsigned FirstHintDelay = 1000;
constexpr unsigned HintDelay = 500;
constexpr int MaxHintWidth = 2000;
} // namespace

TKVAxisPanel::TKVAxisPanel(TComponent* prmOwner) : TPanel(prmOwner) {}

void TKVAxisPanel::Paint(TCanvas& prmCanvas)
{
    TPanel::Paint(prmCanvas);
    if (OnPaintPanel)
    {
        // The canvas is kept only while OnPaintPanel runs; Reset clears it on return or on an
        // exception, so it never points at a canvas that has gone.
        canvas_ = &prmCanvas;
        struct Reset
        {
            TCanvas*& Canvas;
            ~Reset() { Canvas = nullptr; }
        } reset{canvas_};
        OnPaintPanel(this);
    }
}

// A rectangle shape fills with the tree's SelectedColor while selected. OnDraw gets a box the
// image's size just left of the shape, centred on its top edge: a 16x16 image with the shape at
// Left 100, Top 50 gives (81, 42, 97, 58).
void TKVTreeNodeShape::Draw(TCanvas& prmCanvas)
{
    DrawImage(prmCanvas);
    const TRect r = ViewBounds();
    if (Style == tssRectangle)
    {
        prmCanvas.Brush.Color = Selected() && Tree() != nullptr ? Tree()->SelectedColor : Brush.Color;
        prmCanvas.Brush.Style = Brush.Style;
        prmCanvas.Pen.Style = BorderVisible ? psSolid : psClear;
        prmCanvas.Pen.Color = BorderColor;
        prmCanvas.Rectangle(r);
    }
    if (OnDraw)
    {
        const int w = ImageBitmap.Width();
        const int h = ImageBitmap.Height();
        OnDraw(this, Rect(r.Left - w - 3, r.Top - h / 2, r.Left - 3, r.Top + h / 2));
    }
}

TKVTree::TKVTree(TComponent* prmOwner) : TTree(prmOwner)
{
    AllowZoom = false;
    ScrollBarsVisible = false;
    CreateHint();
    leftPanel_ = new TKVAxisPanel(this);
    leftPanel_->SetParent(this);
    leftPanel_->SetAlign(alLeft);
    leftPanel_->SetBevelInner(bvNone);
    leftPanel_->SetBevelOuter(bvNone);
    leftPanel_->SetColor(clSilver);
    leftPanel_->SetWidth(LeftPanelWidth);
    leftPanel_->OnPaintPanel = Handler(this, &TKVTree::PaintAxisPanel);
    // The bottom panel has no alignment: Resized places it, right of the left panel and short of
    // the right edge.
    bottomPanel_ = new TKVAxisPanel(this);
    bottomPanel_->SetParent(this);
    bottomPanel_->SetColor(clSilver);
    bottomPanel_->SetBevelInner(bvNone);
    bottomPanel_->SetBevelOuter(bvNone);
    bottomPanel_->SetHeight(BottomPanelHeight);
    bottomPanel_->OnPaintPanel = Handler(this, &TKVTree::PaintAxisPanel);
}

TKVTree::~TKVTree()
{
    FreeHint();
    // The scroll bars belong to the form and may outlive the control.
    SetHorizScrollBar(nullptr);
    SetVertiScrollBar(nullptr);
}

// A zero or negative horizon raises an exception and leaves the old one in place.
void TKVTree::SetHorizon(int prmHorizon)
{
    if (prmHorizon <= 0)
    {
        throw Exception(L"Invalid Horizon");
    }
    horizon_ = prmHorizon;
    Invalidate();
}

void TKVTree::SetWidthScrollIncrement(int prmValue)
{
    if (prmValue <= 0)
    {
        throw Exception(L"Invalid WidthScrollIncrement");
    }
    widthScrollIncrement_ = prmValue;
}

void TKVTree::SetHeightScrollIncrement(int prmValue)
{
    if (prmValue <= 0)
    {
        throw Exception(L"Invalid HeightScrollIncrement");
    }
    heightScrollIncrement_ = prmValue;
}

void TKVTree::SetHorizScrollBar(TScrollBar* prmBar)
{
    ReplaceScrollBar(horizScrollBar_, prmBar);
}

void TKVTree::SetVertiScrollBar(TScrollBar* prmBar)
{
    ReplaceScrollBar(vertiScrollBar_, prmBar);
}

// The old bar is detached (no scroll handler, no free notice) only when a different bar replaces
// it. A null bar just clears the field; a new bar gets the handler, a free notice and a scroll-bar
// update at once.
void TKVTree::ReplaceScrollBar(TScrollBar*& prmField, TScrollBar* prmBar)
{
    if (prmField != nullptr && prmField != prmBar)
    {
        prmField->OnScroll = nullptr;
        prmField->RemoveFreeNotification(this);
    }
    prmField = prmBar;
    if (prmBar != nullptr)
    {
        prmBar->OnScroll = Handler(this, &TKVTree::ScrollBarScroll);
        prmBar->FreeNotification(this);
        UpdateScrollBars();
    }
}

// Pairs with FreeNotification in ReplaceScrollBar: a bar freed elsewhere clears its field, so no
// scroll code uses it afterwards.
void TKVTree::Notification(TComponent* prmComponent, TOperation prmOperation)
{
    TTree::Notification(prmComponent, prmOperation);
    if (prmOperation == opRemove && prmComponent == horizScrollBar_)
    {
        horizScrollBar_ = nullptr;
    }
    if (prmOperation == opRemove && prmComponent == vertiScrollBar_)
    {
        vertiScrollBar_ = nullptr;
    }
}

// Turning hints off also stops the pending timer and hides a shown hint.
void TKVTree::SetShowHint(bool prmShowHint)
{
    showHint_ = prmShowHint;
    if (!prmShowHint && hintTimer_ != nullptr)
    {
        hintTimer_->SetEnabled(false);
        HideHint();
    }
}

TKVTreeNodeShape* TKVTree::SelectedKanban() const
{
    return dynamic_cast<TKVTreeNodeShape*>(SelectedFirst());
}

// The drawing width without the left axis panel while it shows: a 400-pixel control with a
// 50-pixel panel gives 350.
int TKVTree::PlotWidth() const
{
    return leftPanel_->Visible() ? Width() - leftPanel_->Width() : Width();
}

int TKVTree::PlotHeight() const
{
    return bottomPanel_->Visible() ? Height() - bottomPanel_->Height() : Height();
}

TKVTreeNodeShape* TKVTree::HintNode() const
{
    return dynamic_cast<TKVTreeNodeShape*>(hintNode_);
}

void TKVTree::PaintAxis(TKVAxisPanel*)
{
    if (OnPaintAxis)
    {
        OnPaintAxis(this);
    }
}

void TKVTree::Organize()
{
    if (OnOrganize)
    {
        OnOrganize(this);
    }
    OrganizePending = false;
}

void TKVTree::CreateHint()
{
    // The hint window and the timer have no owner; FreeHint deletes them and nulls the fields.
    hintWindow_ = new TKVHintWindow(nullptr);
    hintWindow_->SetColor(clInfoBk);
    hintTimer_ = new TTimer(nullptr);
    hintTimer_->SetEnabled(false);
    hintTimer_->SetInterval(FirstHintDelay);
    hintTimer_->OnTimer = Handler(this, &TKVTree::HintTimer);
}

void TKVTree::FreeHint()
{
    delete hintTimer_;
    hintTimer_ = nullptr;
    delete hintWindow_;
    hintWindow_ = nullptr;
}

void TKVTree::TrackHint(int prmX, int prmY)
{
    if (!showHint_)
    {
        return;
    }
    if (Application != nullptr)
    {
        Application->CancelHint();
    }
    TTreeNodeShape* node = nullptr;
    // Points on the left panel or on the bottom panel count as outside, so no node is looked up
    // there.
    const bool inPlot = (!leftPanel_->Visible() || prmX > leftPanel_->Width()) && prmX < Width() &&
                        prmY > 0 && prmY < PlotHeight();
    if (inPlot)
    {
        node = ShapeAt(prmX, prmY);
    }
    // A move over the same node leaves the timer running; a new node or no node hides any hint and
    // restarts the countdown, so a hint shows only once the mouse rests.
    if (node != hintNode_ || node == nullptr)
    {
        hintNode_ = node;
        hintTimer_->SetEnabled(false);
        HideHint();
        hintTimer_->SetEnabled(true);
    }
}

// The cursor is checked again when the timer fires, since it may have left the control meanwhile.
void TKVTree::HintTimer(TObject*)
{
    const TPoint p = ScreenToClient(MouseCursorPos());
    if (p.X >= 0 && p.X <= Width() && p.Y >= 0 && p.Y <= Height() && showHint_)
    {
        ShowNodeHint();
    }
    else
    {
        hintTimer_->SetEnabled(false);
    }
}

void TKVTree::ShowNodeHint()
{
    TStringList lines;
    if (hintNode_ != nullptr)
    {
        GetHintLines(lines);
        // The trimmed text goes to the hint window; the control's own Hint gets it on one line,
        // each CR and LF becoming a space, so "Code\r\nOther" turns into "Code  Other".
        const String text = Trim(lines.Text());
        const TPoint p = ScreenToClient(MouseCursorPos());
        ShowHintAt(p.X, p.Y, nullptr, text);
        String flat = text;
        std::replace_if(
            flat.begin(), flat.end(), [](wchar_t c) { return c == L'\r' || c == L'\n'; }, L' ');
        SetHint(flat);
    }
    else
    {
        HideHint();
        SetHint(String());
    }
}

void TKVTree::HideHintNotify(TObject*)
{
    HideHint();
}

// Empty text shows nothing. The window goes 10 pixels right and below the point, in screen
// coordinates; ReleaseHandle drops the previous window before the new one is shown, and a shown
// hint stops the timer.
void TKVTree::ShowHintAt(int prmX, int prmY, TControl* prmControl, const String& prmText)
{
    if (prmText.empty())
    {
        return;
    }
    const TPoint p = ClientToScreen(Point(prmX, prmY));
    hintWindow_->SetControl(prmControl);
    TRect r = hintWindow_->CalcHintRect(MaxHintWidth, prmText, nullptr);
    r = Rect(r.Left + p.X + 10, r.Top + p.Y + 10, r.Right + p.X + 10, r.Bottom + p.Y + 10);
    hintWindow_->ReleaseHandle();
    hintWindow_->ActivateHint(r, prmText);
    hintTimer_->SetEnabled(false);
}

void TKVTree::GetHintLines(TStringList& prmLines)
{
    // A TKVTreeNodeShape contributes its code and date; OnGetHint then gets the list for any kind
    // of node, or for none.
    prmLines.Clear();
    if (auto* node = dynamic_cast<TKVTreeNodeShape*>(hintNode_))
    {
        prmLines.Add(node->Code());
        prmLines.Add(DateToStr(node->Date()));
    }
    if (OnGetHint)
    {
        OnGetHint(this, hintNode_, &prmLines);
    }
}

// Position 1 is offset 0 and each further step moves one increment: with an increment of 20,
// position 4 gives an offset of -60. The clamp keeps the last page full: Max 100 with PageSize 10
// allows at most 91. Only the axis panel along that direction is redrawn.
void TKVTree::ScrollBarScroll(TObject* Sender, TScrollCode, int& ScrollPos)
{
    if (Sender == horizScrollBar_ && horizScrollBar_ != nullptr)
    {
        ScrollPos = std::min(ScrollPos, horizScrollBar_->Max() - horizScrollBar_->PageSize() + 1);
        SetHorzOffset(-((ScrollPos - 1) * widthScrollIncrement_));
        bottomPanel_->Invalidate();
    }
    else if (Sender == vertiScrollBar_ && vertiScrollBar_ != nullptr)
    {
        ScrollPos = std::min(ScrollPos, vertiScrollBar_->Max() - vertiScrollBar_->PageSize() + 1);
        SetVertOffset(-((ScrollPos - 1) * heightScrollIncrement_));
        leftPanel_->Invalidate();
    }
}

void TKVTree::HideHint()
{
    // Both null checks matter because FreeHint clears the fields. The reset interval and handler
    // hold for every later countdown.
    if (hintWindow_ != nullptr)
    {
        hintWindow_->ReleaseHandle();
    }
    if (hintTimer_ != nullptr)
    {
        hintTimer_->SetEnabled(false);
        hintTimer_->SetInterval(HintDelay);
        hintTimer_->OnTimer = Handler(this, &TKVTree::HintTimer);
    }
}

void TKVTree::ScrollIntoView(TTreeNodeShape* prmNode)
{
    if (prmNode == nullptr)
    {
        return;
    }
    // The whole pages a bar moves so that the span [From, To] lies within the view [Origin, Origin +
    // Extent]: counted at once, where paging one page after another, with a drawing between, took
    // time in proportion to the node's place.
    auto pages = [](int prmFrom, int prmTo, int prmOrigin, int prmExtent, int prmPagePixels)
    {
        // Without a bar the page is 0 pixels; at least 1 keeps the division defined. With
        // 100-pixel pages, a span ending at 530 in a view [0, 400] needs (530 - 400 + 99) / 100 =
        // 2 pages forward; one starting at 120 in a view from 300 needs -2.
        const int page = std::max(1, prmPagePixels);
        if (prmTo > prmOrigin + prmExtent)
        {
            return (prmTo - prmOrigin - prmExtent + page - 1) / page;
        }
        if (prmFrom < prmOrigin)
        {
            return -((prmOrigin - prmFrom + page - 1) / page);
        }
        return 0;
    };
    // Moves a bar by whole pages and tells the control as a user's move would; whether it moved.
    auto move = [](TScrollBar* prmBar, int prmPages)
    {
        if (prmBar == nullptr || prmPages == 0)
        {
            return false;
        }
        const int before = prmBar->Position();
        prmBar->SetPosition(before + prmPages * prmBar->PageSize());
        if (prmBar->Visible() && prmBar->OnScroll)
        {
            // The handler may change the position (ScrollBarScroll clamps it), so the value it
            // returns is written back to the bar.
            int position = prmBar->Position();
            prmBar->OnScroll(prmBar, scPosition, position);
            prmBar->SetPosition(position);
        }
        return prmBar->Position() != before;
    };
    auto pagePixels = [](const TScrollBar* prmBar, int prmIncrement)
    { return prmBar != nullptr ? prmBar->PageSize() * prmIncrement : 0; };
    // The node's place comes from the layout, which waits for the next drawing otherwise.
    if (OrganizePending)
    {
        Organize();
        UpdateScrollBars();
    }
    bool moved = false;
    // Once as a rule; again when a descendant's bar moves its view by other than its increment. A
    // node larger than the plot would send the bars to and fro: a few passes end that.
    for (int pass = 0; pass < 4; ++pass)
    {
        // Whole within the plot: the axis panels cover the rest of the control.
        const int horizontal = pages(prmNode->X0, prmNode->X1, -HorzOffset(), Width(),
                                     pagePixels(horizScrollBar_, widthScrollIncrement_));
        // A pass that moves neither bar, because both sit at an end, stops the loop.
        const int vertical = pages(prmNode->Y0, prmNode->Y1, -VertOffset(), PlotHeight(),
                                   pagePixels(vertiScrollBar_, heightScrollIncrement_));
        if (horizontal == 0 && vertical == 0)
        {
            break;
        }
        const bool movedH = move(horizScrollBar_, horizontal);
        const bool movedV = move(vertiScrollBar_, vertical);
        if (!movedH && !movedV)
        {
            break;
        }
        moved = true;
    }
    // A repaint, not the event loop: no timer or click runs in the middle of the move.
    if (moved)
    {
        Repaint();
    }
}

void TKVTree::RepaintAxes()
{
    leftPanel_->Invalidate();
    bottomPanel_->Invalidate();
}

void TKVTree::PaintAxisPanel(TObject* Sender)
{
    auto* panel = static_cast<TKVAxisPanel*>(Sender);
    // The border is drawn only when a canvas is at hand; PaintAxis runs in either case, so derived
    // controls always get their call.
    TCanvas* canvas = panel->Canvas();
    if (canvas != nullptr)
    {
        canvas->Brush.Color = clSilver;
        canvas->Brush.Style = bsSolid;
        canvas->FillRect(panel->ClientRect());
        canvas->Pen.Color = clBlack;
        canvas->Pen.Style = psSolid;
        // The left panel gets a line down its right edge to the bottom panel's height; the bottom
        // panel gets one along its top.
        if (panel == leftPanel_)
        {
            canvas->MoveTo(panel->Width() - 1, 0);
            canvas->LineTo(panel->Width() - 1, panel->Height() - bottomPanel_->Height());
        }
        else
        {
            canvas->MoveTo(0, 0);
            canvas->LineTo(panel->Width(), 0);
        }
    }
    PaintAxis(panel);
}

// Layout and scroll ranges are settled before a drawing, and both axes redrawn to match.
void TKVTree::PrepareDraw()
{
    if (OrganizePending)
    {
        Organize();
        UpdateScrollBars();
        // The axes follow the layout (rows, columns, the scale).
        RepaintAxes();
    }
}

void TKVTree::DrawTree(TCanvas& prmCanvas)
{
    // Laid out before the drawing as a rule; a drawing that comes first (a grab, the window's first
    // showing) lays out here, once.
    if (OrganizePending)
    {
        Organize();
        UpdateScrollBars();
    }
    // The grid is drawn before the shapes so the cards cover it; OnPaint comes last, over
    // everything.
    DrawBackground(prmCanvas);
    DrawGrid(prmCanvas);
    DrawShapes(prmCanvas);
    if (OnPaint)
    {
        OnPaint(this);
    }
    // The axis panels are the control's children: they paint after it, in the same pass.
}

void TKVTree::MouseMove(TShiftState prmShift, int prmX, int prmY)
{
    TTree::MouseMove(prmShift, prmX, prmY);
    // The base handling runs first, then the hint follows the cursor.
    TrackHint(prmX, prmY);
}

void TKVTree::Resized()
{
    TTree::Resized();
    // Until the constructor has made the bottom panel, nothing is placed here.
    if (bottomPanel_ == nullptr)
    {
        return;
    }
    UpdateScrollBars();
    // With a 400 by 300 control, a 50-pixel left panel and a 30-pixel bottom panel: PlotHeight is
    // 270, so the panel goes to (50, 266) and is 346 wide.
    bottomPanel_->SetBounds(leftPanel_->Width(), PlotHeight() - 4, PlotWidth() - 4, bottomPanel_->Height());
    if (ShapeCount() > 0)
    {
        // With no shapes nothing needs laying out; otherwise the next drawing or ScrollIntoView
        // lays out for the new size.
        OrganizePending = true;
    }
}

void TKVTree::ShapeRemoved(TTreeNodeShape* prmShape)
{
    // The hint must not reach a shape that is gone; the next TrackHint finds a node again.
    if (prmShape == hintNode_)
    {
        hintNode_ = nullptr;
    }
}

TLabel* CreateControlHeader(TWinControl& prmControl)
{
    // The label is owned by the control and drawn on it; a fixed size with centred text lets the
    // caller size it to the control.
    auto* label = new TLabel(&prmControl);
    label->SetParent(&prmControl);
    label->SetAutoSize(false);
    label->SetAlignment(taCenter);
    label->SetLayout(tlCenter);
    label->SetTransparent(false);
    return label;
}

void SetControlHeader(TLabel& prmLabel, const TControl& prmControl, const String& prmHeader)
{
    // The font takes the control's typeface and colour, at 11 points bold, on a silver ground.
    prmLabel.SetCaption(prmHeader);
    prmLabel.SetColor(clSilver);
    TFont font;
    font.Name = prmControl.Font().Name;
    font.Color = prmControl.Font().Color;
    font.Size = 11;
    font.Style = TFontStyles{fsBold};
    prmLabel.SetFont(font);
}
