/*
 * Turns drops on the Cell Leader Board's three panes into chains of server changes. Each drop
 * handler checks MayDrop, may ask a completed quantity through the dialogs, and then calls
 * SendDrop. SendDrop puts an optional report step ahead of the given steps and sends them through
 * TKVDropChanges. As each call succeeds, the steps update the card's status, date, late flag and
 * duration. Finish restores the pane hints and calls the reload callback after a refused drop.
 */
#include "boards/KVCellLeaderDrops.h"

#include "framework/KVFctUtils_UNT.h"
#include "vcl/rtl/NumberText.h"

#include <algorithm>
#include <cmath>

// FormatDuration works in days, so the hours are divided by 24; for example, 36 hours is passed as
// 1.5.
String HoursText(double Hours)
{
    String text;
    FormatDuration(2, text, Hours / 24);
    return text;
}

// Finish turns the hints back on for all three panes after every drop.
void TKVCellLeaderPanes::SetHints(bool On) const
{
    Scheduled.SetShowHint(On);
    Available.SetShowHint(On);
    OnHold.SetShowHint(On);
}

namespace
{
// The card's name in the change messages is the kanban ID and sequence number joined by a slash,
// for example "K12/3".
String CardName(const TKVKanbanNode& Card)
{
    return Card.KanbanId + L"/" + std::to_wstring(Card.SequenceNumber);
}
} // namespace

TKVCellLeaderDrops::TKVCellLeaderDrops(TKVCellLeaderBoardDataModule& DataModule, TKVCellLeaderPanes Panes,
                                       TKVCellLeaderDialogs Dialogs, TReload Reload)
    : Panes(Panes), dataModule_(DataModule), dialogs_(std::move(Dialogs)), reload_(std::move(Reload))
{
}

// The time of day is truncated away, so the server's date can be compared directly with the
// board's date.
TDateTime TKVCellLeaderDrops::ServerDate() const
{
    return std::trunc(dataModule_.GetPDDate());
}

// A refusal goes back to the caller when Refusal is given; otherwise it is shown here.
bool TKVCellLeaderDrops::ServerDay(TDateTime& Day, TKVRefusal* Refusal) const
{
    TKVRefusal refusal;
    if (TryServerChange([&] { Day = ServerDate(); }, refusal))
    {
        return true;
    }
    if (Refusal != nullptr)
    {
        *Refusal = refusal;
    }
    else
    {
        ShowRefusal(refusal);
    }
    return false;
}

// The report and release steps use this change to date the card to the server's day. It holds the
// card by reference, so the card must outlive the send.
TKVDropChanges::TChange TKVCellLeaderDrops::OnServerDay(TKVKanbanNode& Card) const
{
    return [this, &Card](TKVRefusal& Refusal) { return ServerDay(Card.ScheduledDate, &Refusal); };
}

void TKVCellLeaderDrops::UpdateReportedCard(TKVKanbanNode& Card, double Quantity, int FlowLine,
                                            double Duration, double CompleteDuration, bool AddConsumed)
{
    Card.RemainingQuantity = std::max(0.0, Card.RemainingQuantity - Quantity);
    Card.SetDuration(HoursText(Duration), Duration);
    const int line = FlowLine - 1;
    if (AddConsumed && line >= 0 && line < Panes.Scheduled.FlowLineCount())
    {
        Panes.Scheduled.SetFlowLineConsumedCapacity(line, Panes.Scheduled.GetFlowLineConsumedCapacity(line) +
                                                              CompleteDuration);
    }
    Card.Late = false;
    Card.RefreshText();
}

// The card's status changes only after the server accepts the report. A full completion keeps the
// card's duration and passes 0 as the completed duration, so no capacity is added to its line.
bool TKVCellLeaderDrops::SendReport(TKVKanbanNode& Card, const TKVDropReport& Report, TKVRefusal* Refusal)
{
    double duration = Card.Duration;
    double completed = 0;
    if (Report.Partial)
    {
        if (!dataModule_.CompleteQuantity(Card.KanbanId, Card.SequenceNumber, Report.Quantity,
                                          Report.FlowLine, duration, completed, Refusal))
        {
            return false;
        }
        Card.Status = kvksInProcess;
    }
    else
    {
        if (!dataModule_.CompleteKanban(Card.KanbanId, Card.SequenceNumber, Report.Quantity, Refusal))
        {
            return false;
        }
        Card.Status = kvksCompleted;
    }
    UpdateReportedCard(Card, Report.Quantity, Report.FlowLine, duration, completed, true);
    return true;
}

