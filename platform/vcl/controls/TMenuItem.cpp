/*
 * Keeps a tree of menu items in step with toolkit actions and menus. Each item owns a toolkit
 * action whose trigger comes back as Click. An item gets a submenu container when its first child
 * is inserted, and Insert and Delete keep the items_ vector and the container's action order
 * alike. Linking a TAction copies its caption, state and shortcut into the item; a free
 * notification clears the link when the action is freed.
 */
#include "vcl/controls/TMenuItem.h"

#include "vcl/controls/EventDispatch.h"
#include "vcl/controls/QtMenus.h"
#include "vcl/controls/TAction.h"
#include "vcl/controls/TMenu.h"
#include "vcl/rtl/SysExceptions.h"
#include "vcl/rtl/TList.h"

#include <QKeySequence>
#include <QMenu>

#include <algorithm>

// Drops every ampersand, doubled ones included, so captions compare without accelerator marks.
String StripAccelerator(const String& prmCaption)
{
    String text;
    for (wchar_t c : prmCaption)
    {
        if (c != L'&')
        {
            text += c;
        }
    }
    return text;
}

TMenuItem::TMenuItem(TComponent* prmOwner) : TComponent(prmOwner), impl_(std::make_unique<TMenuItemImpl>())
{
    impl_->Action = new QAction;
    // Triggering the action calls Click, passed through VclDispatch.
    QObject::connect(impl_->Action.data(), &QAction::triggered, impl_->Action.data(),
                     [this] { VclDispatch([this] { Click(); }); });
}

TMenuItem::~TMenuItem()
{
    // Order matters: the action link goes first, then the children, each removing itself from
    // items_ as it is destroyed, then this item from its parent, and last its own container and
    // action.
    SetAction(nullptr);
    Clear();
    if (parent_ != nullptr)
    {
        parent_->Remove(this);
    }
    delete impl_->Container.data();
    delete impl_->Action.data();
}

void TMenuItem::SetCaption(const String& prmCaption)
{
    caption_ = prmCaption;
    if (impl_->Action)
    {
        // A caption that IsLine recognises turns the action into a separator.
        impl_->Action->setSeparator(IsLine());
        String text = prmCaption;
        if (shortCut_ != 0)
        {
            // Shown only: the shortcut itself is handled by the form, so that it fires for
            // invisible items too.
            text += L"\t" + ShortCutToText(shortCut_);
        }
        impl_->Action->setText(QString::fromStdWString(text));
    }
}

void TMenuItem::SetShortCut(TShortCut prmShortCut)
{
    shortCut_ = prmShortCut;
    // Rebuilding the caption puts the new shortcut's text on the action.
    SetCaption(caption_);
}

void TMenuItem::SetVisible(bool prmVisible)
{
    visible_ = prmVisible;
    if (impl_->Action)
    {
        impl_->Action->setVisible(prmVisible);
    }
}

void TMenuItem::SetEnabled(bool prmEnabled)
{
    enabled_ = prmEnabled;
    if (impl_->Action)
    {
        impl_->Action->setEnabled(prmEnabled);
    }
}

void TMenuItem::SetChecked(bool prmChecked)
{
    checked_ = prmChecked;
    if (impl_->Action)
    {
        // An action once made checkable stays checkable after being unchecked.
        impl_->Action->setCheckable(prmChecked || impl_->Action->isCheckable());
        impl_->Action->setChecked(prmChecked);
    }
}

void TMenuItem::Click()
{
    // A linked action takes the click; OnClick runs only while no action is set.
    if (action_ != nullptr)
    {
        action_->Execute();
    }
    else if (OnClick)
    {
        OnClick(this);
    }
}

void TMenuItem::SetAction(TAction* prmAction)
{
    if (action_ != nullptr)
    {
        action_->RemoveClient(this);
        action_->RemoveFreeNotification(this);
    }
    action_ = prmAction;
    if (prmAction != nullptr)
    {
        // The free notification lets Notification clear action_ if the action is freed first.
        prmAction->FreeNotification(this);
        prmAction->AddClient(this);
        ActionChanged();
    }
}

void TMenuItem::ActionChanged()
{
    if (action_ == nullptr)
    {
        return;
    }
    SetCaption(action_->Caption());
    SetEnabled(action_->Enabled());
    SetVisible(action_->Visible());
    SetChecked(action_->Checked());
    // A zero shortcut on the action leaves the item's own shortcut in place.
    if (action_->ShortCut() != 0)
    {
        SetShortCut(action_->ShortCut());
    }
}

void TMenuItem::UpdateAction()
{
    if (action_ != nullptr)
    {
        action_->Update();
    }
    // Recurses through the whole subtree, so updating the root updates every item's action.
    for (TMenuItem* item : items_)
    {
        item->UpdateAction();
    }
}

void TMenuItem::PrepareSubmenu()
{
    // Before a submenu shows, its own item is clicked, then the actions of the item and all below
    // it are refreshed.
    Click();
    UpdateAction();
}

void TMenuItem::Notification(TComponent* prmComponent, TOperation prmOperation)
{
    TComponent::Notification(prmComponent, prmOperation);
    if (prmOperation == opRemove && prmComponent == action_)
    {
        action_ = nullptr;
    }
}

TMenuItem* TMenuItem::Items(int prmIndex) const
{
    // Indices outside 0..Count()-1 raise a list index error.
    if (prmIndex < 0 || prmIndex >= Count())
    {
        RaiseListIndexError(prmIndex);
    }
    return items_[static_cast<std::size_t>(prmIndex)];
}

