#pragma once
// The kanban explorer: a pool of kanban cards in wrapped rows, without axes. What a drop on the explorer
// means (hold, release, completion) is decided by the board through OnDropNode.
#include "controls/KVKanbanCard_CMP.h"
#include "controls/KVTree_CMP.h"
#include "vcl/controls/TLabel.h"

using TKVExplorerDropEvent =
    std::function<void(TObject* Sender, TKVKanbanNode*& ANode, int ALineNumber, int AProdSeq,
                       TKVKanbanStatus AStatus, bool& AAccept, bool& AErase, String& AHoldReason)>;

class TKVKanbanExplorer : public TKVTree, public TKVKanbanCardHolder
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
    bool MarksEveryCardLate() const override { return OnHoldMarks; }
    // Frees the card.
    void GiveUpKanban(TKVKanbanNode* prmCard) override;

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
