/*
 * Gives each TForm a Qt top-level widget with a client child for its controls, and keeps the
 * form's border, size, menu bar, visibility, activation, closing and modal state in step with that
 * widget. The window's close and activation events are not acted on inside the Qt handler: they
 * are passed to VclDispatch, which calls back into the form through TFormEvents, while a resize
 * lays out the menu bar and client at once. Forms join the global Screen's list when constructed
 * and leave it when destroyed, and hiding and Release consult that list. ShowModal runs its own
 * loop through Application->HandleMessage until SetModalResult has set a result and CloseModal
 * agrees.
 */
#include "vcl/forms/TForm.h"

#include "vcl/controls/QtControls.h"
#include "vcl/controls/QtMenus.h"
#include "vcl/controls/TAction.h"
#include "vcl/controls/TActionList.h"
#include "vcl/controls/TButton.h"
#include "vcl/controls/TMainMenu.h"
#include "vcl/controls/TPopupMenu.h"
#include "vcl/forms/TApplication.h"
#include "vcl/forms/TScreen.h"
#include "vcl/graphics/QtGraphics.h"
#include "vcl/rtl/SysExceptions.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QMenuBar>
#include <QPolygon>
#include <QRegion>

// Lets the file-local window class reach TForm's private Close, Activated and LayOut, since TForm
// names it a friend.
class TFormEvents
{
public:
    static void Close(TForm& prmForm) { prmForm.Close(); }
    static void Activated(TForm& prmForm, bool prmActive) { prmForm.Activated(prmActive); }
    static void LayOut(TForm& prmForm) { prmForm.LayOut(); }
};

namespace
{
// The window: the user's close goes through the form's close query, activation reaches the screen.
class FormWidget : public QWidget
{
public:
    // The window has no parent widget, so it is a top-level window; the client child and the
    // window both fill their backgrounds, so the palette ColorChanged sets on the client is
    // painted.
    explicit FormWidget(TForm* prmForm) : QWidget(nullptr, Qt::Window), form_(prmForm)
    {
        client_ = new QWidget(this);
        client_->setAutoFillBackground(true);
        setAutoFillBackground(true);
    }

    QWidget* Client() const { return client_; }

protected:
    void closeEvent(QCloseEvent* prmEvent) override
    {
        // Ignoring the event keeps Qt from closing the window itself; whether it hides, is freed,
        // is minimized or stays open is decided by TForm::Close, which OnCloseQuery can refuse.
        prmEvent->ignore();
        TForm* form = form_;
        VclDispatch([form] { TFormEvents::Close(*form); });
    }

    void changeEvent(QEvent* prmEvent) override
    {
        if (prmEvent->type() == QEvent::ActivationChange)
        {
            // The active state is read when the event arrives and captured by value, so the
            // dispatched call reports it as it was then.
            const bool active = isActiveWindow();
            TForm* form = form_;
            VclDispatch([form, active] { TFormEvents::Activated(*form, active); });
        }
        QWidget::changeEvent(prmEvent);
    }

    void resizeEvent(QResizeEvent* prmEvent) override
    {
        QWidget::resizeEvent(prmEvent);
        // Layout runs directly, not through VclDispatch, so the menu bar and client already match
        // the new size when this handler returns.
        TFormEvents::LayOut(*form_);
    }

private:
    TForm* form_;
    QWidget* client_;
};

FormWidget& Window(const TForm& prmForm)
{
    // Valid because MakeFormImpl is what makes every form's Widget, and it always makes a
    // FormWidget.
    return *static_cast<FormWidget*>(prmForm.Impl().Widget.data());
}

std::unique_ptr<TControlImpl> MakeFormImpl(TForm* prmForm)
{
    auto* widget = new FormWidget(prmForm);
    std::unique_ptr<TControlImpl> impl = MakeControlImpl(widget);
    // The client widget becomes the form's Container, and LayOut places it below the menu bar.
    impl->Container = widget->Client();
    return impl;
}

QMenuBar* MenuBar(const TMainMenu* prmMenu)
{
    // A menu's bar is the Container of its Items' impl; a null menu, or a container that is not a
    // QMenuBar, gives nullptr.
    return prmMenu == nullptr ? nullptr : qobject_cast<QMenuBar*>(prmMenu->Items()->Impl().Container.data());
}
} // namespace

