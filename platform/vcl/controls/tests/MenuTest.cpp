// Menus and actions: shortcuts of invisible items, run-time insertion and deletion, submenus that
// fill themselves when they open, and items that follow their actions.
#include "testsupport/GuiTestSupport.h"

#include "vcl/controls/QtMenus.h"
#include "vcl/controls/TAction.h"
#include "vcl/controls/TActionList.h"
#include "vcl/controls/TMainMenu.h"
#include "vcl/controls/TPopupMenu.h"
#include "vcl/forms/Forms.h"
#include "vcl/forms/TApplication.h"
#include "vcl/graphics/TCanvas.h"

#include <QMenu>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Creates a menu item owned by prmOwner with the given caption and tag; when prmClicks is given,
// OnClick bumps the counter it points to, so that counter must outlive every click on the item.
TMenuItem* Item(TComponent* prmOwner, const wchar_t* prmCaption, int prmTag, int* prmClicks = nullptr)
{
    auto* item = new TMenuItem(prmOwner);
    item->SetCaption(prmCaption);
    item->Tag = prmTag;
    if (prmClicks != nullptr)
    {
        item->OnClick = [prmClicks](TObject*) { ++*prmClicks; };
    }
    return item;
}

// Collects the children's tags in index order, so one expected vector checks both which items are
// there and their order.
std::vector<std::intptr_t> Tags(const TMenuItem& prmParent)
{
    std::vector<std::intptr_t> tags;
    for (int i = 0; i < prmParent.Count(); ++i)
    {
        tags.push_back(prmParent.Items(i)->Tag);
    }
    return tags;
}

// The form is shown before it is handed out, and the unique_ptr deletes it when the test ends.
std::unique_ptr<TForm> ShownForm()
{
    std::unique_ptr<TForm> form(Forms::Create<TForm>(nullptr));
    form->Show();
    return form;
}
} // namespace

// Shortcuts of main-menu and popup items reach the form even while their items are invisible, but
// a disabled item's shortcut does nothing.
TEST(Menu, AnInvisibleItemsShortcutStillFires)
{
    auto form = ShownForm();
    auto* menu = new TMainMenu(form.get());
    form->SetMenu(menu);
    auto* file = Item(form.get(), L"&File", 0);
    menu->Items()->Add(file);
    int hidden = 0;
    int disabled = 0;
    int popupClicks = 0;
    TMenuItem* refresh = Item(form.get(), L"&Refresh", 1, &hidden);
    refresh->SetShortCut(ShortCut(VK_F1 + 4, {}));
    refresh->SetVisible(false);
    file->Add(refresh);
    TMenuItem* off = Item(form.get(), L"Off", 2, &disabled);
    off->SetShortCut(ShortCut('D', {ssCtrl}));
    off->SetEnabled(false);
    file->Add(off);
    auto* popup = new TPopupMenu(form.get());
    TMenuItem* find = Item(form.get(), L"Find", 3, &popupClicks);
    find->SetShortCut(ShortCut('F', {ssCtrl, ssShift}));
    find->SetVisible(false);
    popup->Items()->Add(find);

    // F1 + 4 reaches the hidden Refresh and Ctrl+D reaches the disabled Off, which must not count.
    // Ctrl+Shift+F reaches the hidden popup item Find, and plain Ctrl+F matches nothing, so
    // popupClicks ends at 1 only if the modifiers must match exactly.
    SendKey(*form, VK_F1 + 4);
    SendKey(*form, 'D', {ssCtrl});
    SendKey(*form, 'F', {ssCtrl, ssShift});
    SendKey(*form, 'F', {ssCtrl});
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(disabled, 0);
    EXPECT_EQ(popupClicks, 1);
    // The hidden item's toolkit action stays invisible, yet its shortcut fired above.
    EXPECT_FALSE(refresh->Impl().Action->isVisible());
    EXPECT_EQ(ShortCutToText(find->ShortCut()), L"Ctrl+Shift+F");
}

