#pragma once
// The time stamp of one accepted change. A board counts a change when its stamp is strictly later
// than the board's own stamp. The stamp comes from the database's one sequence of the stamps of
// changes and boards (PDStampSequence): past every board stamped before it, even in this very
// millisecond, and past every change before it, so two changes never look simultaneous; and past each
// stamp the change replaces.
#include "halcyn/HCDateTimeEx.h"

#include <cstdint>

class PDDatabase;

class PDChangeStamp
{
public:
    // Without a database only the clock and After decide (tests of the rule itself). What
    // is stamped from now until Get, under the same hold of the update lock, belongs to this change
    // (a back end's write made for it), not to another one.
    explicit PDChangeStamp(PDDatabase* prmDatabaseP);
    // Raises the stamp past a stamp the change replaces (one never set counts nothing). Only before
    // the stamp is taken with Get.
    void After(const HCDateTimeEx& prmPrevious);
    // The change's stamp; the first call takes it from the database's sequence.
    const HCDateTimeEx& Get();
    // What a change hands back to the board that sent prmReceived: the new stamp only when no other
    // change was stamped after prmReceived before this one began. Otherwise the board has not seen that
    // change, and the new stamp would let its next change overwrite what it never showed; it keeps
    // prmReceived, its polls report the change and it reloads.
    HCDateTimeEx HandBack(const HCDateTimeEx& prmReceived);

private:
    PDDatabase* databaseP_;
    int64_t candidateMillis_;
    // The newest change stamp the database had handed out when this one began (INT64_MIN for none).
    int64_t previousMillis_;
    bool taken_ = false;
    HCDateTimeEx stamp_;
};
