#pragma once
// What one accepted change of kanbans stamps: the kanbans it changed, the days of cells and the
// cells whose boards show it. Every change method notes what it touched and stamps it here, with
// one stamp for all (PDChangeStamp), past every stamp it replaces, so that each board stamped
// before the change sees it and the client that made it may go on with the stamp handed back.
// The refusals before a change are the kanban's own (PDKanban::CheckCanSchedule and friends).
#include "model/PDChangeStamp.h"

#include "halcyn/HCDateEx.h"
#include "halcyn/HCDateTimeEx.h"

#include <utility>
#include <vector>

class PDDatabase;
class PDKanban;
class PDProductionCell;
class PDProductionKanban;

class PDKanbanChange
{
public:
    // Made before the back end writes the change: what that write stamps is this change's own.
    explicit PDKanbanChange(PDDatabase* prmDatabaseP);
    // The same for a change a board of prmBoardCellP sent with its stamp prmReceived: whether that
    // board missed a change of its cell is taken here, before the write, and the write's stamps do
    // not count against it (PDChangeStamp::HandBack).
    PDKanbanChange(PDDatabase* prmDatabaseP, const PDProductionCell* prmBoardCellP,
                   const HCDateTimeEx& prmReceived);
    // A change another user made in the back end that the server learns of now (PDChangeStamp::
    // Learned): every board that shows what it notes polls 1 afterwards, and a board's change under
    // way hands back its board's own stamp.
    static PDKanbanChange Learned(PDDatabase* prmDatabaseP);

    // What the change touched, each noted before Stamp. A missing cell, and a day that is no date
    // (the minimum date), note nothing.
    void Kanban(PDKanban& prmKanban);
    void Day(PDProductionCell* prmCellP, const HCDateEx& prmDate);
    void Cell(PDProductionCell* prmCellP);
    // Every place a board shows a production kanban: the kanban, the day of each open schedule (a
    // late one on the board date), and, while it is held, every day of its cell.
    void Shown(PDProductionKanban& prmKanban);

    // Leaves the change's stamp on everything noted and answers it.
    const HCDateTimeEx& Stamp();
    // The same, answering what goes back to the board given at construction
    // (PDChangeStamp::HandBack).
    HCDateTimeEx StampForBoard();

private:
    explicit PDKanbanChange(const PDChangeStamp& prmStamp);

    PDChangeStamp stamp_;
    std::vector<PDKanban*> kanbans_;
    std::vector<std::pair<PDProductionCell*, HCDateEx>> days_;
    std::vector<PDProductionCell*> cells_;
};