TEST(Menu, ItemsInsertedAndDeletedAtRunTimeKeepTheirTags)
{
    TPopupMenu menu(nullptr);
    TMenuItem* root = menu.Items();
    root->Add(Item(&menu, L"One", 1));
    root->Add(Item(&menu, L"Two", 2));
    root->Add(Item(&menu, L"Three", 3));
    // Insert puts Nine at index 1, ahead of Two, giving 1, 9, 2, 3.
    root->Insert(1, Item(&menu, L"Nine", 9));
    EXPECT_EQ(Tags(*root), (std::vector<std::intptr_t>{1, 9, 2, 3}));

    // Delete takes the item out without freeing it; it can go in again elsewhere.
    TMenuItem* first = root->Items(0);
    root->Delete(0);
    EXPECT_EQ(Tags(*root), (std::vector<std::intptr_t>{9, 2, 3}));
    EXPECT_EQ(first->Parent(), nullptr);
    EXPECT_EQ(first->Tag, 1);
    // A detached item can be added again and goes to the end: 9, 2, 3, 1, so its MenuIndex is 3.
    root->Add(first);
    EXPECT_EQ(Tags(*root), (std::vector<std::intptr_t>{9, 2, 3, 1}));
    EXPECT_EQ(first->MenuIndex(), 3);

    // The toolkit's menu shows the same order.
    QList<QAction*> shown = root->Impl().Container->actions();
    ASSERT_EQ(shown.size(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(shown[i], root->Items(i)->Impl().Action.data());
    }

    // A freed item leaves its menu.
    delete root->Items(1);
    EXPECT_EQ(Tags(*root), (std::vector<std::intptr_t>{9, 3, 1}));
    // The query differs from the caption "Three" in case and has an '&' marker, and it still finds
    // the item.
    EXPECT_EQ(root->Find(L"t&hree")->Tag, 3);
    // Index 9 is past the three items, so Insert throws instead of appending.
    EXPECT_THROW(root->Insert(9, Item(&menu, L"Far", 5)), Exception);
}

TEST(Menu, ASubmenuFillsItselfWhenItOpens)
{
    TPopupMenu menu(nullptr);
    TMenuItem* recent = Item(&menu, L"Recent", 0);
    menu.Items()->Add(recent);
    // The separator gives Recent a child so that it has a submenu to open before it is filled.
    recent->Add(Item(&menu, L"-", 0));
    // The submenu parent's OnClick refills it: Clear drops the separator, so only 11 and 12 must
    // be left afterwards.
    recent->OnClick = [&](TObject*)
    {
        recent->Clear();
        recent->Add(Item(&menu, L"Board 1", 11));
        recent->Add(Item(&menu, L"Board 2", 12));
    };
    auto* submenu = qobject_cast<QMenu*>(recent->Impl().Container.data());
    ASSERT_NE(submenu, nullptr);
    // The refill must happen while popup runs, because the tags are checked right after it
    // returns.
    submenu->popup(QPoint(10, 10));
    EXPECT_EQ(Tags(*recent), (std::vector<std::intptr_t>{11, 12}));
    submenu->hide();

    int popups = 0;
    // Popup fires OnPopup once, and the menu counts as showing until CloseMenu.
    menu.OnPopup = [&](TObject*) { ++popups; };
    menu.Popup(20, 20);
    EXPECT_EQ(popups, 1);
    EXPECT_TRUE(menu.IsShowing());
    menu.CloseMenu();
}

TEST(Menu, ItemsFollowTheirActions)
{
    auto form = ShownForm();
    auto* list = new TActionList(form.get());
    auto* action = new TAction(form.get());
    action->SetActionList(list);
    action->SetCaption(L"&Save");
    action->SetShortCut(ShortCut('S', {ssCtrl}));
    int executed = 0;
    bool allowed = true;
    action->OnExecute = [&](TObject*) { ++executed; };
    action->OnUpdate = [&](TObject*) { action->SetEnabled(allowed); };
    auto* popup = new TPopupMenu(form.get());
    TMenuItem* item = Item(form.get(), L"", 0);
    // The item starts with an empty caption and takes the action's caption, "&Save", from
    // SetAction.
    item->SetAction(action);
    popup->Items()->Add(item);
    EXPECT_EQ(item->Caption(), L"&Save");

    // The popup is never shown, so Ctrl+S reaches the action through the form.
    SendKey(*form, 'S', {ssCtrl});
    EXPECT_EQ(executed, 1);
    // The idle tick lets the action decide; the item follows.
    allowed = false;
    // UpdateActions runs OnUpdate, which disables the action, and the item mirrors that.
    Application->UpdateActions();
    EXPECT_FALSE(item->Enabled());
    // Neither the shortcut nor a direct Click runs a disabled action, so executed stays 1.
    SendKey(*form, 'S', {ssCtrl});
    item->Click();
    EXPECT_EQ(executed, 1);
    // Unasked, once something has happened.
    Application->Post([&] { allowed = true; });
    EXPECT_TRUE(WaitUntil([&] { return item->Enabled(); }));

    // Deleting the action clears the item's link to it rather than leaving it dangling.
    delete action;
    EXPECT_EQ(item->Action(), nullptr);
}

// With owner draw on, an item with a caption becomes a QWidgetAction whose widget paints through
// OnAdvancedDrawItem, while a separator stays a plain action.
TEST(OwnerDrawnMenu, ItemsArePaintedByTheirHandlerAndClickAsBefore)
{
    TPopupMenu menu(nullptr);
    menu.SetOwnerDraw(true);
    auto* item = new TMenuItem(&menu);
    item->SetCaption(L"&Go");
    std::vector<TOwnerDrawState> states;
    item->OnAdvancedDrawItem = [&](TObject*, TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState State)
    {
        states.push_back(State);
        ACanvas->Brush.Color = clNavy;
        ACanvas->FillRect(ARect);
    };
    int clicks = 0;
    item->OnClick = [&](TObject*) { ++clicks; };
    menu.Items()->Add(item);
    auto* separator = new TMenuItem(&menu);
    separator->SetCaption(L"-");
    menu.Items()->Add(separator);

    auto* action = qobject_cast<QWidgetAction*>(item->Impl().Action.data());
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(qobject_cast<QWidgetAction*>(separator->Impl().Action.data()), nullptr);
    QWidget* widget = action->defaultWidget();
    ASSERT_NE(widget, nullptr);
    // The widget is sized to its hint so the grab has a real area to paint.
    widget->resize(widget->sizeHint());
    const QImage picture = widget->grab().toImage();
    ASSERT_FALSE(states.empty());
    // An enabled item that is not selected is drawn with no state flags at all.
    EXPECT_EQ(states.back(), 0u);
    // The handler's navy fill must reach a pixel near the corner.
    EXPECT_EQ(picture.pixelColor(2, 2), QColor(0, 0, 128));

    // A disabled item is drawn as such.
    item->SetEnabled(false);
    // Grabbing repaints, and the handler now gets odDisabled alone.
    widget->grab();
    EXPECT_EQ(states.back(), static_cast<TOwnerDrawState>(odDisabled));
    item->SetEnabled(true);
    // The widget action still runs OnClick when it is triggered.
    action->trigger();
    EXPECT_EQ(clicks, 1);
}

// Without a handler the menu draws the caption itself, in clMenuText when enabled and only in
// clGrayText when disabled; the wide "MMMMMM" leaves many text pixels to count.
TEST(OwnerDrawnMenu, AnItemDrawnByTheMenuIsGreyWhileDisabled)
{
    TPopupMenu menu(nullptr);
    menu.SetOwnerDraw(true);
    auto* item = new TMenuItem(&menu);
    item->SetCaption(L"MMMMMM");
    menu.Items()->Add(item);
    auto* action = qobject_cast<QWidgetAction*>(item->Impl().Action.data());
    ASSERT_NE(action, nullptr);
    QWidget* widget = action->defaultWidget();
    widget->resize(widget->sizeHint());
    EXPECT_GT(PixelsNear(widget->grab().toImage(), clMenuText), 0);
    item->SetEnabled(false);
    EXPECT_EQ(PixelsNear(widget->grab().toImage(), clMenuText), 0);
    EXPECT_GT(PixelsNear(widget->grab().toImage(), clGrayText), 0);
}
