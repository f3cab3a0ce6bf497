#pragma once
// What a drop of a kanban card on the Cell Leader Board changes, one handler a pane the card lands
// on: the dialogs it asks (passed in), the server calls it makes through the data module, the
// card's edit, and a reload when the server refused. A refused drop leaves the card to the reload;
// nothing here reaches back into the board's window.
#include "boards/KVCellLeaderBoard_DM.h"
#include "controls/KVKanbanExplorer_CMP.h"
#include "controls/KVSequencing_CMP.h"
#include "vcl/controls/ControlTypes.h"

#include <functional>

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

class TKVCellLeaderDrops
{
public:
    // Reload asks for a reload of the whole board once the drop has returned.
    TKVCellLeaderDrops(TKVCellLeaderBoardDataModule& DataModule, TKVCellLeaderPanes Panes,
                       TKVCellLeaderDialogs Dialogs, std::function<void()> Reload);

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
    // scheduled on the line on the board's day. True when the server accepted both; a refused
    // release sends no schedule.
    bool ReleaseOntoLine(TKVKanbanNode& Card, int FlowLine, double Sequence);

    // The partial-or-complete question when AskPartial, then the server call. True when the
    // server accepted.
    bool ReportCompletion(TKVKanbanNode& Card, double Quantity, int FlowLine, bool AskPartial);
    // The card after an accepted report.
    void UpdateReportedCard(TKVKanbanNode& Card, double Quantity, int FlowLine, double Duration,
                            double CompleteDuration, bool AddConsumed);
    // The card's 1-based flow line; -1 for a card in no line.
    int CardLine(const TKVKanbanNode& Card) const;
    // The server's day.
    TDateTime ServerDate() const;

    const TKVCellLeaderPanes Panes;

private:
    // The report a drop starts with: when Ask, the completed-quantity dialog (Cancel refuses the
    // drop, Complete reports, with the partial-or-complete question when AskPartial); a card left
    // with nothing to make, or completed, is erased.
    void ReportOnDrop(TKVKanbanNode& Card, bool Ask, bool AskPartial, bool& AAccept, bool& AErase);
    // The card to a flow line at a sequence, on the board's day; flow line 0 takes it off the
    // lines, and it keeps its date.
    bool ScheduleCard(TKVKanbanNode& Card, int FlowLine, double Sequence);
    // The card off hold, on the server's day.
    bool ReleaseCard(TKVKanbanNode& Card);
    // The card on hold for a remark the user picks (Reason then holds its code); false also when
    // the user cancels.
    bool HoldCard(TKVKanbanNode& Card, String& Reason);
    // Hints back on, and a reload when the server refused.
    void Finish(bool Reload);

    TKVCellLeaderBoardDataModule& dataModule_;
    TKVCellLeaderDialogs dialogs_;
    std::function<void()> reload_;
};
