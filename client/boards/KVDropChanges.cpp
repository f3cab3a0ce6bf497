#include "boards/KVDropChanges.h"

#include "vcl/forms/Dialogs.h"

bool TKVDropChanges::Send(const String& Made, const String& Missed, const TChange& Change,
                          const TChange& Undo)
{
    if (failed_)
    {
        return false;
    }
    TKVRefusal refusal;
    if (Change(refusal))
    {
        made_.push_back({Made, Undo});
        return true;
    }
    failed_ = true;
    Tell(Missed, refusal);
    return false;
}

void TKVDropChanges::Tell(const String& Missed, const TKVRefusal& Refusal)
{
    // Taken back last first; what cannot be stays made and is told.
    std::vector<String> stays;
    for (auto made = made_.rbegin(); made != made_.rend(); ++made)
    {
        TKVRefusal ignored;
        if (!made->Undo || !made->Undo(ignored))
        {
            stays.insert(stays.begin(), made->Text);
        }
    }
    made_.clear();
    if (stays.empty())
    {
        ShowRefusal(Refusal);
        return;
    }
    String text = kanban_ + L":";
    for (const String& made : stays)
    {
        text += L" " + made + L";";
    }
    text += L" not " + Missed;
    text += Refusal.BoardChanged() ? String(L", the board changed: it is reloaded.") : L": " + Refusal.Text;
    MessageDlg(text, mtError, {mbOK});
}
