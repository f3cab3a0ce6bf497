#include "framework/KVServerChange.h"

#include "framework/KVServerCalls.h"

bool RunServerChange(const std::function<void()>& Change)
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
        ShowServerError(error);
        return false;
    }
}

void TKVStaleCheck::Loaded()
{
    stale_ = false;
    ++loads_;
    connection_ = Connection ? Connection() : 0;
    if (OnNeedRefresh)
    {
        OnNeedRefresh(sender_, false);
    }
}

bool TKVStaleCheck::FromThisConnection() const
{
    return connection_ < 0 || connection_ == (Connection ? Connection() : 0);
}

void TKVStaleCheck::Tick()
{
    if (!OnNeedRefresh || stale_ || !Check || asking_ || (Paused && Paused()))
    {
        return;
    }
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
    TAnswered answered = [this, alive = std::weak_ptr<bool>(alive_), loads = loads_,
                          connection = Connection ? Connection() : 0,
                          made = Made ? Made() : 0u](int Answer, std::int32_t Failure)
    {
        if (alive.expired())
        {
            return;
        }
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
    TimeStamp = DocumentTimeStamp(Text);
    StaleCheck.Loaded();
    SaveAndLoadDocument(CacheFile, Document, Text);
}
