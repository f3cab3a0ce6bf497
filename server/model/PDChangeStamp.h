#pragma once
// The time stamp of one accepted change. A board counts a change when its stamp is strictly later
// than the board's own stamp, and board documents carry the current time cut down to the second.
// So a change is stamped with the server's time to the millisecond, past the start of the current
// second (so past every document taken up to now, even one of this very millisecond) and past
// every stamp the database handed out before (so two changes never look simultaneous). The stamps
// follow the clock: the millisecond orders up to a thousand changes a second.
#include "halcyn/HCDateTimeEx.h"

#include <cstdint>

class PDDatabase;

class PDChangeStamp
{
public:
    // Without a database only the clock and After decide (tests of the rule itself).
    explicit PDChangeStamp(PDDatabase* prmDatabaseP);
    // Raises the stamp past a stamp the change replaces (one never set counts nothing). Only before
    // the stamp is taken with Get.
    void After(const HCDateTimeEx& prmPrevious);
    // The change's stamp; the first call takes it from the database's sequence.
    const HCDateTimeEx& Get();
    // What a change hands back to the board that sent prmReceived: the new stamp only when no other
    // change was stamped after prmReceived. Otherwise the board has not seen that change, and the
    // new stamp would let its next change overwrite what it never showed; it keeps prmReceived,
    // its polls report the change and it reloads.
    HCDateTimeEx HandBack(const HCDateTimeEx& prmReceived);

private:
    PDDatabase* databaseP_;
    int64_t candidateMillis_;
    bool taken_ = false;
    // The newest stamp the database had handed out before this one (INT64_MIN for none).
    int64_t previousMillis_ = INT64_MIN;
    HCDateTimeEx stamp_;
};
