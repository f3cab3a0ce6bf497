/*
 * Links a tab sheet to its page control through `pageControl_`, and tells the control when the
 * sheet joins, leaves, or changes its caption or tab visibility. The page control keeps the list
 * of pages, so `PageIndex` searches that list.
 */
#include "vcl/controls/TTabSheet.h"

#include "vcl/controls/QtControls.h"
#include "vcl/controls/TPageControl.h"

TTabSheet::TTabSheet(TComponent* prmOwner) : TWinControl(prmOwner, MakeControlImpl(new QWidget)) {}

TTabSheet::~TTabSheet()
{
    // The sheet leaves its page control before it is destroyed.
    if (pageControl_ != nullptr)
    {
        pageControl_->RemovePage(this);
    }
}

void TTabSheet::SetPageControl(TPageControl* prmPageControl)
{
    // The sheet leaves its old control first. Passing null detaches it but keeps its parent.
    if (pageControl_ != nullptr)
    {
        pageControl_->RemovePage(this);
    }
    pageControl_ = prmPageControl;
    if (prmPageControl != nullptr)
    {
        // The page's own parent is the page control; the tab widget then shows it as a page.
        SetParent(prmPageControl);
        prmPageControl->AddPage(this);
    }
}

void TTabSheet::SetTabVisible(bool prmVisible)
{
    tabVisible_ = prmVisible;
    if (pageControl_ != nullptr)
    {
        pageControl_->PageChanged(this);
    }
}

int TTabSheet::PageIndex() const
{
    if (pageControl_ == nullptr)
    {
        // The result is -1 when the sheet has no page control, or when that control's list does
        // not hold it.
        return -1;
    }
    for (int i = 0; i < pageControl_->PageCount(); ++i)
    {
        if (pageControl_->Pages(i) == this)
        {
            return i;
        }
    }
    return -1;
}

void TTabSheet::CaptionChanged()
{
    if (pageControl_ != nullptr)
    {
        pageControl_->PageChanged(this);
    }
}
