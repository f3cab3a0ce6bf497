// Items of owner-drawn menus: each stands on a widget of the menu that the item's
// OnAdvancedDrawItem paints through a canvas, selected while the mouse is over it.
#include "vcl/controls/EventDispatch.h"
#include "vcl/controls/QtMenus.h"
#include "vcl/controls/QtPaintedWidget.h"

#include <QMenu>
#include <QMouseEvent>
#include <QWidgetAction>

namespace
{
// Paints its menu item through the canvas of QtPaintedWidget, shows hover as selection, and on a
// left release closes the enclosing menus and triggers the item's action.
class OwnerDrawnItemWidget : public QtPaintedWidget
{
public:
    OwnerDrawnItemWidget(TMenuItem* prmItem, QWidgetAction* prmAction) : item_(prmItem), action_(prmAction)
    {
        setMouseTracking(true);
        // Draw runs on each paint through the base widget's Paint function, so the picture is
        // redrawn in full into the back buffer every time.
        Paint = [this](TCanvas& prmCanvas) { Draw(prmCanvas); };
    }

    QSize sizeHint() const override
    {
        // sizeHint is const, but measuring needs a bound canvas, so the cast lets it size the back
        // buffer first. Example: a caption 60 pixels wide and text 13 high give 90 by max(19, 19)
        // = 90 by 19.
        auto* self = const_cast<OwnerDrawnItemWidget*>(this);
        self->PrepareBuffer();
        TCanvas& canvas = self->Canvas();
        const String text = StripAccelerator(item_->Caption());
        int width = canvas.TextWidth(text) + 30;
        int height = std::max(canvas.TextHeight(L"Hg") + 6, 19);
        if (item_->OnMeasureItem)
        {
            // OnMeasureItem is handed the default size computed above and runs inside VclDispatch;
            // the lambda captures width and height by reference.
            VclDispatch([&] { item_->OnMeasureItem(item_, &canvas, width, height); });
        }
        return QSize(width, height);
    }

protected:
    void enterEvent(QEnterEvent* prmEvent) override
    {
        hover_ = true;
        update();
        QtPaintedWidget::enterEvent(prmEvent);
    }

    void leaveEvent(QEvent* prmEvent) override
    {
        hover_ = false;
        update();
        QtPaintedWidget::leaveEvent(prmEvent);
    }

    void mouseReleaseEvent(QMouseEvent* prmEvent) override
    {
        // Only a left release on an enabled action counts; other buttons and disabled items do
        // nothing.
        if (prmEvent->button() != Qt::LeftButton || !action_->isEnabled())
        {
            return;
        }
        // Every QMenu above the widget is closed, a submenu and its parents alike, before the
        // trigger, so the click handler runs with the menus gone.
        for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget())
        {
            if (auto* menu = qobject_cast<QMenu*>(w))
            {
                menu->close();
            }
        }
        action_->trigger();
    }

private:
    void Draw(TCanvas& prmCanvas)
    {
        // Flags combine: a hovered, checked item gets odSelected | odChecked.
        TOwnerDrawState state = 0;
        if (hover_)
        {
            state |= odSelected;
        }
        if (!item_->Enabled())
        {
            state |= odDisabled;
        }
        if (item_->Checked())
        {
            state |= odChecked;
        }
        const TRect r = Rect(0, 0, width(), height());
        // A handler draws the whole item itself and the default drawing below is skipped.
        if (item_->OnAdvancedDrawItem)
        {
            item_->OnAdvancedDrawItem(item_, &prmCanvas, r, state);
            return;
        }
        prmCanvas.Brush.Color = (state & odSelected) != 0 ? clHighlight : clMenu;
        // Disabled is tested before selected, so a hovered disabled item draws grey text on the
        // highlight colour.
        prmCanvas.Font.Color = (state & odDisabled) != 0   ? clGrayText
                               : (state & odSelected) != 0 ? clHighlightText
                                                           : clMenuText;
        prmCanvas.FillRect(r);
        // Text starts 5 pixels from the left and is centred vertically: for a height of 19 and
        // text 13 high, y is 3.
        prmCanvas.TextOut(5, (r.Height() - prmCanvas.TextHeight(L"Hg")) / 2,
                          StripAccelerator(item_->Caption()));
    }

    TMenuItem* item_;
    QWidgetAction* action_;
    bool hover_ = false;
};
} // namespace

void MakeOwnerDrawn(TMenuItem& prmItem)
{
    TMenuItemImpl& impl = prmItem.Impl();
    // Separator lines stay as they are, and an item already on a QWidgetAction is not wrapped
    // twice, so a second call changes nothing.
    if (prmItem.IsLine() || qobject_cast<QWidgetAction*>(impl.Action.data()) != nullptr)
    {
        return;
    }
    // The new action takes over text, enabled, visible, checkable and checked state from the
    // previous one, so the item looks the same after the swap.
    auto* action = new QWidgetAction(nullptr);
    QAction* previous = impl.Action.data();
    action->setText(previous->text());
    action->setEnabled(previous->isEnabled());
    action->setVisible(previous->isVisible());
    action->setCheckable(previous->isCheckable());
    action->setChecked(previous->isChecked());
    TMenuItem* item = &prmItem;
    // The trigger reaches the item's Click through VclDispatch; the action is the connection's
    // context, so the connection ends with the action.
    QObject::connect(action, &QAction::triggered, action, [item] { VclDispatch([item] { item->Click(); }); });
    action->setDefaultWidget(new OwnerDrawnItemWidget(item, action));
    // The action is swapped in before the previous one is deleted, so impl.Action never points at
    // it.
    impl.Action = action;
    delete previous;
}
