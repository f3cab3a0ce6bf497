#pragma once
// Kanban cards, the drag object that carries selected cards between the board controls, and the
// kanban explorer: a pool of cards in wrapped rows, without axes. What a drop on the explorer means
// (hold, release, completion) is decided by the board through OnDropNode.
#include "KVTree_CMP.h"
#include "framework/KVKanbans_UNT.h"
#include "vcl/controls/TDragObjectEx.h"
#include "vcl/controls/TLabel.h"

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

using TKVExplorerDropEvent =
    std::function<void(TObject* Sender, TKVKanbanNode*& ANode, int ALineNumber, int AProdSeq,
                       TKVKanbanStatus AStatus, bool& AAccept, bool& AErase, String& AHoldReason)>;

class TKVKanbanExplorer : public TKVTree
{
    VCL_CLASS(TKVKanbanExplorer, TKVTree)

    explicit TKVKanbanExplorer(TComponent* prmOwner);

    // Copied into each new card's UnitsMode.
    int UnitsMode = 0;
    // Draw every card with the late / on-hold mark.
    bool OnHoldMarks = false;
    // Cards per row, fixed at the first wrap; -1 while not known.
    int ItemsPerRow = -1;
    // A figure the board keeps for the test agent; the explorer does not use it.
    int Capacity = 0;
    TKVExplorerDropEvent OnDropNode;

    const String& Header() const { return header_->Caption(); }
    void SetHeader(const String& prmHeader);
    int KanbanCount() const { return ShapeCount(); }
    TKVKanbanNode* Kanbans(int prmIndex) const;
    // For each card in order: id "/" sequence number ";".
    String KanbanList() const;

    // A card with the data (the remark included) and the explorer's units mode.
    TKVKanbanNode* AddKanban(const TKVKanbanCardData& prmData);

    void Organize() override;
    void DrawGrid(TCanvas& prmCanvas) override;
    void UpdateScrollBars() override;
    void GetTableHeader(String& prmHeader) override;
    void DragDrop(TObject* Source, int X, int Y) override;

protected:
    void Resized() override;
    void MouseDown(TMouseButton prmButton, TShiftState prmShift, int prmX, int prmY) override;
    // Raises "Invalid drag&drop" without a selected card.
    void DoStartDrag(TDragObject*& DragObject) override;
    // Cards from another control only.
    void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;

private:
    TLabel* header_ = nullptr;
    int cardWidth_ = 60;
};

// The header label of a board control, centred both ways, placed by the control after each drawing.
TLabel* CreateControlHeader(TWinControl& prmControl);
// The header label of a board control: the text on silver in the control's font at 11 points, bold.
void SetControlHeader(TLabel& prmLabel, const TControl& prmControl, const String& prmHeader);
// The dragged cards when a drag carries any; nullptr otherwise.
TKVKanbanNodeDragObject* KanbanDragObject(TObject* prmSource);
// A drag object with every selected card of a tree; nullptr when none is selected.
TKVKanbanNodeDragObject* SelectedKanbansDragObject(const TTree& prmTree);
