#pragma once
// A list of actions. Every list of the process is updated on the application's idle tick.
#include "vcl/rtl/TComponent.h"

#include <vector>

class TAction;

class TActionList : public TComponent
{
    VCL_CLASS(TActionList, TComponent)

    explicit TActionList(TComponent* prmOwner);
    ~TActionList() override;

    int ActionCount() const { return static_cast<int>(actions_.size()); }
    TAction* Actions(int prmIndex) const;
    // Runs every action's OnUpdate.
    void UpdateActions();

    // Every list that exists now, in creation order.
    static const std::vector<TActionList*>& All();

private:
    friend class TAction;
    std::vector<TAction*> actions_;
};
