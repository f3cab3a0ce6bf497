/*
 * Keeps a control's geometry, parent, visibility, font, hint and event handlers in fields and
 * pushes each change to the widget it owns. The widget is registered in the constructor, then
 * unregistered and deleted in the destructor. SetBounds clamps and constrains the size, applies
 * it, fires OnResize only when the size changes, and asks the parent to realign. SetAlignedBounds
 * and BoundsFromWidget take bounds from the parent's alignment or from the widget without starting
 * a new alignment. Each event method fires its handler only when one is set.
 */
#include "vcl/controls/TControl.h"

#include "vcl/controls/DragManager.h"
#include "vcl/controls/EventDispatch.h"
#include "vcl/controls/PaintRequests.h"
#include "vcl/controls/QtControls.h"
#include "vcl/controls/TPopupMenu.h"
#include "vcl/controls/TWinControl.h"
#include "vcl/graphics/QtGraphics.h"
#include "vcl/rtl/SysExceptions.h"

TControl::TControl(TComponent* prmOwner) : TControl(prmOwner, MakeControlImpl(new QWidget)) {}

TControl::TControl(TComponent* prmOwner, std::unique_ptr<TControlImpl> prmImpl)
    : TComponent(prmOwner), impl_(std::move(prmImpl))
{
    RegisterControlWidget(this, impl_->Widget);
    // The widget starts hidden and shows only once the control has a parent; see SetParent and
    // VisibleChanged.
    impl_->Widget->hide();
    // Pushes the default font, and its colour, into the widget's palette.
    FontChanged();
}

TControl::~TControl()
{
    // Clears any drag state that refers to this control before the control goes.
    DragForget(*this);
    if (popupMenu_ != nullptr)
    {
        // Drops the free notification, so the menu does not notify a control that no longer
        // exists.
        popupMenu_->RemoveFreeNotification(this);
    }
    if (parent_ != nullptr)
    {
        parent_->RemoveControl(this);
    }
    UnregisterControlWidget(impl_->Widget);
    // A Container separate from Widget is unregistered too; when the two are the same widget, it
    // is unregistered only once.
    if (impl_->Container != impl_->Widget)
    {
        UnregisterControlWidget(impl_->Container);
    }
    // The widget is deleted last, after the registry and the parent have let go of it.
    delete impl_->Widget.data();
}

void TControl::SetBounds(int prmLeft, int prmTop, int prmWidth, int prmHeight)
{
    // Negative sizes clamp to 0 before ConstrainSize. For example, SetBounds(10, 10, -5, 20) gives
    // a size of 0 by 20.
    prmWidth = std::max(0, prmWidth);
    prmHeight = std::max(0, prmHeight);
    ConstrainSize(prmWidth, prmHeight);
    const bool sized = prmWidth != width_ || prmHeight != height_;
    const bool moved = prmLeft != left_ || prmTop != top_;
    // Unchanged bounds return here, with no geometry update, OnResize or realignment.
    if (!sized && !moved)
    {
        return;
    }
    left_ = prmLeft;
    top_ = prmTop;
    width_ = prmWidth;
    height_ = prmHeight;
    ApplyGeometry();
    // OnResize fires only for a change of size; a pure move still reaches RequestAlign.
    if (sized)
    {
        Resized();
    }
    RequestAlign();
}

void TControl::SetAlignedBounds(const TRect& prmBounds)
{
    // There is no ConstrainSize and no RequestAlign here, because the parent's alignment set these
    // bounds. Asking it to align again from here would re-enter AlignControls.
    const bool sized = prmBounds.Width() != width_ || prmBounds.Height() != height_;
    left_ = prmBounds.Left;
    top_ = prmBounds.Top;
    width_ = std::max(0, prmBounds.Width());
    height_ = std::max(0, prmBounds.Height());
    ApplyGeometry();
    if (sized)
    {
        Resized();
    }
}

void TControl::BoundsFromWidget(int prmLeft, int prmTop, int prmWidth, int prmHeight)
{
    // No ApplyGeometry or clamping here, because the widget already has these bounds.
    const bool sized = prmWidth != width_ || prmHeight != height_;
    left_ = prmLeft;
    top_ = prmTop;
    width_ = prmWidth;
    height_ = prmHeight;
    if (sized)
    {
        Resized();
    }
}

void TControl::ApplyGeometry()
{
    CheckNotPainting(impl_->Widget, "the bounds");
    impl_->Widget->setGeometry(left_, top_, width_, height_);
}

void TControl::RequestAlign()
{
    if (parent_ != nullptr && align_ != alNone)
    {
        parent_->AlignControls(this);
    }
}

void TControl::Resized()
{
    if (OnResize)
    {
        OnResize(this);
    }
}

