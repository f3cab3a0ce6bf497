/*
 * Issues one change's time stamp from the database's stamp sequence and decides what a board gets
 * back for it. The candidate starts at the sequence's least change value, After only raises it,
 * and the first Get draws the final stamp, as learned or as a change, and freezes it. The board
 * constructor records, before anything is stamped, whether the board already missed something and
 * how many learned stamps existed; HandBack counts again and returns the board's own stamp if
 * anything was missed.
 */
#include "model/PDChangeStamp.h"

#include "model/PDDatabase.h"
#include "model/PDLog.h"
#include "model/PDProductionCell.h"
#include "model/PDStampSequence.h"

#include <algorithm>

#define PD_SOURCE L"Src/PDChangeStamp"

namespace
{
// Null and the minimum and maximum sentinels count as a stamp never set.
bool IsReal(const HCDateTimeEx& prmStamp)
{
    return !prmStamp.IsNull() && prmStamp != HCDateTimeEx::minimum && prmStamp != HCDateTimeEx::maximum;
}
} // namespace

PDChangeStamp::PDChangeStamp(PDDatabase* prmDatabaseP)
    : databaseP_(prmDatabaseP), candidateMillis_(PDStampSequence::LeastChangeMillis())
{
}

PDChangeStamp::PDChangeStamp(PDDatabase* prmDatabaseP, const PDProductionCell* prmBoardCellP,
                             const HCDateTimeEx& prmReceived)
    : PDChangeStamp(prmDatabaseP)
{
    received_ = prmReceived;
    fromBoard_ = true;
    if (databaseP_ != nullptr)
        learnedBefore_ = databaseP_->GetStampSequence().LearnedCount();
    // No stamp at all saw nothing.
    if (!IsReal(prmReceived))
        boardMissed_ = true;
    else if (prmBoardCellP != nullptr)
        boardMissed_ = prmBoardCellP->HasChangedSince(prmReceived);
    else if (databaseP_ != nullptr)
    {
        // INT64_MIN stands for no change yet. A last change at 1000 ms was missed by a board that
        // sent 999 ms; one that sent 1000 ms saw it.
        const int64_t lastChange = databaseP_->GetStampSequence().LastChange();
        boardMissed_ = lastChange != INT64_MIN && lastChange > prmReceived.GetUnixMillis();
    }
}

PDChangeStamp PDChangeStamp::Learned(PDDatabase* prmDatabaseP)
{
    PDChangeStamp stamp(prmDatabaseP);
    stamp.learned_ = true;
    return stamp;
}

HCDateTimeEx PDChangeStamp::Past(PDDatabase* prmDatabaseP, const HCDateTimeEx& prmPrevious)
{
    PDChangeStamp stamp(prmDatabaseP);
    stamp.After(prmPrevious);
    return stamp.Get();
}

void PDChangeStamp::After(const HCDateTimeEx& prmPrevious)
{
    if (!PD_ASSERT(!taken_) || !IsReal(prmPrevious))
        return;
    // A previous stamp at 5000 ms and a candidate at 4000 ms give 5001 ms, strictly later than
    // what it replaces.
    candidateMillis_ = std::max(candidateMillis_, prmPrevious.GetUnixMillis() + 1);
}

const HCDateTimeEx& PDChangeStamp::Get()
{
    if (!taken_)
    {
        int64_t millis = candidateMillis_;
        // Without a database the candidate itself becomes the stamp.
        if (databaseP_ != nullptr)
            millis = learned_ ? databaseP_->GetStampSequence().IssueLearned(candidateMillis_)
                              : databaseP_->GetStampSequence().IssueChange(candidateMillis_);
        stamp_ = HCDateTimeEx::FromUnixMillis(millis, HCTimeZone::GetUTC());
        taken_ = true;
    }
    return stamp_;
}

HCDateTimeEx PDChangeStamp::HandBack()
{
    const HCDateTimeEx& stamp = Get();
    // What the back end's other users changed and this change brought into the model (its check
    // found the kanban as the board showed it, its read-back did not) was stamped before this
    // change's own stamp, which would cover it.
    if (fromBoard_ && databaseP_ != nullptr &&
        databaseP_->GetStampSequence().LearnedCount() != learnedBefore_)
        boardMissed_ = true;
    // Only the board constructor or the count check set boardMissed_, so a stamp not from a board
    // always hands back its own new stamp.
    return boardMissed_ ? received_ : stamp;
}
