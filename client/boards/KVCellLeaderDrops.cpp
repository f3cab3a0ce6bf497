#include "boards/KVCellLeaderDrops.h"

#include "framework/KVFctUtils_UNT.h"

#include <algorithm>
#include <cmath>

String HoursText(double Hours)
{
    String text;
    FormatDuration(2, text, Hours / 24);
    return text;
}

void TKVCellLeaderPanes::SetHints(bool On) const
{
    Scheduled.SetShowHint(On);
    Available.SetShowHint(On);
    OnHold.SetShowHint(On);
}

TKVCellLeaderDrops::TKVCellLeaderDrops(TKVCellLeaderBoardDataModule& DataModule, TKVCellLeaderPanes Panes,
                                       TKVCellLeaderDialogs Dialogs, std::function<void()> Reload)
    : Panes(Panes), dataModule_(DataModule), dialogs_(std::move(Dialogs)), reload_(std::move(Reload))
{
}

TDateTime TKVCellLeaderDrops::ServerDate() const
{
    return std::trunc(dataModule_.GetPDDate());
}

void TKVCellLeaderDrops::UpdateReportedCard(TKVKanbanNode& Card, double Quantity, int FlowLine,
                                            double Duration, double CompleteDuration, bool AddConsumed)
{
    Card.RemainingQuantity = std::max(0.0, Card.RemainingQuantity - Quantity);
    Card.SetDuration(HoursText(Duration), Duration);
    Card.ScheduledDate = ServerDate();
    const int line = FlowLine - 1;
    if (AddConsumed && line >= 0 && line < Panes.Scheduled.FlowLineCount())
    {
        Panes.Scheduled.SetFlowLineConsumedCapacity(line, Panes.Scheduled.GetFlowLineConsumedCapacity(line) +
                                                              CompleteDuration);
    }
    Card.Late = false;
    Card.RefreshText();
}

bool TKVCellLeaderDrops::ReportCompletion(TKVKanbanNode& Card, double Quantity, int FlowLine, bool AskPartial)
{
    double duration = 0;
    double completed = 0;
    const bool partial = !AskPartial || dialogs_.PartialReport();
    if (partial)
    {
        if (!dataModule_.CompleteQuantity(Card.KanbanId, Card.SequenceNumber, Quantity, FlowLine, duration,
                                          completed))
        {
            return false;
        }
        Card.Status = kvksInProcess;
    }
    else
    {
        if (!dataModule_.CompleteKanban(Card.KanbanId, Card.SequenceNumber, Quantity))
        {
            return false;
        }
        Card.Status = kvksCompleted;
        duration = Card.Duration;
    }
    UpdateReportedCard(Card, Quantity, FlowLine, duration, completed, true);
    return true;
}

int TKVCellLeaderDrops::CardLine(const TKVKanbanNode& Card) const
{
    int line = -1;
    double sequence = -1;
    Panes.Scheduled.FindKanbanLine(&Card, line, sequence);
    return line;
}

void TKVCellLeaderDrops::ReportOnDrop(TKVKanbanNode& Card, bool Ask, bool AskPartial, bool& AAccept,
                                      bool& AErase)
{
    if (Ask)
    {
        double quantity = 0;
        int line = 0;
        const TModalResult result = dialogs_.CompletedQuantity(Card, CardLine(Card), true, 2, quantity, line);
        if (result == mrCancel)
        {
            AAccept = false;
        }
        else if (result == mrYes)
        {
            // Reported without the question, the quantity is a partial one: the card is in process
            // from the moment it is sent, also when the server refuses it.
            if (!AskPartial)
            {
                Card.Status = kvksInProcess;
            }
            // A refused report refuses the drop: nothing more is sent, and the reload shows what
            // the server holds.
            AAccept = ReportCompletion(Card, quantity, line, AskPartial);
            AErase = AAccept && Card.RemainingQuantity == 0;
        }
    }
    if (AAccept && Card.Status == kvksCompleted)
    {
        AErase = true;
    }
}

bool TKVCellLeaderDrops::ScheduleCard(TKVKanbanNode& Card, int FlowLine, double Sequence)
{
    int code = 0;
    if (!dataModule_.ScheduleKanban(Card.KanbanId, Card.SequenceNumber, FlowLine, Sequence, code))
    {
        return false;
    }
    String name;
    Card.Status = KanbanStatusFromCode(code, Card.Kind, name);
    if (FlowLine > 0)
    {
        Card.ScheduledDate = dataModule_.BoardDate;
    }
    Card.Late = false;
    return true;
}