TPoint TControl::ClientOrigin() const
{
    // A control with no parent takes its own left and top as its origin. Otherwise the offsets add
    // up the chain; for example, a child at (5,7) in a top-level at (100,50) gives (105,57).
    if (parent_ == nullptr)
    {
        return Point(left_, top_);
    }
    const TPoint origin = parent_->ClientOrigin();
    return Point(origin.X + left_, origin.Y + top_);
}

TPoint TControl::ClientToScreen(TPoint prmPoint) const
{
    const TPoint origin = ClientOrigin();
    return Point(prmPoint.X + origin.X, prmPoint.Y + origin.Y);
}

TPoint TControl::ScreenToClient(TPoint prmPoint) const
{
    const TPoint origin = ClientOrigin();
    // For example, with origin (105,57), the screen point (110,60) gives (5,3).
    return Point(prmPoint.X - origin.X, prmPoint.Y - origin.Y);
}

void TControl::SetParent(TWinControl* prmParent)
{
    if (prmParent == parent_)
    {
        return;
    }
    // Walks from the new parent up the chain. Making a control its own parent, or the child of one
    // of its descendants, throws before anything changes.
    for (TWinControl* p = prmParent; p != nullptr; p = p->Parent())
    {
        if (p == static_cast<TControl*>(this))
        {
            throw Exception(L"A control cannot have itself as its parent");
        }
    }
    TWinControl* previous = parent_;
    if (previous != nullptr)
    {
        // The old parent lets go first, while parent_ still points at it.
        previous->RemoveControl(this);
    }
    parent_ = prmParent;
    // The widget goes into the new parent's Container, which may differ from the parent's Widget.
    // With no parent, the widget has no parent widget.
    impl_->Widget->setParent(prmParent != nullptr ? prmParent->Impl().Container : nullptr);
    if (prmParent != nullptr)
    {
        prmParent->InsertControl(this);
        // With ParentFont on, the new parent's font is copied at once.
        if (parentFont_)
        {
            font_.Assign(prmParent->Font());
            FontChanged();
        }
    }
    // The bounds are reapplied in the new parent's coordinates. Visibility is set again because
    // Qt's setParent hides the widget.
    ApplyGeometry();
    impl_->Widget->setVisible(visible_ && prmParent != nullptr);
    // The old parent realigns the controls it has left, since an aligned control no longer takes
    // its share.
    if (previous != nullptr && align_ != alNone)
    {
        previous->AlignControls(nullptr);
    }
    RequestAlign();
}

void TControl::SetVisible(bool prmVisible)
{
    if (prmVisible == visible_)
    {
        return;
    }
    visible_ = prmVisible;
    VisibleChanged();
    // Hiding or showing an aligned control changes the room its siblings get, so the parent
    // realigns.
    if (parent_ != nullptr && align_ != alNone)
    {
        parent_->AlignControls(this);
    }
}

void TControl::VisibleChanged()
{
    CheckNotPainting(impl_->Widget, "the visibility");
    // The widget shows only while the flag is set and the control has a parent.
    impl_->Widget->setVisible(visible_ && parent_ != nullptr);
}

bool TControl::Showing() const
{
    // True only if this control and every control up the chain has its flag set. For example, a
    // visible button in a hidden panel gives false.
    for (const TControl* c = this; c != nullptr; c = c->parent_)
    {
        if (!c->visible_)
        {
            return false;
        }
    }
    return true;
}

void TControl::SetEnabled(bool prmEnabled)
{
    enabled_ = prmEnabled;
    // No early return: the widget is updated even when the value has not changed.
    impl_->Widget->setEnabled(prmEnabled);
}

void TControl::SetAlign(TAlign prmAlign)
{
    if (prmAlign == align_)
    {
        return;
    }
    align_ = prmAlign;
    if (parent_ != nullptr)
    {
        parent_->AlignControls(this);
    }
}

void TControl::SetColor(TColor prmColor)
{
    color_ = prmColor;
    ColorChanged();
}

void TControl::ColorChanged()
{
    CheckNotPainting(impl_->Widget, "the colour");
    QPalette palette = impl_->Widget->palette();
    palette.setColor(QPalette::Window, ToQColor(color_));
    impl_->Widget->setPalette(palette);
}

void TControl::SetFont(const TFont& prmFont)
{
    font_.Assign(prmFont);
    // Clearing ParentFont here means a later SetParent or SetParentFont does not overwrite this
    // font.
    parentFont_ = false;
    FontChanged();
}

void TControl::SetParentFont(bool prmParentFont)
{
    parentFont_ = prmParentFont;
    // Turning ParentFont off keeps the current font. Turning it on with no parent copies nothing
    // until SetParent.
    if (prmParentFont && parent_ != nullptr)
    {
        font_.Assign(parent_->Font());
        FontChanged();
    }
}

