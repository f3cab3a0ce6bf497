#pragma once
// The change path of a board: a change sent to the server (with its error shown, not raised), the
// stale check that polls the server for a newer document, and the taking in of the fresh document
// that clears it.
#include "framework/KVDocReader.h"

#include <functional>

// The need-refresh event of the data modules: the board is (no longer) stale.
using TKVNeedRefreshEvent = std::function<void(TObject* Sender, bool Stale)>;

// The stale check of a board. Each tick asks the server (Check gives its non-zero "stale" answer)
// while an event is assigned and the board is not yet known to be stale; an error counts as "not
// stale" and is never reported. Once stale it stops asking until Loaded says a fresh document came.
// While Paused answers true (the server is gone) it asks nothing: a poll never connects again. A
// document that came over another connection than the present one (Connection) is stale.
class TKVStaleCheck
{
public:
    explicit TKVStaleCheck(TObject* Sender) : sender_(Sender) {}

    std::function<int()> Check;
    TKVNeedRefreshEvent OnNeedRefresh;
    // Unset: one connection that is never lost.
    std::function<bool()> Paused;
    std::function<int()> Connection;

    bool Stale() const { return stale_; }
    // A new document: not stale, and the window is told so.
    void Loaded();
    // The timer's tick.
    void Tick();
    // The document came over the main window's present connection to the server.
    bool FromThisConnection() const;

private:
    TObject* sender_;
    bool stale_ = false;
    int connection_ = -1; // none before the first document
};

// Runs one change of the board: true when the server accepted it. A server error is shown and
// gives false; so does a server that is gone, with the text its failure carries. Other exceptions
// pass.
bool RunServerChange(const std::function<void()>& Change);

// Takes in a board document fresh from the server: stores its time stamp, tells the stale check a
// fresh document came (the stamp is already the new one then), keeps the cache copy, loads the text.
void LoadBoardDocument(const String& Text, TDateTime& TimeStamp, TKVStaleCheck& StaleCheck,
                       TKVCacheFile& CacheFile, MSXML::DOMDocument& Document);
