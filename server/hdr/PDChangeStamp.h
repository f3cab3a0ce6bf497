#pragma once
// The time stamp of one accepted change. Board documents carry the current time cut down to the
// second, and a change counts for a board when its stamp is strictly later. So a change is stamped
// with the next whole second after now, which is later than the stamp of every document taken up to
// now, and at least one second past each stamp it replaces, so that two changes of the same kanban
// or cell day within one second never look simultaneous: a client still holding the first one's
// stamp is refused the second.
#include "halcyn/HCDateTimeEx.h"

class PDChangeStamp
{
public:
    PDChangeStamp();
    // Raises the stamp to one second past a stamp the change replaces (one never set counts nothing).
    void After(const HCDateTimeEx& prmPrevious);
    const HCDateTimeEx& Get() const { return stamp_; }

private:
    HCDateTimeEx stamp_;
};