// MakeFormImpl receives this before TWinControl is built; FormWidget only stores the pointer and
// uses it in later events.
TForm::TForm(TComponent* prmOwner) : TWinControl(prmOwner, MakeFormImpl(this))
{
    RegisterControlWidget(this, Impl().Container);
    SetVisibleFlag(false);
    SetBounds(0, 0, 320, 240);
    ApplyWindowFlags();
    // Applies the form's initial Color to the client's palette, which only ColorChanged sets.
    ColorChanged();
    if (Screen != nullptr)
    {
        Screen->AddForm(this);
    }
}

// Clears the form from the screen's list and active form, and from the application's main form, so
// neither keeps a pointer to it; Release's queued call relies on the form having left the screen's
// list.
TForm::~TForm()
{
    if (Screen != nullptr)
    {
        Screen->RemoveForm(this);
    }
    if (Application != nullptr && Application->MainForm() == this)
    {
        Application->SetMainForm(nullptr);
    }
}

void TForm::AfterConstruction()
{
    // The class's Created() chain runs before the user's OnCreate handler.
    Created();
    DoCreate();
}

void TForm::DoCreate()
{
    if (OnCreate)
    {
        OnCreate(this);
    }
}

void TForm::SetBorderStyle(TFormBorderStyle prmStyle)
{
    borderStyle_ = prmStyle;
    ApplyWindowFlags();
}

void TForm::SetBorderIcons(TBorderIcons prmIcons)
{
    borderIcons_ = prmIcons;
    ApplyWindowFlags();
}

void TForm::SetFormStyle(TFormStyle prmStyle)
{
    formStyle_ = prmStyle;
    ApplyWindowFlags();
}

// The flags are rebuilt from scratch on each call. Dialog and tool styles replace them with a
// fixed set and ignore biSystemMenu, biMinimize and biMaximize; only biHelp and stay-on-top are
// added to every style. Example: bsSizeable with biSystemMenu|biMinimize gives Window, title,
// system menu, close and minimize hints, plus CustomizeWindowHint.
void TForm::ApplyWindowFlags()
{
    QWidget* widget = Impl().Widget;
    Qt::WindowFlags flags = Qt::Window;
    switch (borderStyle_)
    {
    case bsNone:
        flags |= Qt::FramelessWindowHint;
        break;
    case bsDialog:
        flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        break;
    case bsToolWindow:
    case bsSizeToolWin:
        flags = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        break;
    default:
        flags |= Qt::WindowTitleHint;
        if (borderIcons_ & biSystemMenu)
        {
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        }
        if (borderIcons_ & biMinimize)
        {
            flags |= Qt::WindowMinimizeButtonHint;
        }
        if (borderIcons_ & biMaximize)
        {
            flags |= Qt::WindowMaximizeButtonHint;
        }
        break;
    }
    if (borderIcons_ & biHelp)
    {
        flags |= Qt::WindowContextHelpButtonHint;
    }
    if (formStyle_ == fsStayOnTop)
    {
        flags |= Qt::WindowStaysOnTopHint;
    }
    // CustomizeWindowHint turns off Qt's default title bar hints, so the window shows only the
    // buttons hinted above.
    flags |= Qt::CustomizeWindowHint;
    // setWindowFlags hides a visible widget, so visibility is recorded first and the window shown
    // again after; the geometry is set again from the form's bounds.
    const bool wasVisible = widget->isVisible();
    widget->setWindowFlags(flags);
    ApplyGeometry();
    if (wasVisible)
    {
        widget->show();
    }
}

void TForm::SetConstraints(const TSizeConstraints& prmConstraints)
{
    constraints_ = prmConstraints;
    // Reapplying the current bounds lets the new limits act on the present size at once.
    SetBounds(Left(), Top(), Width(), Height());
}

// Max is applied before min, so when the limits conflict min wins: MinWidth 300, MaxWidth 200 and
// width 250 give 200, then 300. A max of 0 is no limit; a min of 0 only lifts a negative size to
// 0.
void TForm::ConstrainSize(int& prmWidth, int& prmHeight) const
{
    if (constraints_.MaxWidth > 0)
    {
        prmWidth = std::min(prmWidth, constraints_.MaxWidth);
    }
    if (constraints_.MaxHeight > 0)
    {
        prmHeight = std::min(prmHeight, constraints_.MaxHeight);
    }
    prmWidth = std::max(prmWidth, constraints_.MinWidth);
    prmHeight = std::max(prmHeight, constraints_.MinHeight);
}

