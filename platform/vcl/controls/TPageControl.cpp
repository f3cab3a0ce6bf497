/*
 * Hosts tab sheets in a toolkit tab widget. pages_ keeps the sheets in the order they were added,
 * while the widget holds their tabs. Tab sheets call the private AddPage, RemovePage and
 * PageChanged to keep the two in step. The active page is found by mapping the widget's current
 * page back to its sheet.
 */
#include "vcl/controls/TPageControl.h"

#include "vcl/controls/QtControls.h"
#include "vcl/controls/TTabSheet.h"

#include <QTabWidget>

#include <algorithm>

namespace
{
QTabWidget* TabWidget(const TPageControl& prmControl)
{
    return static_cast<QTabWidget*>(prmControl.Impl().Widget.data());
}
} // namespace

// The widget's currentChanged signal is wired to OnChange through ConnectNotify.
TPageControl::TPageControl(TComponent* prmOwner) : TWinControl(prmOwner, MakeControlImpl(new QTabWidget))
{
    ConnectNotify(TabWidget(*this), &QTabWidget::currentChanged, this, OnChange);
    SetBounds(0, 0, 289, 193);
}

// Clears each page's back pointer so that a page still alive afterwards does not refer to this
// destroyed control.
TPageControl::~TPageControl()
{
    for (TTabSheet* page : pages_)
    {
        page->pageControl_ = nullptr;
    }
}

// Linear search that gives nullptr when no tab is current or the current widget belongs to no
// listed sheet.
TTabSheet* TPageControl::ActivePage() const
{
    QWidget* current = TabWidget(*this)->currentWidget();
    for (TTabSheet* page : pages_)
    {
        if (ControlWidget(*page) == current)
        {
            return page;
        }
    }
    return nullptr;
}

void TPageControl::SetActivePage(TTabSheet* prmPage)
{
    // Ignores nullptr and sheets that belong to another page control.
    if (prmPage != nullptr && prmPage->PageControl() == this)
    {
        TabWidget(*this)->setCurrentWidget(ControlWidget(*prmPage));
    }
}

void TPageControl::AddPage(TTabSheet* prmPage)
{
    pages_.push_back(prmPage);
    TabWidget(*this)->addTab(ControlWidget(*prmPage), QString::fromStdWString(prmPage->Caption()));
    PageChanged(prmPage);
}

void TPageControl::RemovePage(TTabSheet* prmPage)
{
    QTabWidget* tabs = TabWidget(*this);
    const int index = tabs->indexOf(ControlWidget(*prmPage));
    if (index >= 0)
    {
        tabs->removeTab(index);
    }
    pages_.erase(std::remove(pages_.begin(), pages_.end(), prmPage), pages_.end());
}

void TPageControl::PageChanged(TTabSheet* prmPage)
{
    QTabWidget* tabs = TabWidget(*this);
    // indexOf gives -1 for a sheet whose widget is not a tab here, so the update is skipped.
    const int index = tabs->indexOf(ControlWidget(*prmPage));
    if (index >= 0)
    {
        tabs->setTabText(index, QString::fromStdWString(prmPage->Caption()));
        tabs->setTabVisible(index, prmPage->TabVisible());
    }
}
