/*
 * Gives each windowed control an integer handle from a process-wide table, and keeps its list of
 * child controls, which TControl fills and empties through InsertControl and RemoveControl.
 * Alignment goes through AlignControls: DisableAlign and EnableAlign nest as a counter, a request
 * that comes while a pass is running only marks another pass, and AlignOnce lays the visible
 * aligned children edge by edge into what is left of AlignRect. A resize aligns the children again
 * before the base Resized runs, and a font change passes down to every child whose ParentFont is
 * set. On destruction the handle leaves the table and each child is hidden and detached from this
 * control.
 */
#include "vcl/controls/TWinControl.h"

#include "vcl/controls/QtControls.h"
#include "vcl/rtl/TList.h"

#include <algorithm>
#include <unordered_map>

namespace
{
// Next starts at 1 and only ever grows, so 0 is never a handle and a handle is not given out
// twice, even after its control has gone.
struct HandleTable
{
    std::unordered_map<int, TWinControl*> Controls;
    int Next = 1;
};

// A function-local static: it is built on first use and shared by every windowed control of the
// process.
HandleTable& Handles()
{
    static HandleTable table;
    return table;
}

// The order key of an aligned child: smaller keys are placed first (nearer the edge).
int AlignKey(const TControl& prmControl)
{
    // For alBottom and alRight the key is the negated far edge, so the child whose edge lies
    // furthest out sorts first. Right edges 300 and 290 give keys -300 and -290, and the child at
    // 300 takes the edge. alClient and alNone give 0, which leaves their order to the stable sort
    // and prmChanged.
    switch (prmControl.Align())
    {
    case alTop:
        return prmControl.Top();
    case alBottom:
        return -(prmControl.Top() + prmControl.Height());
    case alLeft:
        return prmControl.Left();
    case alRight:
        return -(prmControl.Left() + prmControl.Width());
    default:
        return 0;
    }
}
} // namespace

TWinControl::TWinControl(TComponent* prmOwner) : TControl(prmOwner)
{
    // Both constructors register, so every windowed control has a handle whichever one built it.
    Register();
}

TWinControl::TWinControl(TComponent* prmOwner, std::unique_ptr<TControlImpl> prmImpl)
    : TControl(prmOwner, std::move(prmImpl))
{
    Register();
}

void TWinControl::Register()
{
    HandleTable& table = Handles();
    // The first control gets 1, the next 2, and so on.
    handle_ = table.Next++;
    table.Controls[handle_] = this;
}

TWinControl::~TWinControl()
{
    // Hiding the children below moves the focus: no handler of a window on its way out runs.
    Destroying();
    // The handle is taken out first, so FindControl returns nullptr for this control while its
    // children are being taken apart.
    Handles().Controls.erase(handle_);
    // The children leave before this widget goes, so the toolkit never frees their widgets.
    while (!controls_.empty())
    {
        // The loop takes the last child each time and pops it at once, so the list shrinks on
        // every turn and the loop ends. It clears the child's parent_ before its widget is moved
        // off this one.
        TControl* child = controls_.back();
        controls_.pop_back();
        child->Impl().Widget->hide();
        child->parent_ = nullptr;
        child->Impl().Widget->setParent(nullptr);
    }
}

TWinControl* FindControl(int prmHandle)
{
    const auto found = Handles().Controls.find(prmHandle);
    return found == Handles().Controls.end() ? nullptr : found->second;
}

// An index outside 0..ControlCount()-1 goes to RaiseListIndexError.
TControl* TWinControl::Controls(int prmIndex) const
{
    if (prmIndex < 0 || prmIndex >= ControlCount())
    {
        RaiseListIndexError(prmIndex);
    }
    return controls_[static_cast<std::size_t>(prmIndex)];
}

void TWinControl::InsertControl(TControl* prmControl)
{
    // No check for duplicates. The order children arrive in is the z-order that ControlAtPos reads
    // from the back, and the order alignment falls back on when keys tie.
    controls_.push_back(prmControl);
}

void TWinControl::RemoveControl(TControl* prmControl)
{
    // Erase-remove drops every entry for the control; a control that is not in the list leaves it
    // unchanged.
    controls_.erase(std::remove(controls_.begin(), controls_.end(), prmControl), controls_.end());
}

TControl* TWinControl::ControlAtPos(TPoint prmPoint, bool prmAllowDisabled, bool prmAllowWinControls) const
{
    // The search runs from the last child to the first, so where children overlap the one added
    // later wins.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
    {
        TControl* c = *it;
        if (!prmAllowWinControls && dynamic_cast<TWinControl*>(c) != nullptr)
        {
            continue;
        }
        const TRect r = c->BoundsRect();
        // The bounds are half-open. A child at 10,10 that is 50 wide has Right 60, so x 60 is
        // already outside it.
        if (c->Visible() && (c->Enabled() || prmAllowDisabled) && prmPoint.X >= r.Left &&
            prmPoint.X < r.Right && prmPoint.Y >= r.Top && prmPoint.Y < r.Bottom)
        {
            return c;
        }
    }
    return nullptr;
}

