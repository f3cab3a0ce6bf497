/*
 * Carries out a board's changes on the server and tracks whether the board's document is stale.
 * TryServerChange turns an EOleSysError into a TKVRefusal of text and code, and RunServerChange
 * shows it. TKVStaleCheck keeps stale_, a load count and the connection of the last document. Tick
 * hands a question to Ask (or AskHere), and the answer counts only if no load, connection change
 * or other call came meanwhile. LoadBoardDocument sets the stamp before calling Loaded, then
 * caches and parses the text.
 */
#include "framework/KVServerChange.h"

#include "framework/KVFctUtils_UNT.h"
#include "framework/KVServerCalls.h"

#include "vcl/forms/Dialogs.h"

bool TryServerChange(const std::function<void()>& Change, TKVRefusal& Refusal)
{
    try
    {
        Change();
        return true;
    }
    catch (const EOleSysError& error)
    {
        // A refusal with or without error information, or a server that is gone: the user reads
        // why, and the board shows the server's state again.
        Refusal.Text = ServerErrorText(error);
        // The code is kept so that BoardChanged can tell KVBoardChangedCode from other refusals.
        Refusal.Code = error.ErrorCode;
        return false;
    }
}

bool RunServerChange(const std::function<void()>& Change)
{
    TKVRefusal refusal;
    if (TryServerChange(Change, refusal))
    {
        return true;
    }
    // Reached only on a refusal; a refusal with empty text shows nothing.
    ShowRefusal(refusal);
    return false;
}

TKVRefusal BoardChangedRefusal()
{
    TKVRefusal refusal;
    // The text is the one the client gives the server's own code, so a stale board's refusal of
    // its own change reads like the server's.
    GetServerErrorMessage(KVBoardChangedCode, String(), refusal.Text);
    refusal.Code = KVBoardChangedCode;
    return refusal;
}

void ShowRefusal(const TKVRefusal& Refusal)
{
    if (!Refusal.Text.empty())
    {
        MessageDlg(Refusal.Text, mtError, {mbOK});
    }
}

void TKVStaleCheck::Loaded()
{
    stale_ = false;
    ++loads_;
    // An unset Connection counts as connection 0; connection_ leaves -1 here, so
    // FromThisConnection compares it from now on.
    connection_ = Connection ? Connection() : 0;
    if (OnNeedRefresh)
    {
        OnNeedRefresh(sender_, false);
    }
}

void TKVStaleCheck::Found()
{
    // Already stale: no second event, so the window is told once until the next Loaded.
    if (stale_)
    {
        return;
    }
    stale_ = true;
    if (OnNeedRefresh)
    {
        OnNeedRefresh(sender_, true);
    }
}

bool TKVStaleCheck::FromThisConnection() const
{
    // Before the first document (-1) nothing is compared; a document read on connection 2 while
    // Connection gives 3 is not from this connection.
    return connection_ < 0 || connection_ == (Connection ? Connection() : 0);
}

void TKVStaleCheck::Tick()
{
    // Nothing is asked while a question is out, while the board is already stale, or while Paused
    // answers true.
    if (!OnNeedRefresh || stale_ || !Check || asking_ || (Paused && Paused()))
    {
        return;
    }
    // A document from another connection is stale without asking the server.
    if (!FromThisConnection())
    {
        stale_ = true;
        OnNeedRefresh(sender_, true);
        return;
    }
    TQuestion question;
    try
    {
        question = Check();
    }
    catch (const Exception&)
    {
        return; // nothing to ask now; the next tick tries again
    }
    asking_ = true;
    // The load count, connection and call count are captured now, and a later mismatch drops the
    // answer; the weak pointer to alive_ makes an answer told after the check is gone return
    // before touching this.
    TAnswered answered = [this, alive = std::weak_ptr<bool>(alive_), loads = loads_,
                          connection = Connection ? Connection() : 0,
                          made = Made ? Made() : 0u](int Answer, std::int32_t Failure)
    {
        if (alive.expired())
        {
            return;
        }
        // Cleared even for an answer dropped just below, so the next tick may ask again.
        asking_ = false;
        if (loads != loads_ || connection != (Connection ? Connection() : 0) || made != (Made ? Made() : 0u))
        {
            return;
        }
        if (Failure != 0)
        {
            // The board is never interrupted by a poll.
            if (Failed)
            {
                Failed(Failure);
            }
            return;
        }
        // Only a change of state fires the event: an answer of 1 while already stale does nothing.
        if ((Answer != 0) != stale_ && OnNeedRefresh)
        {
            stale_ = Answer != 0;
            OnNeedRefresh(sender_, stale_);
        }
    };
    if (Ask)
    {
        Ask(std::move(question), std::move(answered));
    }
    else
    {
        TKVServerCalls::AskHere(question, answered);
    }
}

void LoadBoardDocument(const String& Text, TDateTime& TimeStamp, TKVStaleCheck& StaleCheck,
                       TKVCacheFile& CacheFile, MSXML::DOMDocument& Document)
{
    // The stamp is set before Loaded, so a handler of OnNeedRefresh already sees the new one.
    TimeStamp = DocumentTimeStamp(Text);
    StaleCheck.Loaded();
    SaveAndLoadDocument(CacheFile, Document, Text);
}
