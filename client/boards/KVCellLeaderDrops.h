#pragma once
// What a drop of a kanban card on the Cell Leader Board changes, one handler a pane the card lands
// on: the dialogs it asks (passed in), the server calls it makes through the data module, the
// card's edit, and a reload when a change was not made. A refused drop leaves the card to the
// reload; nothing here reaches back into the board's window.
#include "boards/KVCellLeaderBoard_DM.h"
#include "boards/KVDropChanges.h"
#include "controls/KVKanbanExplorer_CMP.h"
#include "controls/KVSequencing_CMP.h"
#include "vcl/controls/ControlTypes.h"

#include <functional>
#include <optional>
#include <vector>

// The board's three panes.
struct TKVCellLeaderPanes
{
    TKVSequencing& Scheduled;
    TKVKanbanExplorer& Available;
    TKVKanbanExplorer& OnHold;

    // Hints of all three on or off (off while a card is dragged).
    void SetHints(bool On) const;
};

// The dialogs a drop asks.
struct TKVCellLeaderDialogs
{
    // The completed-quantity dialog prepared for the card: mrYes, mrOk or mrCancel; Quantity is the
    // entered quantity rounded to Decimals, FlowLine the chosen line.
    std::function<TModalResult(TKVKanbanNode& Card, int PresetLine, bool AllowDrag, int Decimals,
                               double& Quantity, int& FlowLine)>
        CompletedQuantity;
    // The partial-or-complete question: true for a partial report.
    std::function<bool()> PartialReport;
    // The remark dialog without "Unassigned remark"; true with the chosen code on OK.
    std::function<bool(String& Code)> Remark;
};

// A duration in hours as the cards and hints show it.
String HoursText(double Hours);

// A completion report a drop makes: the quantity, the flow line it was made on, whether it is
// partial (else the kanban is completed) and whether the user was asked that.
struct TKVDropReport
{
    double Quantity = 0;
    int FlowLine = 0;
    bool Partial = true;
    bool Asked = false;

    // Nothing is left to make of the card once it is made.
    bool Finishes(const TKVKanbanNode& Card) const { return !Partial || Quantity >= Card.RemainingQuantity; }
};

class TKVCellLeaderDrops
{
public:
    // Reload asks for a reload of the whole board once the drop has returned; AfterMade says a
    // change the board does not show stays made, so that the reload waits for a server that does
    // not answer now rather than leave the board without it.
    using TReload = std::function<void(bool AfterMade)>;
    TKVCellLeaderDrops(TKVCellLeaderBoardDataModule& DataModule, TKVCellLeaderPanes Panes,
                       TKVCellLeaderDialogs Dialogs, TReload Reload);

    // A drop asks every question it has before it sends anything, and a drop that sends more than
    // one change asks the server first whether the board is still current; a board that knows it
    // is stale makes no drop. What a drop sends goes through TKVDropChanges.

    // A card dropped on the Scheduled pane, on flow line ALineNumber at AProdSeq: from the
    // Scheduled pane or late, the completed-quantity dialog first; from the on-hold pane it is
    // released onto the line, otherwise scheduled there.
    void KVSequencingDropNode(TObject* Sender, TKVKanbanNode*& ANode, int ALineNumber, double AProdSeq,
                              TKVKanbanStatus AStatus, bool ARescheduleNeeded, bool& AAccept, bool& AErase);
    // A card dropped on the available pane: from the Scheduled pane taken off the lines (on the
    // server's day after the dialog), from the on-hold pane released.
    void KVAvailableExplorerDropNode(TObject* Sender, TKVKanbanNode*& ANode, int ALineNumber, int AProdSeq,
                                     TKVKanbanStatus AStatus, bool& AAccept, bool& AErase,
                                     String& AHoldReason);
    // A card dropped on the on-hold pane: put on hold for a remark the user picks (AHoldReason).
    void KVOnHoldExplorerDropNode(TObject* Sender, TKVKanbanNode*& ANode, int ALineNumber, int AProdSeq,
                                  TKVKanbanStatus AStatus, bool& AAccept, bool& AErase, String& AHoldReason);
    // A line whose sequences have run out is renumbered by the server, then the board reloads.
    void KVSequencingReschedule(TObject* Sender, int LineNumber);

    // A held kanban released onto a flow line at a sequence: off hold on the server's day, then
    // scheduled on the line on the board's day, after the server said the board is still current.
    // True when both were made; a placement not made puts the kanban back on hold, and when that
    // cannot be the user is told that it was released.
    bool ReleaseOntoLine(TKVKanbanNode& Card, int FlowLine, double Sequence);

    // The partial-or-complete question when AskPartial, then the server call. True when the
    // server accepted and the card was put on the server's day.
    bool ReportCompletion(TKVKanbanNode& Card, double Quantity, int FlowLine, bool AskPartial);
    // The card after an accepted report, but for its day (the server's, which the caller puts).
    void UpdateReportedCard(TKVKanbanNode& Card, double Quantity, int FlowLine, double Duration,
                            double CompleteDuration, bool AddConsumed);
    // The card's 1-based flow line; -1 for a card in no line.
    int CardLine(const TKVKanbanNode& Card) const;
    // The server's day.
    TDateTime ServerDate() const;
    // The server's day into Day: false, with why, when the server did not answer (shown when
    // Refusal is null).
    bool ServerDay(TDateTime& Day, TKVRefusal* Refusal) const;

    const TKVCellLeaderPanes Panes;

private:
    // The drop's changes, in order; a change is a member below bound to the card.
    using TStep = TKVDropChanges::TStep;

    // False, with the refusal shown, when the board may not change anything now.
    bool MayDrop();
    // The report a drop starts with, asked when Ask: the completed-quantity dialog (Cancel refuses
    // the drop: false), on Complete the partial-or-complete question when AskPartial.
    bool AskReport(TKVKanbanNode& Card, bool Ask, bool AskPartial, std::optional<TKVDropReport>& Report);
    // Nothing is left to make of the card: it is completed, or the report finishes it.
    static bool LeavesNothing(const TKVKanbanNode& Card, const std::optional<TKVDropReport>& Report);
    // The report's change when there is one, then the others unless nothing is left to make of the
    // card (which is erased then); true when every change was made.
    bool SendDrop(TKVKanbanNode& Card, const std::optional<TKVDropReport>& Report, std::vector<TStep> Then,
                  bool& AErase);
    // The report sent and the card updated, but for its day.
    bool SendReport(TKVKanbanNode& Card, const TKVDropReport& Report, TKVRefusal* Refusal);
    // Asks the server's day for the card once a report or a release was made.
    TKVDropChanges::TChange OnServerDay(TKVKanbanNode& Card) const;
    // The card to a flow line at a sequence, on the board's day; flow line 0 takes it off the
    // lines, and it keeps its date.
    TStep ScheduleStep(TKVKanbanNode& Card, int FlowLine, double Sequence);
    // The card off hold, on the server's day; put back on hold under its remark when undone.
    TStep ReleaseStep(TKVKanbanNode& Card);
    // The card on hold for the remark of code Reason.
    TStep HoldStep(TKVKanbanNode& Card, const String& Reason);
    bool Hold(TKVKanbanNode& Card, bool OnHold, const String& Reason, TKVRefusal& Refusal);
    // Hints back on, and a reload when the server refused.
    void Finish(bool Reload);

    TKVCellLeaderBoardDataModule& dataModule_;
    TKVCellLeaderDialogs dialogs_;
    TReload reload_;
    // The last drop left a change made that the board does not show.
    bool leftMade_ = false;
};
