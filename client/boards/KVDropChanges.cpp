/*
 * Sends a drop's steps one after another and, when one fails, unwinds the steps already made and
 * tells the user. Send records each made step, with its undo, in made_. Tell walks made_ newest
 * first, clears it, and sets leftMade_ when anything could not be taken back.
 */
#include "boards/KVDropChanges.h"

#include "framework/Ostrel_TLB.h"
#include "vcl/forms/Dialogs.h"

bool TKVDropChanges::Send(const std::vector<TStep>& Steps)
{
    for (std::size_t i = 0; i < Steps.size(); ++i)
    {
        const TStep& step = Steps[i];
        TKVRefusal refusal;
        if (!step.Change(refusal))
        {
            Tell(step.Missed, refusal);
            return false;
        }
        // The step is recorded before Then runs, so a failing Then still tries to undo this step.
        made_.push_back({step.Made, step.Undo});
        if (step.Then && !step.Then(refusal))
        {
            // A failed Then reports the next step as the one missed; after the last step nothing
            // more was asked, so Missed is empty.
            Tell(i + 1 < Steps.size() ? Steps[i + 1].Missed : String(), refusal);
            return false;
        }
    }
    return true;
}

void TKVDropChanges::Tell(const String& Missed, const TKVRefusal& Refusal)
{
    // Taken back last first; what cannot be stays made and is told. A server that is gone takes
    // nothing back: asking it would connect again and wait for it again.
    const bool gone = Ostrel_TLB::TCOMIOstrelManager::IsServerGone(Refusal.Code);
    std::vector<String> stays;
    for (auto made = made_.rbegin(); made != made_.rend(); ++made)
    {
        // Undo's own refusal is discarded; the user is told only the refusal that stopped the
        // drop.
        TKVRefusal ignored;
        if (gone || !made->Undo || !made->Undo(ignored))
        {
            // Inserting at the front puts the steps that stay back into send order.
            stays.insert(stays.begin(), made->Text);
        }
    }
    made_.clear();
    leftMade_ = !stays.empty();
    if (stays.empty())
    {
        ShowRefusal(Refusal);
        return;
    }
    if (!Missed.empty())
    {
        stays.push_back(L"not " + Missed);
    }
    String text = kanban_ + L":";
    for (std::size_t i = 0; i < stays.size(); ++i)
    {
        text += (i == 0 ? L" " : L"; ") + stays[i];
    }
    text += Refusal.BoardChanged() ? String(L", the board changed: it is reloaded.") : L": " + Refusal.Text;
    MessageDlg(text, mtError, {mbOK});
}
