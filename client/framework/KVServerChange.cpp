#include "framework/KVServerChange.h"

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
    if (!OnNeedRefresh || stale_ || !Check || (Paused && Paused()))
    {
        return;
    }
    if (!FromThisConnection())
    {
        stale_ = true;
        OnNeedRefresh(sender_, true);
        return;
    }
    int result = 0;
    try
    {
        result = Check();
    }
    catch (...)
    {
        // A failed check is "not stale": the next tick asks again, and the board is never
        // interrupted by a poll.
        result = 0;
    }
    if ((result != 0) != stale_)
    {
        stale_ = result != 0;
        OnNeedRefresh(sender_, stale_);
    }
}

void LoadBoardDocument(const String& Text, TDateTime& TimeStamp, TKVStaleCheck& StaleCheck,
                       TKVCacheFile& CacheFile, MSXML::DOMDocument& Document)
{
    TimeStamp = DocumentTimeStamp(Text);
    StaleCheck.Loaded();
    SaveAndLoadDocument(CacheFile, Document, Text);
}
