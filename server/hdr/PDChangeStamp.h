#pragma once
// The time stamp of one accepted change. Board documents carry the current time cut down to the
// second, raised to the newest change they show, and a change counts for a board when its stamp is
// strictly later. So a change is stamped with the next whole second after now, which is later than
// the stamp of every document taken up to now, and one second past the last stamp the database
// handed out (which is at least every stamp it replaces and every stamp a document can carry), so
// that two changes within one second never look simultaneous: a client still holding the first
// one's stamp is refused the second. In a burst the stamps run ahead of the clock; the documents
// follow them, so no board looks older than what it shows.
#include "halcyn/HCDateTimeEx.h"

class PDDatabase;

class PDChangeStamp
{
public:
    // Without a database only the clock and After decide (tests of the rule itself).
    explicit PDChangeStamp(PDDatabase* prmDatabaseP);
    // Raises the stamp to one second past a stamp the change replaces (one never set counts nothing).
    void After(const HCDateTimeEx& prmPrevious);
    const HCDateTimeEx& Get() const { return stamp_; }

private:
    PDDatabase* databaseP_;
    HCDateTimeEx stamp_;
};