void TForm::ApplyGeometry()
{
    QWidget* widget = Impl().Widget;
    widget->setGeometry(Left(), Top(), Width(), Height());
    // The menu bar and client follow the window's new size.
    LayOut();
}

void TForm::LayOut()
{
    FormWidget& window = Window(*this);
    int top = 0;
    if (QMenuBar* bar = MenuBar(menu_))
    {
        // The menu bar takes its preferred height at the top; the client fills the rest, its
        // height never below 0.
        top = bar->sizeHint().height();
        bar->setGeometry(0, 0, window.width(), top);
    }
    window.Client()->setGeometry(0, top, window.width(), std::max(0, window.height() - top));
}

int TForm::ClientWidth() const
{
    // The menu bar sits above the client at full width, so only the height differs from the
    // window's.
    return Width();
}

int TForm::ClientHeight() const
{
    QMenuBar* bar = MenuBar(menu_);
    return std::max(0, Height() - (bar != nullptr ? bar->sizeHint().height() : 0));
}

void TForm::SetClientWidth(int prmWidth)
{
    // Adds the non-client part to the requested client size: with Height 240 and a 20-pixel bar,
    // ClientHeight is 220, and SetClientHeight(100) sets 100 + 240 - 220 = 120.
    SetWidth(prmWidth + Width() - ClientWidth());
}

void TForm::SetClientHeight(int prmHeight)
{
    SetHeight(prmHeight + Height() - ClientHeight());
}

TPoint TForm::ClientOrigin() const
{
    // The client's top-left in global screen coordinates, below any menu bar.
    const QPoint origin = Window(*this).Client()->mapToGlobal(QPoint(0, 0));
    return Point(origin.x(), origin.y());
}

void TForm::SetWindowState(TWindowState prmState)
{
    windowState_ = prmState;
    QWidget* widget = Impl().Widget;
    widget->setWindowState(prmState == wsMaximized   ? Qt::WindowMaximized
                           : prmState == wsMinimized ? Qt::WindowMinimized
                                                     : Qt::WindowNoState);
}

void TForm::VisibleChanged()
{
    QWidget* widget = Impl().Widget;
    // Centring happens on the first showing only, so a form the user moved keeps its place when
    // shown again. Example: a 320x240 form on a 1920x1080 screen goes to 800,420; both centre
    // positions use the Screen size.
    if (Visible())
    {
        if (!shownOnce_)
        {
            shownOnce_ = true;
            if ((Position == poDesktopCenter || Position == poScreenCenter) && Screen != nullptr)
            {
                SetBounds((Screen->Width() - Width()) / 2, (Screen->Height() - Height()) / 2, Width(),
                          Height());
            }
        }
        // OnShow runs while the widget is still hidden.
        if (OnShow)
        {
            OnShow(this);
        }
        widget->show();
        widget->raise();
        widget->activateWindow();
        if (Screen != nullptr)
        {
            // The screen's active form is set here without waiting for the window's activation
            // event.
            Screen->SetActiveForm(this);
        }
    }
    else
    {
        if (OnHide)
        {
            OnHide(this);
        }
        widget->hide();
        if (Screen != nullptr && Screen->ActiveForm() == this)
        {
            // Another visible form, the one created last, becomes the active one.
            TForm* next = nullptr;
            // Searches from the form created last back to the first; with no other visible form
            // the active form becomes nullptr.
            for (int i = Screen->FormCount() - 1; i >= 0 && next == nullptr; --i)
            {
                if (Screen->Forms(i) != this && Screen->Forms(i)->Visible())
                {
                    next = Screen->Forms(i);
                }
            }
            Screen->SetActiveForm(next);
        }
    }
}

void TForm::CaptionChanged()
{
    Impl().Widget->setWindowTitle(QString::fromStdWString(Caption()));
}

void TForm::ColorChanged()
{
    // The inherited handling runs first, then the client widget, which paints the form's
    // background, gets the colour.
    TWinControl::ColorChanged();
    QWidget* client = Window(*this).Client();
    QPalette palette = client->palette();
    palette.setColor(QPalette::Window, ToQColor(Color()));
    client->setPalette(palette);
}

