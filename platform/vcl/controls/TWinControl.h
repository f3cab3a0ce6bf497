#pragma once
// A control with a window handle that holds other controls and aligns them. Handles are integers
// from a table of this process; FindControl turns one back into its control.
#include "vcl/controls/TControl.h"

#include <vector>

class TWinControl : public TControl
{
    VCL_CLASS(TWinControl, TControl)

    // A button with a modal result was clicked among the control's children: a form takes it as its
    // own; other controls ignore it.
    virtual void TakeModalResult(TModalResult /*prmResult*/) {}

    explicit TWinControl(TComponent* prmOwner);
    ~TWinControl() override;

    int Handle() const { return handle_; }

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int prmIndex) const;
    // The topmost child at a point of the client area: non-windowed ones only unless asked, enabled
    // ones only unless asked; nullptr when there is none.
    TControl* ControlAtPos(TPoint prmPoint, bool prmAllowDisabled, bool prmAllowWinControls = false) const;

    // Places the aligned children: top, bottom, left, right, then client. Among children of one
    // alignment their current position decides the order; prmChanged, the child whose change
    // started the alignment, goes first among equals.
    void AlignControls(TControl* prmChanged);
    void DisableAlign() { ++alignDisabled_; }
    void EnableAlign();

    bool Focused() const;
    void SetFocus();

    // The focus went to another control of the application (not to a drop-down of this one).
    TNotifyEvent OnExit;
    void DoExit();

protected:
    TWinControl(TComponent* prmOwner, std::unique_ptr<TControlImpl> prmImpl);

    void FontChanged() override;
    void Resized() override;
    // The part of the client area the aligned children fill.
    virtual TRect AlignRect() const { return ClientRect(); }

private:
    friend class TControl;
    void InsertControl(TControl* prmControl);
    void RemoveControl(TControl* prmControl);
    void Register();
    void AlignOnce(TControl* prmChanged);

    std::vector<TControl*> controls_;
    int handle_ = 0;
    int alignDisabled_ = 0;
    bool aligning_ = false;
    bool realignPending_ = false;
};

// The windowed control of a handle; nullptr for a handle not (or no longer) in use.
TWinControl* FindControl(int prmHandle);