void TWinControl::EnableAlign()
{
    // The count is only lowered while it is positive, so an extra EnableAlign cannot push it below
    // zero. The children are aligned once, with no changed child, when the last DisableAlign is
    // undone.
    if (alignDisabled_ > 0 && --alignDisabled_ == 0)
    {
        AlignControls(nullptr);
    }
}

void TWinControl::AlignControls(TControl* prmChanged)
{
    if (alignDisabled_ > 0)
    {
        return;
    }
    if (aligning_)
    {
        // A child shown, hidden or resized by the alignment itself (a control showing its scroll
        // bar when it grows): one more pass once this one is done.
        realignPending_ = true;
        return;
    }
    // The flag stays set for every pass, so an alignment caused by a child during a pass only sets
    // realignPending_.
    aligning_ = true;
    // Bounded: children that keep changing each other on every pass must not hang the window.
    for (int pass = 0; pass < 4; ++pass)
    {
        realignPending_ = false;
        // prmChanged only decides ties in the first pass. Later passes are caused by children, not
        // by the original change.
        AlignOnce(pass == 0 ? prmChanged : nullptr);
        if (!realignPending_)
        {
            break;
        }
    }
    // Cleared here so that a request made during the last allowed pass does not carry over to the
    // next call.
    realignPending_ = false;
    aligning_ = false;
}

void TWinControl::AlignOnce(TControl* prmChanged)
{
    // area shrinks as each edge child takes its strip. Example, a 300x200 area with top 20, bottom
    // 30, left 40 and right 50: top gets 0..20, bottom 170..200, left x 0..40 over y 20..170,
    // right 250..300, and the client 40,20,250,170.
    TRect area = AlignRect();
    for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient})
    {
        std::vector<TControl*> list;
        for (TControl* c : controls_)
        {
            if (c->Align() == align && c->Visible())
            {
                list.push_back(c);
            }
        }
        std::stable_sort(list.begin(), list.end(),
                         [prmChanged](TControl* a, TControl* b)
                         {
                             const int ka = AlignKey(*a);
                             const int kb = AlignKey(*b);
                             if (ka != kb)
                             {
                                 return ka < kb;
                             }
                             // True only when a is prmChanged and b is not, so the order stays
                             // strict. Equal keys without the changed child keep the list order.
                             return a == prmChanged && b != prmChanged;
                         });
        for (TControl* c : list)
        {
            switch (align)
            {
            case alTop:
                c->SetAlignedBounds(Rect(area.Left, area.Top, area.Right, area.Top + c->Height()));
                area.Top += c->Height();
                break;
            case alBottom:
                c->SetAlignedBounds(Rect(area.Left, area.Bottom - c->Height(), area.Right, area.Bottom));
                area.Bottom -= c->Height();
                break;
            case alLeft:
                c->SetAlignedBounds(Rect(area.Left, area.Top, area.Left + c->Width(), area.Bottom));
                area.Left += c->Width();
                break;
            case alRight:
                c->SetAlignedBounds(Rect(area.Right - c->Width(), area.Top, area.Right, area.Bottom));
                area.Right -= c->Width();
                break;
            default:
                // The max clamps an area whose edge children took more than the whole width or
                // height: the client gets zero size there. Each alClient child gets this same
                // rectangle, because area does not shrink for them.
                c->SetAlignedBounds(Rect(area.Left, area.Top, std::max(area.Left, area.Right),
                                         std::max(area.Top, area.Bottom)));
                break;
            }
        }
    }
}

void TWinControl::FontChanged()
{
    // Base first, then each child with ParentFont set takes a copy. Its own FontChanged, being
    // virtual, lets a windowed child pass the font on to its children in turn.
    TControl::FontChanged();
    for (TControl* c : controls_)
    {
        if (c->ParentFont())
        {
            c->font_.Assign(Font());
            c->FontChanged();
        }
    }
}

void TWinControl::Resized()
{
    // The children are placed to the new size before TControl::Resized runs.
    AlignControls(nullptr);
    TControl::Resized();
}

bool TWinControl::Focused() const
{
    return Impl().Widget->hasFocus();
}

void TWinControl::DoExit()
{
    // An OnExit that was never set is skipped.
    if (OnExit)
    {
        OnExit(this);
    }
}

void TWinControl::SetFocus()
{
    Impl().Widget->setFocus(Qt::OtherFocusReason);
}