// The partial question is asked only when AskPartial is set; without it the report is partial.
// After the report is accepted, ServerDay redates the card and shows any refusal itself.
bool TKVCellLeaderDrops::ReportCompletion(TKVKanbanNode& Card, double Quantity, int FlowLine, bool AskPartial)
{
    return SendReport(Card, {Quantity, FlowLine, !AskPartial || dialogs_.PartialReport()}, nullptr) &&
           ServerDay(Card.ScheduledDate, nullptr);
}

// Returns -1 when the card is on no scheduled line; this becomes the preset line of the quantity
// dialog.
int TKVCellLeaderDrops::CardLine(const TKVKanbanNode& Card) const
{
    int line = -1;
    double sequence = -1;
    Panes.Scheduled.FindKanbanLine(&Card, line, sequence);
    return line;
}

// A failed call and an answer of "no" both show the refusal and refuse the drop.
bool TKVCellLeaderDrops::MayDrop()
{
    TKVRefusal refusal;
    bool may = false;
    if (TryServerChange([&] { may = dataModule_.MayChange(true, refusal); }, refusal) && may)
    {
        return true;
    }
    ShowRefusal(refusal);
    return false;
}

// Returns false only when the user cancels. With mrOk the drop goes ahead without a report and
// Report stays empty. With mrYes, Asked records whether the partial question was put, and an
// unasked report counts as partial.
bool TKVCellLeaderDrops::AskReport(TKVKanbanNode& Card, bool Ask, bool AskPartial,
                                   std::optional<TKVDropReport>& Report)
{
    if (!Ask)
    {
        return true;
    }
    double quantity = 0;
    int line = 0;
    const TModalResult result = dialogs_.CompletedQuantity(Card, CardLine(Card), true, 2, quantity, line);
    if (result == mrCancel)
    {
        return false;
    }
    if (result == mrYes)
    {
        Report = TKVDropReport{quantity, line, !AskPartial || dialogs_.PartialReport(), AskPartial};
    }
    return true;
}

// A card that is already completed, or that the report finishes, has nothing left to schedule or
// hold.
bool TKVCellLeaderDrops::LeavesNothing(const TKVKanbanNode& Card, const std::optional<TKVDropReport>& Report)
{
    return Card.Status == kvksCompleted || (Report && Report->Finishes(Card));
}

// The report step comes first. The given steps follow only while something is left to make.
// leftMade_ is reset before sending and read afterwards, so Finish can tell the reload whether a
// change stayed made.
bool TKVCellLeaderDrops::SendDrop(TKVKanbanNode& Card, const std::optional<TKVDropReport>& Report,
                                  std::vector<TStep> Then, bool& AErase)
{
    AErase = LeavesNothing(Card, Report);
    leftMade_ = false;
    std::vector<TStep> steps;
    if (Report)
    {
        const TKVDropReport report = *Report;
        const String made =
            report.Partial ? FloatToStr(report.Quantity) + L" reported" : String(L"completed");
        steps.push_back({made, report.Partial ? L"reported" : L"completed",
                         [this, &Card, report](TKVRefusal& Refusal)
                         {
                             // Reported without the question, the quantity is a partial one: the
                             // card is in process from the moment it is sent.
                             if (!report.Asked)
                             {
                                 Card.Status = kvksInProcess;
                             }
                             return SendReport(Card, report, &Refusal);
                         },
                         nullptr, OnServerDay(Card)});
    }
    if (!AErase)
    {
        steps.insert(steps.end(), Then.begin(), Then.end());
    }
    // Only a chain of several steps is checked against a stale board before anything is sent.
    if (steps.size() > 1)
    {
        TKVRefusal refusal;
        if (!dataModule_.StillCurrent(refusal))
        {
            ShowRefusal(refusal);
            AErase = false;
            return false;
        }
    }
    TKVDropChanges changes(CardName(Card));
    const bool made = changes.Send(steps);
    leftMade_ = changes.LeftMade();
    // A refused drop never erases the card, even when the report would have finished it.
    if (!made)
    {
        AErase = false;
    }
    return made;
}

