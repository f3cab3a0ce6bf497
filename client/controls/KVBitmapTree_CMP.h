#pragma once
// The tree of the Kanban Dependencies Board: kanbans and sales-order positions as cards of one
// size, each linked to its parent by an arrow. The tree grows left to right or top to bottom, and
// a parent card sits level with its first child, its last child or midway between them. The
// whole tree is laid out again whenever the cards, the orientation or the alignment change.
#include "controls/KVTree_CMP.h"
#include "framework/KVKanbans_UNT.h"
#include "vcl/rtl/TAlignment.h"

#include <memory>
#include <unordered_set>
#include <vector>

enum TKVTreeOrientation
{
    kvtoTopBottom = 0,
    kvtoLeftRight = 1
};

// The kind and status of a sales-order card, which is no kanban.
constexpr TKVKanbanKind kvkkSalesOrder = static_cast<TKVKanbanKind>(255);
constexpr TKVKanbanStatus kvksSalesOrder = static_cast<TKVKanbanStatus>(255);

// A card: Code is the kanban or sales-order id, SequenceNumber the kanban's sequence number or the
// order's position, Date the due date or the delivery date.
class TKVBitmapNode : public TKVTreeNodeShape
{
    VCL_CLASS(TKVBitmapNode, TKVTreeNodeShape)

    explicit TKVBitmapNode(TComponent* prmOwner) : TKVTreeNodeShape(prmOwner) {}

    double Quantity = 0;
    bool Late = false;
    TKVKanbanKind Kind = kvkkSalesOrder;
    String Item;
    String QuantityUnit;
    TKVKanbanStatus Status = kvksSalesOrder;
    // 0 the origin, above 0 descendants, below 0 ancestors.
    int Level = 0;
    // A parent kanban still to be linked by DoConnectToParent.
    String ParentKanbanId;
    int ParentSeqNo = 0;
    // The sales-order position to hang under when there is no parent kanban.
    String SalesOrderId;
    int PositionNumber = 0;

    bool IsSalesOrder() const { return Kind == kvkkSalesOrder; }
    // Code "/" sequence number, as the card and the kanban lists show it.
    String IdText() const { return Code() + L"/" + std::to_wstring(SequenceNumber); }
    // The status name; empty for a sales-order card.
    String StatusName() const;
    // The quantity line of a kanban; empty for a sales-order card.
    String QuantityLine() const;

    void GetTableLine(String& prmLine) override;
    void Draw(TCanvas& prmCanvas) override;
};

using TKVBitmapNodeSet = std::unordered_set<const TTreeNodeShape*>;

class TKVBitmapTree : public TKVTree
{
    VCL_CLASS(TKVBitmapTree, TKVTree)

    explicit TKVBitmapTree(TComponent* prmOwner);
    ~TKVBitmapTree() override;

    // Published defaults, used only where settings are streamed: a value equal to them is not
    // stored. A new control starts at 30 and 5.
    static constexpr int DefaultHorizontalCellSpace = 40;
    static constexpr int DefaultVerticalCellSpace = 10;
    // Card texts are drawn and measured at this font size.
    static constexpr int CardFontSize = 5;

    // Where layout, connectors and lists start; nullptr for an empty tree.
    TKVBitmapNode* Root = nullptr;

    TAlignment CellAlignment() const { return cellAlignment_; }
    void SetCellAlignment(TAlignment prmAlignment);
    TKVTreeOrientation TreeOrientation() const { return treeOrientation_; }
    void SetTreeOrientation(TKVTreeOrientation prmOrientation);
    // Taken into account at the next layout.
    int HorizontalCellSpace = 30;
    int VerticalCellSpace = 5;
    int CellHeight() const { return cellHeight_; }
    int CellWidth() const { return cellWidth_; }

    TKVBitmapNode* AddNode(TKVKanbanKind prmKind, const String& prmCode, int prmSequenceNumber,
                           const String& prmItem, double prmQuantity, const String& prmQuantityUnit,
                           TDateTime prmDate, bool prmLate, TKVKanbanStatus prmStatus,
                           TKVBitmapNode* prmParent, int prmLevel);
    // The node itself or the first match depth-first below it, in child order.
    TKVBitmapNode* FindNode(TKVBitmapNode* prmFrom, const String& prmId, int prmSequence) const;
    // Links every card still waiting for its parent kanban or, failing that, its sales-order card.
    // A link that would make a card its own ancestor is refused: ids from the server can loop.
    void DoConnectToParent();

    int ChildCount() const;
    int ParentCount() const;
    String ChildsList() const;
    String ParentsList() const;

    void Organize() override;
    void DrawGrid(TCanvas& /*prmCanvas*/) override {}
    void UpdateScrollBars() override;
    void GetTableHeader(String& prmHeader) override;

    // The widest text a card holds, plus its margins.
    int NodeContentWidth(const TKVBitmapNode& prmNode) const;
    // The advance of one card text line.
    int LineHeight() const;

protected:
    void DrawTree(TCanvas& prmCanvas) override;
    void ShapeRemoved(TTreeNodeShape* prmShape) override;

private:
    void Layout(TKVBitmapNode* prmNode, int& prmY, int& prmX, TKVBitmapNodeSet& prmVisited);
    // Every node reachable from Root, each before its children, each once.
    std::vector<TKVBitmapNode*> ReachableNodes() const;
    TKVBitmapNode* FindNode(TKVBitmapNode* prmFrom, const String& prmId, int prmSequence,
                            TKVBitmapNodeSet& prmVisited) const;
    TKVBitmapNode* FirstShape(const String& prmId, int prmSequence) const;
    String ListOf(bool prmDescendants) const;

    TAlignment cellAlignment_ = taLeftJustify;
    TKVTreeOrientation treeOrientation_ = kvtoTopBottom;
    int cellHeight_ = 0;
    int cellWidth_ = 0;
    // Measures the card texts outside a paint.
    std::unique_ptr<TCanvas> measure_;
};
