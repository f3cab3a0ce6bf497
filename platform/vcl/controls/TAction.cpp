#include "vcl/controls/TAction.h"

#include "vcl/controls/TActionList.h"
#include "vcl/controls/TMenuItem.h"

#include <algorithm>

TAction::TAction(TComponent* prmOwner) : TComponent(prmOwner) {}

TAction::~TAction()
{
    SetActionList(nullptr);
    // Linked items hear of it through the free notification.
    clients_.clear();
}

void TAction::SetCaption(const String& prmCaption)
{
    caption_ = prmCaption;
    Changed();
}

void TAction::SetEnabled(bool prmEnabled)
{
    enabled_ = prmEnabled;
    Changed();
}

void TAction::SetVisible(bool prmVisible)
{
    visible_ = prmVisible;
    Changed();
}

void TAction::SetChecked(bool prmChecked)
{
    checked_ = prmChecked;
    Changed();
}

void TAction::SetShortCut(TShortCut prmShortCut)
{
    shortCut_ = prmShortCut;
    Changed();
}

void TAction::SetActionList(TActionList* prmList)
{
    if (list_ != nullptr)
    {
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
    clients_.erase(std::remove(clients_.begin(), clients_.end(), prmItem), clients_.end());
}

void TAction::Changed()
{
    const std::vector<TMenuItem*> clients = clients_;
    for (TMenuItem* item : clients)
    {
        item->ActionChanged();
    }
}