bool TKVCellLeaderDrops::ReleaseCard(TKVKanbanNode& Card)
{
    TKVKanbanStatus status = kvksUnknown;
    double duration = 0;
    int unit = 0;
    if (!dataModule_.HoldKanban(Card.KanbanId, Card.SequenceNumber, 0, L"", status, duration, unit))
    {
        return false;
    }
    const double hours = DurationInHours(duration, unit);
    Card.SetDuration(HoursText(hours), hours);
    Card.Late = false;
    Card.ScheduledDate = ServerDate();
    return true;
}

bool TKVCellLeaderDrops::HoldCard(TKVKanbanNode& Card, String& Reason)
{
    String code;
    if (!dialogs_.Remark(code))
    {
        return false;
    }
    Card.Reason = code;
    Reason = code;
    TKVKanbanStatus status = kvksUnknown;
    double duration = 0;
    int unit = 0;
    if (!dataModule_.HoldKanban(Card.KanbanId, Card.SequenceNumber, 1, code, status, duration, unit))
    {
        return false;
    }
    const double hours = DurationInHours(duration, unit);
    Card.SetDuration(HoursText(hours), hours);
    Card.ScheduledDate = 0;
    return true;
}

bool TKVCellLeaderDrops::ReleaseOntoLine(TKVKanbanNode& Card, int FlowLine, double Sequence)
{
    return ReleaseCard(Card) && ScheduleCard(Card, FlowLine, Sequence);
}

void TKVCellLeaderDrops::Finish(bool Reload)
{
    Panes.SetHints(true);
    if (Reload)
    {
        reload_();
    }
}

void TKVCellLeaderDrops::KVSequencingDropNode(TObject* /*Sender*/, TKVKanbanNode*& ANode, int ALineNumber,
                                              double AProdSeq, TKVKanbanStatus /*AStatus*/,
                                              bool /*ARescheduleNeeded*/, bool& AAccept, bool& AErase)
{
    AAccept = true;
    TKVKanbanNode& card = *ANode;
    const bool fromOnHold = card.Tree() == &Panes.OnHold;
    ReportOnDrop(card, !fromOnHold && (card.Tree() == &Panes.Scheduled || card.Late), false, AAccept, AErase);
    if (AAccept && !AErase)
    {
        AAccept = fromOnHold ? ReleaseOntoLine(card, ALineNumber, AProdSeq)
                             : ScheduleCard(card, ALineNumber, AProdSeq);
    }
    Finish(!AAccept);
}

void TKVCellLeaderDrops::KVSequencingReschedule(TObject* /*Sender*/, int LineNumber)
{
    dataModule_.RescheduleFlowLine(LineNumber + 1);
    reload_();
}

void TKVCellLeaderDrops::KVAvailableExplorerDropNode(TObject* /*Sender*/, TKVKanbanNode*& ANode,
                                                     int /*ALineNumber*/, int /*AProdSeq*/,
                                                     TKVKanbanStatus /*AStatus*/, bool& AAccept, bool& AErase,
                                                     String& /*AHoldReason*/)
{
    AAccept = true;
    TKVKanbanNode& card = *ANode;
    const bool fromSequencing = card.Tree() == &Panes.Scheduled;
    const bool fromOnHold = card.Tree() == &Panes.OnHold;
    ReportOnDrop(card, fromSequencing && ServerDate() == dataModule_.BoardDate, true, AAccept, AErase);
    if (AAccept && !AErase && fromSequencing)
    {
        AAccept = ScheduleCard(card, 0, 0);
    }
    if (AAccept && !AErase && fromOnHold)
    {
        AAccept = ReleaseCard(card);
        // A released kanban belongs to the server's day: it leaves a board of another day.
        AErase = AAccept && ServerDate() != dataModule_.BoardDate;
    }
    Finish(!AAccept);
}

void TKVCellLeaderDrops::KVOnHoldExplorerDropNode(TObject* /*Sender*/, TKVKanbanNode*& ANode,
                                                  int /*ALineNumber*/, int /*AProdSeq*/,
                                                  TKVKanbanStatus /*AStatus*/, bool& AAccept, bool& AErase,
                                                  String& AHoldReason)
{
    AAccept = true;
    TKVKanbanNode& card = *ANode;
    const bool fromSequencing = card.Tree() == &Panes.Scheduled;
    const bool lateAvailable = card.Tree() == &Panes.Available && card.Late;
    ReportOnDrop(card, (fromSequencing || lateAvailable) && ServerDate() == dataModule_.BoardDate, true,
                 AAccept, AErase);
    if (AAccept && !AErase)
    {
        AAccept = HoldCard(card, AHoldReason);
    }
    // An erased card was reported complete: the reload shows the pane without it.
    Finish(!AAccept || AErase);
}
