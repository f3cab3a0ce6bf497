#pragma once
// The sequencing control, the "Scheduled" pane of the Cell Leader Board: one column per flow line,
// each a stack of kanban cards in production-sequence order, with a capacity meter per line in the
// bottom axis and the line names beneath. A dropped card gets the midpoint between its neighbours
// as its new sequence; the board carries the change out (OnDropNode) and renumbers a line whose
// gaps have run out (OnReschedule).
#include "controls/KVKanbanCard_CMP.h"
#include "controls/KVMeter_CMP.h"
#include "controls/KVTree_CMP.h"
#include "vcl/controls/TLabel.h"

#include <memory>
#include <vector>

class TKVSequencing;

// A flow line: its cards in order (owned by the control, not by the line), its meter in the bottom
// axis panel and the capacity it has already consumed.
class TKVFlowLine : public TObject
{
    VCL_CLASS(TKVFlowLine, TObject)

    TKVFlowLine(TKVSequencing& prmOwner, int prmIndex);
    ~TKVFlowLine() override;
    TKVFlowLine(const TKVFlowLine&) = delete;
    TKVFlowLine& operator=(const TKVFlowLine&) = delete;

    int Index;
    std::vector<TKVKanbanNode*> Kanbans;
    TKVMeter* Meter;
    double ConsumedCapacity = 0;

    // The position of a card in the line; -1 when it is not there.
    int IndexOf(const TKVKanbanNode* prmCard) const;
};

using TKVMeterGetHintEvent =
    std::function<void(TObject* Sender, TKVFlowLine* AFlowLine, TStringList* AHintString, int& AValue)>;
using TKVSequenceDropEvent =
    std::function<void(TObject* Sender, TKVKanbanNode*& ANode, int ALineNumber, double AProdSeq,
                       TKVKanbanStatus AStatus, bool ARescheduleNeeded, bool& AAccept, bool& AErase)>;
using TKVRescheduleEvent = std::function<void(TObject* Sender, int LineNumber)>;

class TKVSequencing : public TKVTree, public TKVKanbanCardHolder
{
    VCL_CLASS(TKVSequencing, TKVTree)

    explicit TKVSequencing(TComponent* prmOwner);
    ~TKVSequencing() override;

    // 0: capacities and card texts in hours; otherwise in units.
    int UnitsMode = 0;
    int CurrentLine = 0;
    TKVMeterGetHintEvent OnMeterGetHint;
    TKVSequenceDropEvent OnDropNode;
    TKVRescheduleEvent OnReschedule;

    const String& Header() const { return header_->Caption(); }
    void SetHeader(const String& prmHeader);
    int FlowLineCount() const { return static_cast<int>(flowLines_.size()); }
    TKVFlowLine* FlowLines(int prmIndex) const;
    int CurrentLineKanbanCount() const;
    String CurrentLineKanbanList() const;
    int CurrentLineCapacityUsed() const;

    double CellCapacity() const { return cellCapacity_; }
    void SetCellCapacity(double prmCapacity) { cellCapacity_ = prmCapacity; }
    // Creates the lines only while the control has none.
    void SetFlowLineCount(int prmCount);
    void SetFlowLineConsumedCapacity(int prmIndex, double prmValue);
    double GetFlowLineConsumedCapacity(int prmIndex) const;

    // A card in flow line prmLineIndex (0-based) at its production sequence.
    TKVKanbanNode* AddKanban(const TKVKanbanCardData& prmData, int prmLineIndex, double prmProdSeq);
    // Raises "Delete Kanban failed: invalid source object" for a card in no line.
    void DeleteKanban(TKVKanbanNode* prmCard);
    // Raises "Change Line Order failed: invalid source object" for a card in no line.
    void ChangeLineOrder(TKVKanbanNode* prmCard, int prmLineIndex, double prmProdSeq);
    void Clear();
    // The 1-based line and the sequence of a card; -1 and -1.0 for a card in no line.
    void FindKanbanLine(const TKVKanbanNode* prmCard, int& prmLineNumber, double& prmProdSeq) const;
    double FlowLineUsedCapacity(const TKVFlowLine& prmFlowLine, int prmUnitsMode) const;
    // Whether a point of the control lies on a line's meter.
    bool MeterAt(TPoint prmPoint) const;
    // The column and the row under a point; Row = the column's card count is after its last card.
    void CellAt(int prmX, int prmY, int& prmColumn, int& prmRow) const;
    // The largest card count of a line plus 5; 0 without lines.
    int MaxRows() const;
    // The width that shows every flow line whole, its meter and name included.
    int LinesWidth() const;

    void PaintAxis(TKVAxisPanel* prmPanel) override;
    void Organize() override;
    void DrawGrid(TCanvas& prmCanvas) override;
    void UpdateScrollBars() override;
    void ScrollBarScroll(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos) override;
    void GetTableHeader(String& prmHeader) override;
    void DragDrop(TObject* Source, int X, int Y) override;
    // Deletes the card (DeleteKanban).
    void GiveUpKanban(TKVKanbanNode* prmCard) override { DeleteKanban(prmCard); }

protected:
    void Resized() override;
    void MouseDown(TMouseButton prmButton, TShiftState prmShift, int prmX, int prmY) override;
    void DoStartDrag(TDragObject*& DragObject) override;
    void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    void ShapeRemoved(TTreeNodeShape* prmShape) override;

private:
    TKVFlowLine* LineOf(const TKVKanbanNode* prmCard) const;
    void PlaceMeters();
    void PlaceHeader();

    std::vector<std::unique_ptr<TKVFlowLine>> flowLines_;
    double cellCapacity_ = 0;
    TLabel* header_ = nullptr;
    int cardWidth_ = 60;
};

// The midpoint between two production sequences, truncated to six decimals.
double MidpointSequence(double prmPrevious, double prmNext);