void TForm::BringToFront()
{
    Impl().Widget->raise();
    Impl().Widget->activateWindow();
}

bool TForm::Active() const
{
    return Screen != nullptr && Screen->ActiveForm() == this;
}

void TForm::Activated(bool prmActive)
{
    // Only activation sets the screen's active form; deactivation leaves it as it is.
    if (prmActive)
    {
        if (Screen != nullptr)
        {
            Screen->SetActiveForm(this);
        }
        if (OnActivate)
        {
            OnActivate(this);
        }
    }
    else if (OnDeactivate)
    {
        OnDeactivate(this);
    }
}

bool TForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery)
    {
        OnCloseQuery(this, canClose);
    }
    return canClose;
}

void TForm::Close()
{
    // A modal form only gets mrCancel here; ShowModal's loop then runs CloseModal, which asks
    // CloseQuery and OnClose.
    if (modal_)
    {
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery())
    {
        return;
    }
    const bool mainForm = Application != nullptr && Application->MainForm() == this;
    // The default action is caFree for the main form and caHide for any other.
    TCloseAction action = mainForm ? caFree : caHide;
    if (OnClose)
    {
        OnClose(this, action);
    }
    switch (action)
    {
    case caNone:
        return;
    case caHide:
        Hide();
        break;
    case caMinimize:
        SetWindowState(wsMinimized);
        break;
    case caFree:
        // The main form is not released: for it every action but caNone ends in Terminate, so
        // caHide or caMinimize also end the application.
        if (!mainForm)
        {
            Release();
        }
        break;
    }
    if (mainForm)
    {
        Application->Terminate();
    }
}

void TForm::Release()
{
    Hide();
    // Without an application the form is hidden but not freed.
    if (Application == nullptr)
    {
        return;
    }
    // Freed from the queue, after the handler that asked for it has returned; a form freed
    // meanwhile is no longer on the screen's list.
    TForm* form = this;
    Application->Post(
        [form]
        {
            if (Screen != nullptr && Screen->IndexOfForm(form) >= 0)
            {
                delete form;
            }
        });
}

std::function<void(TForm&)>& TForm::ModalHookForTesting()
{
    // One hook shared by all forms, empty until a test sets it.
    static std::function<void(TForm&)> hook;
    return hook;
}

TModalResult TForm::ShowModal()
{
    if (Visible() || modal_)
    {
        throw Exception(L"Cannot make a visible window modal");
    }
    if (Application == nullptr)
    {
        throw Exception(L"A modal window needs the application");
    }
    QWidget* widget = Impl().Widget;
    // modal_ is set first, so a Close inside the loop becomes SetModalResult(mrCancel).
    SetModal(true);
    modalResult_ = mrNone;
    widget->setWindowModality(Qt::ApplicationModal);
    // The guard clears the modal state, hides the form and resets its modality on every way out of
    // ShowModal, an exception from a handler or the hook included.
    struct EndModal
    {
        TForm& Form;
        ~EndModal()
        {
            Form.modal_ = false;
            Form.Hide();
            Form.Impl().Widget->setWindowModality(Qt::NonModal);
        }
    } endModal{*this};
    Show();
    if (ModalHookForTesting())
    {
        ModalHookForTesting()(*this);
    }
    for (;;)
    {
        // A result already set, by the hook or during Show, is checked before any wait; otherwise
        // the loop handles one message at a time.
        if (modalResult_ == mrNone)
        {
            Application->HandleMessage();
        }
        // An application that terminates while no result is set ends the modal run as mrCancel.
        if (Application->Terminated() && modalResult_ == mrNone)
        {
            modalResult_ = mrCancel;
        }
        // When CloseModal refuses, it resets the result to mrNone and the loop goes on waiting.
        if (modalResult_ != mrNone && CloseModal())
        {
            break;
        }
    }
    return modalResult_;
}

// Unlike Close, the default action is caHide even for the main form, and caMinimize counts as
// closing.
bool TForm::CloseModal()
{
    TCloseAction action = caNone;
    if (CloseQuery())
    {
        action = caHide;
        if (OnClose)
        {
            OnClose(this, action);
        }
    }
    if (action == caNone)
    {
        modalResult_ = mrNone;
        return false;
    }
    if (action == caFree)
    {
        // Release only queues the deletion, so ShowModal still returns its result from a live
        // form.
        Release();
    }
    return true;
}

