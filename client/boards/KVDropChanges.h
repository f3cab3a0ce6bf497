#pragma once
// The changes that one card's drop on the Cell Leader Board sends, in order, each only once those
// before it were made. When one is not made after another was, the changes made before it are
// taken back where they can be, and the user is told what stays made and what was not, and why:
// "L-BRK100/3: 5 reported; not moved to line 2, the board changed: it is reloaded.". When nothing
// stays made, the refusal is told alone: the server holds what it held before the drop.
#include "framework/KVServerChange.h"

#include <functional>
#include <vector>

class TKVDropChanges
{
public:
    // One change: true when made, else false with why.
    using TChange = std::function<bool(TKVRefusal& Refusal)>;

    // One step of a drop. Made says what it did once made ("5 reported", "released"), Missed what
    // it would have done ("moved to line 2"). Undo, when there is one, takes it back once a later
    // change was not made. Then, when there is one, asks the server what the card needs once the
    // change was made (the server's day): when that fails, the change stays made and the drop goes
    // no further.
    struct TStep
    {
        String Made;
        String Missed;
        TChange Change;
        TChange Undo;
        TChange Then;
    };

    // Kanban: the card as the user reads it ("L-BRK100/3").
    explicit TKVDropChanges(String Kanban) : kanban_(std::move(Kanban)) {}

    // Sends the steps in order, each once those before it were made; true when every one was made.
    bool Send(const std::vector<TStep>& Steps);
    // The drop went no further after a change that stays made: the board does not show it.
    bool LeftMade() const { return leftMade_; }

private:
    struct TMade
    {
        String Text;
        TChange Undo;
    };
    // The message once Missed (empty: nothing more was asked) was not made for Refusal, after what
    // could be taken back was.
    void Tell(const String& Missed, const TKVRefusal& Refusal);

    String kanban_;
    std::vector<TMade> made_;
    bool leftMade_ = false;
};
