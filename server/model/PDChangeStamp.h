#pragma once
// The time stamp of one accepted change. A board counts a change when its stamp is strictly later
// than the board's own stamp. The stamp comes from the database's one sequence of the stamps of
// changes and boards (PDStampSequence): past every board stamped before it, even in this very
// millisecond, and past every change before it, so two changes never look simultaneous; and past each
// stamp the change replaces.
//
// What a board's change learned of the back end's other users is told by one count for the whole
// process (PDStampSequence::LearnedCount), read as the change begins and again as it hands its stamp
// back: whatever was learned in between is taken as this change's. That holds only because every
// change, and every pass or check that learns something, runs under the database's update lock,
// which lets one of them run at a time: a learned stamp can then come from nothing but the change
// under way. Code that stamps as learned without that lock would make another board's change keep
// its old stamp for nothing.
#include "halcyn/HCDateTimeEx.h"

#include <cstdint>

class PDDatabase;
class PDProductionCell;

class PDChangeStamp
{
public:
    // Without a database only the clock and After decide (tests of the rule itself). What
    // is stamped from now until Get, under the same hold of the update lock, belongs to this change
    // (a back end's write made for it), not to another one.
    explicit PDChangeStamp(PDDatabase* prmDatabaseP);
    // The same for a change sent from a board of prmBoardCellP that carried prmReceived (the Cell
    // Leader Board shows one cell): whether that board missed a change of its cell is taken now,
    // before anything of this change is stamped. A change of no cell is taken as one of a board
    // of the whole plant.
    PDChangeStamp(PDDatabase* prmDatabaseP, const PDProductionCell* prmBoardCellP,
                  const HCDateTimeEx& prmReceived);
    // The stamp of a change another user made in the back end, which the server learns of now (a
    // write-back's check or read-back, a change-list pass). A board change under way while it is
    // stamped hands back its board's own stamp (HandBack).
    static PDChangeStamp Learned(PDDatabase* prmDatabaseP);
    // The stamp of a change of its own that one thing of the model takes now, past its last one
    // (a day, a kanban or a cell touched without a change of a board).
    static HCDateTimeEx Past(PDDatabase* prmDatabaseP, const HCDateTimeEx& prmPrevious);
    // Raises the stamp past a stamp the change replaces (one never set counts nothing). Only before
    // the stamp is taken with Get.
    void After(const HCDateTimeEx& prmPrevious);
    // The change's stamp; the first call takes it from the database's sequence.
    const HCDateTimeEx& Get();
    // What the change hands back to the board given at construction: the new stamp unless something
    // the board could show changed after the stamp it sent, before this change began: a change of
    // its cell (PDProductionCell::HasChangedSince, what the polls of that cell's boards read), or,
    // for a board of no one cell, any change; and a change another user made in the back end that
    // the server learned of while this change ran (Learned). Such a board has not seen that change, and the
    // new stamp would let its next change overwrite what it never showed; it keeps the stamp it sent, its
    // next change of what changed is refused and it reloads. Changes of other cells are never shown on a
    // board of one cell: they neither make it stale nor refuse its next change.
    HCDateTimeEx HandBack();

private:
    PDDatabase* databaseP_;
    int64_t candidateMillis_;
    // The stamp the board sent, and whether it missed something it could show.
    HCDateTimeEx received_;
    bool boardMissed_ = false;
    // A board's change: the learned changes stamped before it began. A learned stamp itself.
    bool fromBoard_ = false;
    uint64_t learnedBefore_ = 0;
    bool learned_ = false;
    bool taken_ = false;
    HCDateTimeEx stamp_;
};
