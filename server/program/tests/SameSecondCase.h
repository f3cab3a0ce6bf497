#pragma once
// A change and a board in one second of the wall clock, both ways, against the real server: a
// board built in the second of a change covers that change, and a change made in the second of a
// board makes that board stale. The board's client reads the Cell Leader Board of one cell, polls
// it and holds or releases one kanban of that cell with the board's stamp; another client, given by
// the test, changes the same kanban in between.
#include "interface/IOstrelManager.h"

#include "com/ComPtr.h"

#include <functional>
#include <string>

class SameSecondCase
{
public:
    struct Kanban
    {
        std::wstring cell;
        int year = 2027, month = 3, day = 17;
        std::wstring id;
        int32_t seqNo = 0;
        std::wstring reasonCode;
    };

    SameSecondCase(ComPtr<IOstrelManager> prmBoard, Kanban prmKanban);

    // The stamp of the cell's board through a client, as the client sends it back.
    VARIANT BoardStamp(const ComPtr<IOstrelManager>& prmManager) const;
    // The kanban put on hold (with the reason code) or released through a client with a stamp.
    HRESULT Hold(const ComPtr<IOstrelManager>& prmManager, bool prmHold, const VARIANT& prmStamp) const;

    // Both ways; prmOther changes the kanban as another client (held or released) and leaves it so
    // in the server's memory. The kanban must be released at the start.
    void ExpectBothDirections(const std::function<void(bool)>& prmOther) const;

private:
    // Runs the two steps back to back until both fell into one second of the wall clock, at most a
    // few times, each followed by the checks. The checks hold whether or not they did, but the case
    // is made only in one second: when no attempt fitted, the test fails rather than pass on what
    // it never tried.
    static void InOneSecond(const std::function<void()>& prmFirst, const std::function<void()>& prmSecond,
                            const std::function<void()>& prmCheck);
    // What the board's poll answers for a stamp.
    int32_t Poll(const VARIANT& prmStamp) const;

    ComPtr<IOstrelManager> board_;
    Kanban kanban_;
};