void TForm::SetModalResult(TModalResult prmResult)
{
    modalResult_ = prmResult;
    if (modal_ && prmResult != mrNone)
    {
        // Wakes the event dispatcher so that a wait for events returns and ShowModal's loop checks
        // the new result.
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        {
            dispatcher->wakeUp();
        }
    }
}

void TForm::SetMenu(TMainMenu* prmMenu)
{
    // The old bar is detached from the window and hidden, not deleted.
    if (QMenuBar* old = MenuBar(menu_))
    {
        old->hide();
        old->setParent(nullptr);
    }
    menu_ = prmMenu;
    if (QMenuBar* bar = MenuBar(prmMenu))
    {
        // The bar's parent is the window, not the client, so LayOut can place it above the client.
        bar->setParent(Impl().Widget);
        bar->show();
    }
    LayOut();
    // Child controls are aligned again, as the client area changed with the bar.
    AlignControls(nullptr);
}

bool TForm::IsShortCut(TShortCut prmShortCut)
{
    // Shortcut 0 is no shortcut and never matches.
    if (prmShortCut == 0)
    {
        return false;
    }
    if (menu_ != nullptr && menu_->IsShortCut(prmShortCut))
    {
        return true;
    }
    // Owned menus and action lists are checked in component order; the main menu, already asked,
    // is skipped.
    for (int i = 0; i < ComponentCount(); ++i)
    {
        TComponent* component = Components(i);
        if (auto* menu = dynamic_cast<TMenu*>(component); menu != nullptr && menu != menu_)
        {
            if (menu->IsShortCut(prmShortCut))
            {
                return true;
            }
        }
        else if (auto* list = dynamic_cast<TActionList*>(component))
        {
            for (int a = 0; a < list->ActionCount(); ++a)
            {
                if (list->Actions(a)->ShortCut() == prmShortCut)
                {
                    // The first matching action ends the search with Execute's result, so a match
                    // that does not execute gives false.
                    return list->Actions(a)->Execute();
                }
            }
        }
    }
    return false;
}

namespace
{
// Depth-first in control order; a button counts only when showing and enabled, a container is
// entered only when Visible, and the first match wins.
TButton* FindDialogButton(const TWinControl& prmParent, bool prmCancel)
{
    for (int i = 0; i < prmParent.ControlCount(); ++i)
    {
        TControl* c = prmParent.Controls(i);
        if (auto* button = dynamic_cast<TButton*>(c))
        {
            if ((prmCancel ? button->Cancel : button->Default()) && button->Showing() && button->Enabled())
            {
                return button;
            }
        }
        else if (auto* container = dynamic_cast<TWinControl*>(c);
                 container != nullptr && container->Visible())
        {
            if (TButton* found = FindDialogButton(*container, prmCancel))
            {
                return found;
            }
        }
    }
    return nullptr;
}
} // namespace

bool TForm::DialogKey(WORD prmKey)
{
    if (prmKey != VK_RETURN && prmKey != VK_ESCAPE)
    {
        return false;
    }
    TButton* button = FindDialogButton(*this, prmKey == VK_ESCAPE);
    if (button == nullptr)
    {
        return false;
    }
    button->Click();
    return true;
}

void TForm::SetWindowRegion(const std::vector<TPoint>& prmPolygon)
{
    QWidget* widget = Impl().Widget;
    // An empty polygon removes the mask, giving back the full rectangle.
    if (prmPolygon.empty())
    {
        widget->clearMask();
        return;
    }
    QPolygon polygon;
    for (const TPoint& p : prmPolygon)
    {
        polygon << QPoint(p.X, p.Y);
    }
    widget->setMask(QRegion(polygon));
}

// Only the topmost ancestor can be returned, and only when it is a TForm; a form that has a parent
// is passed over.
TForm* GetParentForm(TControl* prmControl)
{
    for (TControl* c = prmControl; c != nullptr; c = c->Parent())
    {
        if (auto* form = dynamic_cast<TForm*>(c); form != nullptr && c->Parent() == nullptr)
        {
            return form;
        }
    }
    return nullptr;
}
