#pragma once
// A kanban card of the board controls: what it shows and carries, the card node, and the drag object
// that carries selected cards between controls. The control a card is dropped on asks the control it
// came from through TKVKanbanCardHolder, so neither needs to know the other's class.
#include "framework/KVKanbans_UNT.h"
#include "vcl/controls/TDragObjectEx.h"
#include "vcl/diagram/TTreeNodeShape.h"
#include "vcl/rtl/DateTime.h"

#include <vector>

// What a card shows and carries; copied from card to card when a card moves between controls.
struct TKVKanbanCardData
{
    String KanbanId;
    int SequenceNumber = 0;
    String Item;
    double Quantity = 0;
    double RemainingQuantity = 0;
    double Duration = 0; // hours
    String DurationText;
    bool Late = false;
    TKVKanbanKind Kind = kvkkProductionOneTime;
    TKVKanbanStatus Status = kvksReleased;
    TDateTime DueDate = 0;
    TDateTime ScheduledDate = 0; // 0 for cards on hold
    TDateTime TimeStamp = 0;     // the board's time stamp
    String Reason;               // explorer cards only
    String ReasonCode;           // the remark's code, explorer cards only
    double ProdSeq = 0;          // sequencing cards only
    TKVReplenishmentType Category = kvrtNormal;
    // Non-zero shows the quantity instead of the duration.
    int UnitsMode = 0;
};

// A kanban card: two text lines and its status mark above it, which counts as part of the card.
class TKVKanbanNode : public TTreeNodeShape, public TKVKanbanCardData
{
    VCL_CLASS(TKVKanbanNode, TTreeNodeShape)

    // A card of a tree with the card look: font size 7, no border, silver, fixed size, the image
    // on top with silver transparent.
    TKVKanbanNode(TComponent* prmOwner, TTree* prmTree, const TKVKanbanCardData& prmData);

    // Line 1 the first 12 characters of the id, "/" and the sequence number; line 2 the quantity
    // when prmUnitsMode is non-zero, else the duration text.
    void BuildText(int prmUnitsMode);
    void RefreshText() { BuildText(UnitsMode); }
    void SetDuration(const String& prmDurationText, double prmDuration);

    // The card's row of the table view; sequencing cards add the remaining quantity after the value.
    void GetTableLine(String& prmLine, bool prmWithRemaining = false) const;

    void Draw(TCanvas& prmCanvas) override;
    bool PointInShape(int prmX, int prmY) const override;

    // The card in the kanban lists of the test agent: id "/" sequence number ";".
    String ListEntry() const { return KanbanId + L"/" + std::to_wstring(SequenceNumber) + L";"; }

    int CenterX() const { return (X0 + X1) / 2; }
    int CenterY() const { return (Y0 + Y1) / 2; }
};

// Carries the selected cards of a drag; it does not own them.
class TKVKanbanNodeDragObject : public TDragObjectEx
{
    VCL_CLASS(TKVKanbanNodeDragObject, TDragObjectEx)

    std::vector<TKVKanbanNode*> Kanbans;
};

// A control that holds kanban cards, as the control a card is dropped on sees it.
class TKVKanbanCardHolder
{
public:
    virtual ~TKVKanbanCardHolder() = default;

    // Every card drawn with the late / on-hold mark.
    virtual bool MarksEveryCardLate() const { return false; }
    // A card of this control was dropped on another one, which shows it now: the card goes.
    virtual void GiveUpKanban(TKVKanbanNode* prmCard) = 0;
};

// The dragged cards when a drag carries any; nullptr otherwise.
TKVKanbanNodeDragObject* KanbanDragObject(TObject* prmSource);
// A drag object with every selected card of a tree; nullptr when none is selected.
TKVKanbanNodeDragObject* SelectedKanbansDragObject(const TTree& prmTree);