// FlowLine 0 takes the card off the lines, which is how a card dragged to Available is
// unscheduled.
TKVCellLeaderDrops::TStep TKVCellLeaderDrops::ScheduleStep(TKVKanbanNode& Card, int FlowLine, double Sequence)
{
    const String where =
        FlowLine > 0 ? L"moved to line " + std::to_wstring(FlowLine) : L"taken off the lines";
    return {where, where,
            [this, &Card, FlowLine, Sequence](TKVRefusal& Refusal)
            {
                int code = 0;
                if (!dataModule_.ScheduleKanban(Card.KanbanId, Card.SequenceNumber, FlowLine, Sequence, code,
                                                &Refusal))
                {
                    return false;
                }
                String name;
                // The new status comes from the code the server returns. Only scheduling onto a
                // line dates the card to the board's day.
                Card.Status = KanbanStatusFromCode(code, Card.Kind, name);
                if (FlowLine > 0)
                {
                    Card.ScheduledDate = dataModule_.BoardDate;
                }
                Card.Late = false;
                return true;
            },
            nullptr, nullptr};
}

// The server's duration is converted to hours using the returned unit. Holding clears the
// scheduled date to 0.
bool TKVCellLeaderDrops::Hold(TKVKanbanNode& Card, bool OnHold, const String& Reason, TKVRefusal& Refusal)
{
    TKVKanbanStatus status = kvksUnknown;
    double duration = 0;
    int unit = 0;
    if (!dataModule_.HoldKanban(Card.KanbanId, Card.SequenceNumber, OnHold ? 1 : 0,
                                OnHold ? Reason : String(), status, duration, unit, &Refusal))
    {
        return false;
    }
    const double hours = DurationInHours(duration, unit);
    Card.SetDuration(HoursText(hours), hours);
    // A released kanban belongs to the server's day, which the release step asks next.
    if (OnHold)
    {
        Card.ScheduledDate = 0;
    }
    else
    {
        Card.Late = false;
    }
    return true;
}

TKVCellLeaderDrops::TStep TKVCellLeaderDrops::ReleaseStep(TKVKanbanNode& Card)
{
    // The remark it was held under, for the hold that takes the release back.
    const String code = Card.ReasonCode;
    // When the card held no remark code, taking the release back fails without calling the server.
    return {L"released", L"released",
            [this, &Card](TKVRefusal& Refusal) { return Hold(Card, false, String(), Refusal); },
            [this, &Card, code](TKVRefusal& Refusal)
            { return !code.empty() && Hold(Card, true, code, Refusal); },
            OnServerDay(Card)};
}

TKVCellLeaderDrops::TStep TKVCellLeaderDrops::HoldStep(TKVKanbanNode& Card, const String& Reason)
{
    return {L"put on hold", L"put on hold",
            [this, &Card, Reason](TKVRefusal& Refusal) { return Hold(Card, true, Reason, Refusal); }, nullptr,
            nullptr};
}

// The release and the scheduling go in one drop with no report; the erase flag is ignored because
// a card moved onto a line stays on the board.
bool TKVCellLeaderDrops::ReleaseOntoLine(TKVKanbanNode& Card, int FlowLine, double Sequence)
{
    bool erase = false;
    return SendDrop(Card, std::nullopt, {ReleaseStep(Card), ScheduleStep(Card, FlowLine, Sequence)}, erase);
}

// The reload callback gets whether a change stayed made, so the board can show it.
void TKVCellLeaderDrops::Finish(bool Reload)
{
    Panes.SetHints(true);
    if (Reload)
    {
        reload_(leftMade_);
    }
    leftMade_ = false;
}

