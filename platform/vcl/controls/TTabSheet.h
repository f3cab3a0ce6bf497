#pragma once
// One page of a page control: its caption is the tab's text; TabVisible hides the tab (and the
// page) without removing it. Controls on the page take the sheet as their parent.
#include "vcl/controls/TWinControl.h"

class TPageControl;

class TTabSheet : public TWinControl
{
    VCL_CLASS(TTabSheet, TWinControl)

    explicit TTabSheet(TComponent* prmOwner);
    ~TTabSheet() override;

    TPageControl* PageControl() const { return pageControl_; }
    // Appends the sheet to the page control's pages.
    void SetPageControl(TPageControl* prmPageControl);
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool prmVisible);
    int PageIndex() const;

protected:
    void CaptionChanged() override;

private:
    friend class TPageControl;
    TPageControl* pageControl_ = nullptr;
    bool tabVisible_ = true;
};