void TControl::FontChanged()
{
    QWidget* widget = impl_->Widget;
    CheckNotPainting(widget, "the font");
    widget->setFont(ToQFont(font_));
    QPalette palette = widget->palette();
    // The font's colour is the enabled control's: the disabled group keeps its grey, so that a
    // disabled control looks disabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    {
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        {
            palette.setColor(group, role, ToQColor(font_.Color));
        }
    }
    widget->setPalette(palette);
}

void TControl::SetCaption(const String& prmCaption)
{
    caption_ = prmCaption;
    CheckNotPainting(impl_->Widget, "the caption");
    CaptionChanged();
}

void TControl::SetHint(const String& prmHint)
{
    hint_ = prmHint;
    // Reapplies the tool tip so that it shows the new hint.
    SetShowHint(showHint_);
}

void TControl::SetShowHint(bool prmShowHint)
{
    showHint_ = prmShowHint;
    // The part before "|" is the short hint a tool tip shows.
    const String shortHint = hint_.substr(0, hint_.find(L'|'));
    impl_->Widget->setToolTip(showHint_ ? QString::fromStdWString(shortHint) : QString());
}

void TControl::SetCursor(TCursor prmCursor)
{
    cursor_ = prmCursor;
    // unsetCursor makes the widget use its parent widget's cursor again.
    if (prmCursor == crDefault)
    {
        impl_->Widget->unsetCursor();
    }
    else
    {
        impl_->Widget->setCursor(QtCursorShape(prmCursor));
    }
}

void TControl::SetPopupMenu(TPopupMenu* prmMenu)
{
    // The free notification moves from the old menu to the new one, so that Notification clears
    // popupMenu_ when the menu is destroyed.
    if (popupMenu_ != nullptr)
    {
        popupMenu_->RemoveFreeNotification(this);
    }
    popupMenu_ = prmMenu;
    if (prmMenu != nullptr)
    {
        prmMenu->FreeNotification(this);
    }
}

void TControl::Notification(TComponent* prmComponent, TOperation prmOperation)
{
    TComponent::Notification(prmComponent, prmOperation);
    // Clears the pointer when the menu goes, so the control never keeps a pointer to a destroyed
    // menu.
    if (prmOperation == opRemove && prmComponent == popupMenu_)
    {
        popupMenu_ = nullptr;
    }
}

void TControl::Click()
{
    if (OnClick)
    {
        OnClick(this);
    }
}

void TControl::DblClick()
{
    if (OnDblClick)
    {
        OnDblClick(this);
    }
}

void TControl::MouseDown(TMouseButton prmButton, TShiftState prmShift, int prmX, int prmY)
{
    if (OnMouseDown)
    {
        OnMouseDown(this, prmButton, prmShift, prmX, prmY);
    }
}

void TControl::MouseUp(TMouseButton prmButton, TShiftState prmShift, int prmX, int prmY)
{
    if (OnMouseUp)
    {
        OnMouseUp(this, prmButton, prmShift, prmX, prmY);
    }
}

void TControl::MouseMove(TShiftState prmShift, int prmX, int prmY)
{
    if (OnMouseMove)
    {
        OnMouseMove(this, prmShift, prmX, prmY);
    }
}

void TControl::KeyDown(WORD& prmKey, TShiftState prmShift)
{
    if (OnKeyDown)
    {
        OnKeyDown(this, prmKey, prmShift);
    }
}

void TControl::KeyUp(WORD& prmKey, TShiftState prmShift)
{
    if (OnKeyUp)
    {
        OnKeyUp(this, prmKey, prmShift);
    }
}

void TControl::KeyPress(wchar_t& prmKey)
{
    if (OnKeyPress)
    {
        OnKeyPress(this, prmKey);
    }
}

void TControl::BeginDrag(bool prmImmediate, int prmThreshold)
{
    // Starts the drag through DragBegin, which receives the immediate flag and the threshold
    // unchanged.
    DragBegin(*this, prmImmediate, prmThreshold);
}

bool TControl::Dragging() const
{
    return DragIsSource(*this);
}

void TControl::DoStartDrag(TDragObject*& prmDragObject)
{
    if (OnStartDrag)
    {
        OnStartDrag(this, prmDragObject);
    }
}

void TControl::DragOver(TObject* prmSource, int prmX, int prmY, TDragState prmState, bool& prmAccept)
{
    // Accept starts as true only when a handler is set, so a control without OnDragOver refuses
    // every drop; the handler can change the answer.
    prmAccept = static_cast<bool>(OnDragOver);
    if (OnDragOver)
    {
        OnDragOver(this, prmSource, prmX, prmY, prmState, prmAccept);
    }
}

void TControl::DragDrop(TObject* prmSource, int prmX, int prmY)
{
    if (OnDragDrop)
    {
        OnDragDrop(this, prmSource, prmX, prmY);
    }
}

void TControl::DoEndDrag(TObject* prmTarget, int prmX, int prmY)
{
    if (OnEndDrag)
    {
        OnEndDrag(this, prmTarget, prmX, prmY);
    }
}
