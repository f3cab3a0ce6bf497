#pragma once
// The change path of a board: a change sent to the server (with its error shown, not raised), the
// stale check that polls the server for a newer document, and the taking in of the fresh document
// that clears it.
#include "framework/KVDocReader.h"

#include <cstdint>
#include <functional>
#include <memory>

// The need-refresh event of the data modules: the board is (no longer) stale.
using TKVNeedRefreshEvent = std::function<void(TObject* Sender, bool Stale)>;

// The server's refusal of a change to a kanban or cell day that changed after the stamp the board
// sent. A board that knows it is stale refuses its own changes with it too, before sending them.
constexpr std::int32_t KVBoardChangedCode = static_cast<std::int32_t>(0x800C010Du);

// Why a change was not made: the user's text (empty when nothing needs saying: the status bar
// tells that the board shows an earlier connection's document), and the code of the refusal.
struct TKVRefusal
{
    String Text;
    std::int32_t Code = 0;

    // The board had changed under the change, or its document is of an earlier connection.
    bool BoardChanged() const { return Code == KVBoardChangedCode || Text.empty(); }
};

// The refusal of a change from a board that knows it is stale: the server's own for such a change.
TKVRefusal BoardChangedRefusal();

// The stale check of a board. Each tick asks the server whether the board is stale, while an event
// is assigned and the board is not yet known to be stale; a failure counts as "not stale", is never
// shown and goes to Failed. Once stale it stops asking until Loaded says a fresh document came.
//
// Check runs on the window thread and gives the question, with what it needs taken now; Ask asks it
// (on another thread when it likes) and tells its outcome back on the window thread; unset, it is
// asked at once. While a question is out no other is asked, and its answer is dropped when a
// document came, the connection changed or the window thread made another call (Made) meanwhile:
// it may be out of date, and the next tick asks again. While Paused answers true (the server is
// gone, or the window waits for a call) it asks nothing: a poll never connects again. A document
// that came over another connection than the present one (Connection) is stale.
class TKVStaleCheck
{
public:
    using TQuestion = std::function<int()>;
    using TAnswered = std::function<void(int Answer, std::int32_t Failure)>;

    explicit TKVStaleCheck(TObject* Sender) : sender_(Sender) {}
    TKVStaleCheck(const TKVStaleCheck&) = delete;
    TKVStaleCheck& operator=(const TKVStaleCheck&) = delete;

    std::function<TQuestion()> Check;
    TKVNeedRefreshEvent OnNeedRefresh;
    std::function<void(TQuestion Question, TAnswered Answered)> Ask;
    std::function<void(std::int32_t Failure)> Failed;
    // Unset: one connection that is never lost, and nothing else that calls.
    std::function<bool()> Paused;
    std::function<int()> Connection;
    std::function<unsigned()> Made;

    bool Stale() const { return stale_; }
    // A question is out.
    bool Asking() const { return asking_; }
    // A new document: not stale, and the window is told so.
    void Loaded();
    // The board is stale, found otherwise than by a poll (a change handed back its own stamp, a
    // question asked at once): the window is told, and no poll asks again until a new document.
    void Found();
    // The timer's tick.
    void Tick();
    // The document came over the main window's present connection to the server.
    bool FromThisConnection() const;

private:
    TObject* sender_;
    bool stale_ = false;
    int connection_ = -1; // none before the first document
    bool asking_ = false;
    unsigned loads_ = 0;
    // Goes with the check: an answer told after it is dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Runs one change of the board: true when the server accepted it. A server error gives false with
// the client's text for it, not shown; so does a server that is gone, with the text its failure
// carries. Other exceptions pass.
bool TryServerChange(const std::function<void()>& Change, TKVRefusal& Refusal);
// The same, the refusal shown in an error box.
bool RunServerChange(const std::function<void()>& Change);
// Shows why a change was not made, unless there is nothing to say.
void ShowRefusal(const TKVRefusal& Refusal);

// Takes in a board document fresh from the server: stores its time stamp, tells the stale check a
// fresh document came (the stamp is already the new one then), keeps the cache copy, loads the text.
void LoadBoardDocument(const String& Text, TDateTime& TimeStamp, TKVStaleCheck& StaleCheck,
                       TKVCacheFile& CacheFile, MSXML::DOMDocument& Document);
