#pragma once
// A visual control: bounds in its parent's client area, parent, visibility, enabled state, colour,
// font (or its parent's), caption, hint, cursor, popup menu, help keyword, and the mouse and key
// events. Each control owns one widget of the toolkit; the toolkit's events reach the handlers
// below through the application's exception boundary.
#include "vcl/controls/ControlTypes.h"
#include "vcl/controls/DragTypes.h"
#include "vcl/graphics/TColor.h"
#include "vcl/graphics/TFont.h"
#include "vcl/rtl/TComponent.h"

#include <memory>

class TWinControl;
class TPopupMenu;
struct TControlImpl;

class TControl : public TComponent
{
    VCL_CLASS(TControl, TComponent)

    explicit TControl(TComponent* prmOwner);
    ~TControl() override;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int prmLeft) { SetBounds(prmLeft, top_, width_, height_); }
    void SetTop(int prmTop) { SetBounds(left_, prmTop, width_, height_); }
    void SetWidth(int prmWidth) { SetBounds(left_, top_, prmWidth, height_); }
    void SetHeight(int prmHeight) { SetBounds(left_, top_, width_, prmHeight); }
    virtual void SetBounds(int prmLeft, int prmTop, int prmWidth, int prmHeight);
    TRect BoundsRect() const { return Rect(left_, top_, left_ + width_, top_ + height_); }

    virtual int ClientWidth() const { return width_; }
    virtual int ClientHeight() const { return height_; }
    TRect ClientRect() const { return Rect(0, 0, ClientWidth(), ClientHeight()); }
    // The screen position of the client area's top-left corner.
    virtual TPoint ClientOrigin() const;
    TPoint ClientToScreen(TPoint prmPoint) const;
    TPoint ScreenToClient(TPoint prmPoint) const;

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* prmParent);

    // The control's own flag; Showing() also asks the parents.
    bool Visible() const { return visible_; }
    virtual void SetVisible(bool prmVisible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Showing() const;
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool prmEnabled);

    TAlign Align() const { return align_; }
    void SetAlign(TAlign prmAlign);

    TColor Color() const { return color_; }
    void SetColor(TColor prmColor);
    const TFont& Font() const { return font_; }
    // A font of the control's own: ParentFont becomes false.
    void SetFont(const TFont& prmFont);
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool prmParentFont);

    const String& Caption() const { return caption_; }
    void SetCaption(const String& prmCaption);
    const String& Hint() const { return hint_; }
    void SetHint(const String& prmHint);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool prmShowHint);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor prmCursor);
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* prmMenu);
    String HelpKeyword;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnResize;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;

    // Fires OnClick, as a click of the user does.
    virtual void Click();

    // In-process drag and drop: arms a drag from this control that starts once the mouse has moved
    // prmThreshold pixels from the press (at once when prmImmediate; a negative threshold is the
    // default of 3 pixels).
    void BeginDrag(bool prmImmediate, int prmThreshold = -1);
    bool Dragging() const;
    // A drop on this control: fires OnDragDrop.
    virtual void DragDrop(TObject* Source, int X, int Y);
    TStartDragEvent OnStartDrag;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TEndDragEvent OnEndDrag;

    // The widget under the control; for the layer's own sources and the tests' support.
    TControlImpl& Impl() const { return *impl_; }

protected:
    // For controls on a widget of their own kind.
    TControl(TComponent* prmOwner, std::unique_ptr<TControlImpl> prmImpl);

    // The font has changed (set, or taken from the parent): shows it and passes it on.
    virtual void FontChanged();
    virtual void CaptionChanged() {}
    virtual void ColorChanged();
    // The size has changed.
    virtual void Resized();
    virtual void VisibleChanged();
    // Applies constraints of the control to a size it is given.
    virtual void ConstrainSize(int& /*prmWidth*/, int& /*prmHeight*/) const {}
    // The widget's place follows the layer's bounds.
    virtual void ApplyGeometry();

    virtual void DblClick();
    virtual void MouseDown(TMouseButton prmButton, TShiftState prmShift, int prmX, int prmY);
    virtual void MouseUp(TMouseButton prmButton, TShiftState prmShift, int prmX, int prmY);
    virtual void MouseMove(TShiftState prmShift, int prmX, int prmY);
    virtual void KeyDown(WORD& prmKey, TShiftState prmShift);
    virtual void KeyUp(WORD& prmKey, TShiftState prmShift);
    virtual void KeyPress(wchar_t& prmKey);

    void Notification(TComponent* prmComponent, TOperation prmOperation) override;

    // A drag from this control starts: fires OnStartDrag, which may give the drag object.
    virtual void DoStartDrag(TDragObject*& DragObject);
    // A drag is over this control: Accept starts as whether OnDragOver is set, which decides.
    virtual void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept);
    // The drag from this control has ended, on Target or (nullptr) nowhere: fires OnEndDrag.
    virtual void DoEndDrag(TObject* Target, int X, int Y);

    // Bounds set by the parent's alignment: no new alignment is started.
    void SetAlignedBounds(const TRect& prmBounds);
    // The widget has been moved or resized by the user or the window system.
    void BoundsFromWidget(int prmLeft, int prmTop, int prmWidth, int prmHeight);
    void RequestAlign();
    // The flag alone, for controls that start hidden.
    void SetVisibleFlag(bool prmVisible) { visible_ = prmVisible; }

private:
    friend class TWinControl;
    friend struct TControlEvents;

    std::unique_ptr<TControlImpl> impl_;
    TWinControl* parent_ = nullptr;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    TAlign align_ = alNone;
    TColor color_ = clBtnFace;
    TFont font_;
    bool parentFont_ = true;
    String caption_;
    String hint_;
    bool showHint_ = false;
    TCursor cursor_ = crDefault;
    TPopupMenu* popupMenu_ = nullptr;
};