TMenu* TMenuItem::GetParentMenu() const
{
    const TMenuItem* root = this;
    while (root->parent_ != nullptr)
    {
        root = root->parent_;
    }
    // The root's owner is the TMenu that created it; a tree whose root is owned by anything else
    // gives null.
    return dynamic_cast<TMenu*>(root->Owner());
}

int TMenuItem::MenuIndex() const
{
    if (parent_ == nullptr)
    {
        return -1;
    }
    const auto& siblings = parent_->items_;
    // The position comes from a linear search of the parent's list.
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void TMenuItem::EnsureSubmenu()
{
    // The container exists already for a root given a menu or bar by TMenu, or for a submenu made
    // earlier.
    if (impl_->Container)
    {
        return;
    }
    auto* menu = new QMenu;
    impl_->Container = menu;
    impl_->Action->setMenu(menu);
    // Each time the submenu is about to show, PrepareSubmenu runs through VclDispatch.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this] { VclDispatch([this] { PrepareSubmenu(); }); });
}

void TMenuItem::Add(TMenuItem* prmItem)
{
    Insert(Count(), prmItem);
}

void TMenuItem::Insert(int prmIndex, TMenuItem* prmItem)
{
    if (prmItem->parent_ != nullptr)
    {
        // An item can have one parent only; it must be removed before it is inserted elsewhere.
        throw Exception(L"Menu inserted twice");
    }
    if (prmIndex < 0 || prmIndex > Count())
    {
        RaiseListIndexError(prmIndex);
    }
    // Inserting the first child turns this item into a submenu.
    EnsureSubmenu();
    const TMenu* menu = GetParentMenu();
    // Owner drawing is set up as an item is inserted, so turning OwnerDraw on later does not reach
    // items already in the menu.
    if (menu != nullptr && menu->OwnerDraw())
    {
        MakeOwnerDrawn(*prmItem);
    }
    // The new action goes before the action of the item now at prmIndex, or at the end when
    // appending; Insert(0, x) into [a, b] puts x before a in both lists.
    QAction* before =
        prmIndex < Count() ? items_[static_cast<std::size_t>(prmIndex)]->impl_->Action.data() : nullptr;
    impl_->Container->insertAction(before, prmItem->impl_->Action);
    items_.insert(items_.begin() + prmIndex, prmItem);
    prmItem->parent_ = this;
}

void TMenuItem::Delete(int prmIndex)
{
    TMenuItem* item = Items(prmIndex);
    if (impl_->Container)
    {
        // The child is detached but not deleted; the caller now owns it.
        impl_->Container->removeAction(item->impl_->Action);
    }
    items_.erase(items_.begin() + prmIndex);
    item->parent_ = nullptr;
}

void TMenuItem::Remove(TMenuItem* prmItem)
{
    const int index = prmItem->MenuIndex();
    // An item that belongs to another parent is ignored.
    if (prmItem->parent_ == this && index >= 0)
    {
        Delete(index);
    }
}

void TMenuItem::Clear()
{
    while (!items_.empty())
    {
        // Each deleted child's destructor removes it from items_, which shrinks the list and ends
        // the loop.
        delete items_.back();
    }
}

TMenuItem* TMenuItem::Find(const String& prmCaption) const
{
    for (TMenuItem* item : items_)
    {
        // Ignores case and accelerator marks, so "&File" finds "file"; the first match wins.
        if (AnsiSameText(StripAccelerator(item->caption_), StripAccelerator(prmCaption)))
        {
            return item;
        }
    }
    return nullptr;
}

TMenuItem* TMenuItem::FindShortCut(TShortCut prmShortCut)
{
    // Shortcut 0 means none, so it never matches the items that have no shortcut.
    if (prmShortCut == 0)
    {
        return nullptr;
    }
    // Depth first, this item before its children, so the first match in menu order wins.
    if (shortCut_ == prmShortCut)
    {
        return this;
    }
    for (TMenuItem* item : items_)
    {
        if (TMenuItem* found = item->FindShortCut(prmShortCut))
        {
            return found;
        }
    }
    return nullptr;
}

String ShortCutToText(TShortCut prmShortCut)
{
    String text;
    if (prmShortCut & scCtrl)
    {
        text += L"Ctrl+";
    }
    if (prmShortCut & scShift)
    {
        text += L"Shift+";
    }
    if (prmShortCut & scAlt)
    {
        text += L"Alt+";
    }
    // Masking drops the Ctrl, Shift and Alt flags tested above and keeps the key.
    const WORD key = prmShortCut & 0x1FFF;
    // Letters and digits show as themselves: Ctrl and Shift with 'S' give "Ctrl+Shift+S".
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
    {
        text += static_cast<wchar_t>(key);
    }
    else if (key >= VK_F1 && key < VK_F1 + 12)
    {
        text += L"F" + std::to_wstring(key - VK_F1 + 1);
    }
    else
    {
        // Other keys are named from the table; a key missing from it adds no name, leaving only
        // the modifiers.
        static const struct
        {
            WORD Key;
            const wchar_t* Name;
        } names[] = {{VK_BACK, L"BkSp"},   {VK_TAB, L"Tab"},    {VK_RETURN, L"Enter"}, {VK_ESCAPE, L"Esc"},
                     {VK_SPACE, L"Space"}, {VK_PRIOR, L"PgUp"}, {VK_NEXT, L"PgDn"},    {VK_END, L"End"},
                     {VK_HOME, L"Home"},   {VK_LEFT, L"Left"},  {VK_UP, L"Up"},        {VK_RIGHT, L"Right"},
                     {VK_DOWN, L"Down"},   {VK_INSERT, L"Ins"}, {VK_DELETE, L"Del"}};
        for (const auto& name : names)
        {
            if (name.Key == key)
            {
                text += name.Name;
            }
        }
    }
    return text;
}
