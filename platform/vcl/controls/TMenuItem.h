#pragma once
// A menu item: caption ("&" marks the accelerator, "-" is a separator), shortcut, visibility,
// enabled and checked state, Tag, OnClick, and child items that make it a submenu. The OnClick of a
// submenu fires when it opens, so it can fill its items. An invisible item's shortcut still fires
// (TMenu::IsShortCut). Items can be inserted and deleted at run time.
#include "vcl/controls/ControlTypes.h"
#include "vcl/rtl/TComponent.h"

#include <memory>
#include <vector>

class TAction;
class TCanvas;
class TMenu;

enum TOwnerDrawStateFlag : unsigned
{
    odSelected = 1u << 0,
    odDisabled = 1u << 1,
    odChecked = 1u << 2
};
using TOwnerDrawState = unsigned;

using TAdvancedMenuDrawItemEvent =
    std::function<void(TObject* Sender, TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState State)>;
using TMenuMeasureItemEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height)>;
struct TMenuItemImpl;

class TMenuItem : public TComponent
{
    VCL_CLASS(TMenuItem, TComponent)

    explicit TMenuItem(TComponent* prmOwner);
    ~TMenuItem() override;

    const String& Caption() const { return caption_; }
    void SetCaption(const String& prmCaption);
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut prmShortCut);
    bool Visible() const { return visible_; }
    void SetVisible(bool prmVisible);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool prmEnabled);
    bool Checked() const { return checked_; }
    void SetChecked(bool prmChecked);
    bool IsLine() const { return caption_ == L"-"; }

    TNotifyEvent OnClick;
    // In an owner-drawn menu: draws the item (the platform's look without it), and sizes it.
    TAdvancedMenuDrawItemEvent OnAdvancedDrawItem;
    TMenuMeasureItemEvent OnMeasureItem;
    // The menu this item belongs to, through its parents; nullptr while it is in none.
    TMenu* GetParentMenu() const;
    // Runs the action when there is one, else OnClick.
    virtual void Click();

    TAction* Action() const { return action_; }
    // Caption, enabled and visible state follow the action; a click executes it.
    void SetAction(TAction* prmAction);
    // The action's state has changed.
    void ActionChanged();
    // Lets the actions of this item and the items below it decide their state.
    void UpdateAction();
    // What the opening of this item's submenu runs before it shows: the item's click, which decides
    // the submenu's items, and their actions' update.
    void PrepareSubmenu();

    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int prmIndex) const;
    TMenuItem* Parent() const { return parent_; }
    int MenuIndex() const;
    void Add(TMenuItem* prmItem);
    void Insert(int prmIndex, TMenuItem* prmItem);
    // Takes the item out of this menu without freeing it.
    void Delete(int prmIndex);
    void Remove(TMenuItem* prmItem);
    // Frees every child item.
    void Clear();
    // The child with this caption (ignoring "&" and case); nullptr when there is none.
    TMenuItem* Find(const String& prmCaption) const;
    // This item or one below it with the shortcut; nullptr when there is none.
    TMenuItem* FindShortCut(TShortCut prmShortCut);

    TMenuItemImpl& Impl() const { return *impl_; }

protected:
    void Notification(TComponent* prmComponent, TOperation prmOperation) override;

private:
    void EnsureSubmenu();

    std::unique_ptr<TMenuItemImpl> impl_;
    TMenuItem* parent_ = nullptr;
    std::vector<TMenuItem*> items_;
    String caption_;
    TShortCut shortCut_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    bool checked_ = false;
    TAction* action_ = nullptr;
};

// The shortcut as the menus show it: "Ctrl+Shift+F5".
String ShortCutToText(TShortCut prmShortCut);
