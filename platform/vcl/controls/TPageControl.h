#pragma once
// A set of pages with tabs along the top; the active page is the one shown.
#include "vcl/controls/TWinControl.h"

#include <vector>

class TTabSheet;

class TPageControl : public TWinControl
{
    VCL_CLASS(TPageControl, TWinControl)

    explicit TPageControl(TComponent* prmOwner);
    ~TPageControl() override;

    int PageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet* Pages(int prmIndex) const { return pages_.at(static_cast<std::size_t>(prmIndex)); }
    TTabSheet* ActivePage() const;
    void SetActivePage(TTabSheet* prmPage);

    TNotifyEvent OnChange;

private:
    friend class TTabSheet;
    void AddPage(TTabSheet* prmPage);
    void RemovePage(TTabSheet* prmPage);
    void PageChanged(TTabSheet* prmPage);

    std::vector<TTabSheet*> pages_;
};
