/*
 * Keeps every action list in a process-wide registry from construction to destruction, so All()
 * reaches each one in creation order. UpdateActions calls Update on each action of a list. The
 * destructor's loop ends only once each SetActionList(nullptr) call takes the action out of
 * actions_.
 */
#include "vcl/controls/TActionList.h"

#include "vcl/controls/TAction.h"
#include "vcl/rtl/TList.h"

#include <algorithm>

namespace
{
std::vector<TActionList*>& Lists()
{
    // A function-local static, built on first use, so the registry exists before the first list's
    // constructor adds to it.
    static std::vector<TActionList*> lists;
    return lists;
}
} // namespace

TActionList::TActionList(TComponent* prmOwner) : TComponent(prmOwner)
{
    Lists().push_back(this);
}

TActionList::~TActionList()
{
    Lists().erase(std::remove(Lists().begin(), Lists().end(), this), Lists().end());
    while (!actions_.empty())
    {
        actions_.back()->SetActionList(nullptr);
    }
}

const std::vector<TActionList*>& TActionList::All()
{
    return Lists();
}

TAction* TActionList::Actions(int prmIndex) const
{
    if (prmIndex < 0 || prmIndex >= ActionCount())
    {
        RaiseListIndexError(prmIndex);
    }
    return actions_[static_cast<std::size_t>(prmIndex)];
}

void TActionList::UpdateActions()
{
    // Loops over a copy, so an OnUpdate that adds or removes actions does not invalidate the
    // iteration.
    const std::vector<TAction*> actions = actions_;
    for (TAction* action : actions)
    {
        action->Update();
    }
}
