/*
 * Holds an action's caption, enabled, visible, checked and shortcut state, tells the linked menu
 * items through ActionChanged on every real change, and keeps the action in one action list's
 * vector at most. Execute runs OnUpdate first, so OnExecute runs only when the freshly updated
 * state is enabled.
 */
#include "vcl/controls/TAction.h"

#include "vcl/controls/TActionList.h"
#include "vcl/controls/TMenuItem.h"

#include <algorithm>

TAction::TAction(TComponent* prmOwner) : TComponent(prmOwner) {}

TAction::~TAction()
{
    // Leaving the list first means the list never holds a destroyed action.
    SetActionList(nullptr);
    // Linked items hear of it through the free notification.
    clients_.clear();
}

void TAction::SetCaption(const String& prmCaption)
{
    if (caption_ == prmCaption)
    {
        return;
    }
    caption_ = prmCaption;
    Changed();
}

void TAction::SetEnabled(bool prmEnabled)
{
    if (enabled_ == prmEnabled)
    {
        return;
    }
    enabled_ = prmEnabled;
    Changed();
}

void TAction::SetVisible(bool prmVisible)
{
    if (visible_ == prmVisible)
    {
        return;
    }
    visible_ = prmVisible;
    Changed();
}

void TAction::SetChecked(bool prmChecked)
{
    if (checked_ == prmChecked)
    {
        return;
    }
    checked_ = prmChecked;
    Changed();
}

void TAction::SetShortCut(TShortCut prmShortCut)
{
    if (shortCut_ == prmShortCut)
    {
        return;
    }
    shortCut_ = prmShortCut;
    Changed();
}

void TAction::SetActionList(TActionList* prmList)
{
    if (list_ != nullptr)
    {
        // Removal from the old list comes before adding to the new one, so setting the same list
        // again moves the action to the end.
        auto& actions = list_->actions_;
        actions.erase(std::remove(actions.begin(), actions.end(), this), actions.end());
    }
    list_ = prmList;
    if (prmList != nullptr)
    {
        prmList->actions_.push_back(this);
    }
}

bool TAction::Execute()
{
    Update();
    // Gives false and runs nothing when the action is disabled after Update or has no handler.
    if (!enabled_ || !OnExecute)
    {
        return false;
    }
    OnExecute(this);
    return true;
}

bool TAction::Update()
{
    if (!OnUpdate)
    {
        return false;
    }
    OnUpdate(this);
    return true;
}

void TAction::AddClient(TMenuItem* prmItem)
{
    clients_.push_back(prmItem);
}

void TAction::RemoveClient(TMenuItem* prmItem)
{
    // Removes every copy of the item, as AddClient does not check for duplicates.
    clients_.erase(std::remove(clients_.begin(), clients_.end(), prmItem), clients_.end());
}

// The linked items follow. The setters call it on a change only: the idle tick sets every action's
// state again and again.
void TAction::Changed()
{
    // The loop runs over a copy, so an item that adds or removes clients inside ActionChanged does
    // not disturb it.
    const std::vector<TMenuItem*> clients = clients_;
    for (TMenuItem* item : clients)
    {
        item->ActionChanged();
    }
}