// A card from On Hold is released and then scheduled. A card moved between lines, or a late one,
// first gets the quantity dialog without the partial question.
void TKVCellLeaderDrops::KVSequencingDropNode(TObject* /*Sender*/, TKVKanbanNode*& ANode, int ALineNumber,
                                              double AProdSeq, TKVKanbanStatus /*AStatus*/,
                                              bool /*ARescheduleNeeded*/, bool& AAccept, bool& AErase)
{
    TKVKanbanNode& card = *ANode;
    AErase = false;
    if (card.Tree() == &Panes.OnHold)
    {
        AAccept = MayDrop() && ReleaseOntoLine(card, ALineNumber, AProdSeq);
    }
    else
    {
        std::optional<TKVDropReport> report;
        AAccept = MayDrop() && AskReport(card, card.Tree() == &Panes.Scheduled || card.Late, false, report) &&
                  SendDrop(card, report, {ScheduleStep(card, ALineNumber, AProdSeq)}, AErase);
    }
    Finish(!AAccept);
}

// The pane numbers lines from 0 and the server from 1. The board always reloads afterwards.
void TKVCellLeaderDrops::KVSequencingReschedule(TObject* /*Sender*/, int LineNumber)
{
    dataModule_.RescheduleFlowLine(LineNumber + 1);
    reload_(false);
}

void TKVCellLeaderDrops::KVAvailableExplorerDropNode(TObject* /*Sender*/, TKVKanbanNode*& ANode,
                                                     int /*ALineNumber*/, int /*AProdSeq*/,
                                                     TKVKanbanStatus /*AStatus*/, bool& AAccept, bool& AErase,
                                                     String& /*AHoldReason*/)
{
    TKVKanbanNode& card = *ANode;
    AErase = false;
    AAccept = MayDrop();
    if (AAccept && card.Tree() == &Panes.OnHold)
    {
        AAccept = SendDrop(card, std::nullopt, {ReleaseStep(card)}, AErase);
        // A released kanban belongs to the server's day: it leaves a board of another day.
        AErase = AErase || (AAccept && card.ScheduledDate != dataModule_.BoardDate);
    }
    else if (AAccept)
    {
        // Only a card taken from the Scheduled pane, while the board shows the server's day, is
        // asked for a report and taken off the lines.
        const bool fromSequencing = card.Tree() == &Panes.Scheduled;
        std::optional<TKVDropReport> report;
        std::vector<TStep> then;
        if (fromSequencing)
        {
            then.push_back(ScheduleStep(card, 0, 0));
        }
        AAccept = AskReport(card, fromSequencing && ServerDate() == dataModule_.BoardDate, true, report) &&
                  SendDrop(card, report, then, AErase);
    }
    Finish(!AAccept);
}

void TKVCellLeaderDrops::KVOnHoldExplorerDropNode(TObject* /*Sender*/, TKVKanbanNode*& ANode,
                                                  int /*ALineNumber*/, int /*AProdSeq*/,
                                                  TKVKanbanStatus /*AStatus*/, bool& AAccept, bool& AErase,
                                                  String& AHoldReason)
{
    TKVKanbanNode& card = *ANode;
    AErase = false;
    // A card from Scheduled, or a late card from Available, gets the quantity dialog, but only
    // while the board shows the server's day.
    const bool fromSequencing = card.Tree() == &Panes.Scheduled;
    const bool lateAvailable = card.Tree() == &Panes.Available && card.Late;
    std::optional<TKVDropReport> report;
    AAccept = MayDrop() &&
              AskReport(card, (fromSequencing || lateAvailable) && ServerDate() == dataModule_.BoardDate,
                        true, report);
    // Nothing to hold once nothing is left to make; else the remark is asked before anything is
    // sent.
    String code;
    if (AAccept && !LeavesNothing(card, report))
    {
        AAccept = dialogs_.Remark(code);
        if (AAccept)
        {
            // The card shows the chosen reason before the hold is sent, and AHoldReason passes it
            // back to the explorer.
            card.Reason = code;
            card.ReasonCode = code;
            AHoldReason = code;
        }
    }
    if (AAccept)
    {
        AAccept = SendDrop(card, report, {HoldStep(card, code)}, AErase);
    }
    // An erased card was reported complete: the reload shows the pane without it.
    Finish(!AAccept || AErase);
}
