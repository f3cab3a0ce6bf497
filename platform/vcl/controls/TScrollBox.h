#pragma once
// A box whose client area scrolls over the controls placed in it at run time. A child's Left and
// Top stay its place in the scrolled area, whatever the view's position; the bars show only while
// the children reach beyond the view. The box is drawn without a frame.
#include "vcl/controls/TControlScrollBar.h"
#include "vcl/controls/TWinControl.h"

class QObject;

class TScrollBox : public TWinControl
{
    VCL_CLASS(TScrollBox, TWinControl)

    explicit TScrollBox(TComponent* prmOwner);
    ~TScrollBox() override;

    TControlScrollBar& HorzScrollBar() { return horz_; }
    TControlScrollBar& VertScrollBar() { return vert_; }

    // The extent of the visible children; the scrolled area covers at least the view.
    TPoint ChildrenExtent() const;
    // Sizes the scrolled area to the children; called whenever a child moves or changes size.
    void UpdateScrollArea();

protected:
    void ColorChanged() override;
    void Resized() override;

private:
    // Stops watching the children before the base class frees them.
    QObject* watcher_ = nullptr;
    TControlScrollBar horz_{*this, sbHorizontal};
    TControlScrollBar vert_{*this, sbVertical};
};
