#pragma once
// The graph of the Kanban Status Board: one horizontal status line per kanban loop (a supplying
// source, a destination and an item) with one status bitmap per kanban, ordered so that the state
// of the loop reads at a glance. The board's loop grid beside it scrolls with the graph's vertical
// scroll bar, row for line.
#include "controls/KVSharedTexts.h"
#include "controls/KVTree_CMP.h"
#include "framework/KVKanbans_UNT.h"
#include "vcl/grids/TStringGrid.h"

#include <memory>
#include <unordered_map>
#include <vector>

class TKVBitmapLines;
class TKVStatusLine;

class TKVStatusLineNode : public TKVTreeNodeShape
{
    VCL_CLASS(TKVStatusLineNode, TKVTreeNodeShape)

    TKVStatusLineNode(TKVBitmapLines* prmOwner, TKVStatusLine* prmLine);
    ~TKVStatusLineNode() override;

    double Quantity = 0;
    double RemainingQuantity = 0;
    // Shared with the control's other nodes of the same status name or item.
    const String& StatusText() const { return *statusText_; }
    const String& Item() const { return *item_; }
    TKVKanbanStatus Status = kvksEmpty;
    TKVKanbanKind Kind = kvkkProductionOneTime;
    TDateTime ScheduledDate = 0;
    String Remark;
    // The document's date-times (release, receipt, completion) are UTC; the hint shows them in
    // local time.
    TDateTime AcknowledgedDate = 0;
    TDateTime PlannedShipDate = 0;
    TDateTime ReceiptDate = 0;
    TDateTime CompletionDate = 0;
    TDateTime ReleaseDate = 0;
    bool OnHold = false;
    TKVReplenishmentType ReplenishmentType = kvrtNormal;
    bool Late = false;
    String PONumber;
    int POPosition = 0;
    double CompletedQuantity = 0;
    double AcknowledgedQuantity = 0;
    double AvailableQuantity = 0;

    // The line the node belongs to; nullptr once the lines are cleared.
    TKVStatusLine* Line() const { return line_; }

    void GetTableLine(String& prmLine) override;
    // The status bitmap stretched into the node, with a checkerboard of the selection colour over it
    // when selected.
    void Draw(TCanvas& prmCanvas) override;
    bool PointInShape(int prmX, int prmY) const override;
    // Scrolled up into the band above the first line, beside the grid's title row: the node is
    // neither drawn nor found there.
    bool InTitleBand() const;

private:
    friend class TKVStatusLine;
    friend class TKVBitmapLines;
    TKVStatusLine* line_;
    const String* statusText_;
    const String* item_;
};

class TKVStatusLine : public TObject
{
    VCL_CLASS(TKVStatusLine, TObject)

    explicit TKVStatusLine(TKVBitmapLines* prmOwner);
    ~TKVStatusLine() override;
    TKVStatusLine(const TKVStatusLine&) = delete;
    TKVStatusLine& operator=(const TKVStatusLine&) = delete;

    // In display order after the last layout; the nodes belong to the control.
    std::vector<TKVStatusLineNode*> Kanbans;
    TKVBitmapLines* Owner;
    bool Visible = true;
    String Item;
    String Description;
    String Destination;
    String SupplyingSource;
    String SupplierPartNumber;

    TKVStatusLineNode* AddKanban(int prmSequenceNumber, const String& prmCode, TKVKanbanKind prmKind,
                                 TKVKanbanStatus prmStatus, const String& prmStatusText,
                                 const String& prmItem, double prmQuantity, TDateTime prmDueDate,
                                 TDateTime prmScheduledDate, bool prmLate, bool prmOnHold);
};

// Whether kanban A goes left of kanban B on a status line.
bool StatusLineNodeBefore(const TKVStatusLineNode& prmA, const TKVStatusLineNode& prmB);

class TKVBitmapLines : public TKVTree
{
    VCL_CLASS(TKVBitmapLines, TKVTree)

    explicit TKVBitmapLines(TComponent* prmOwner);
    ~TKVBitmapLines() override;

    TKVStatusLine* AddLine(const String& prmItem, const String& prmSupplyingSource,
                           const String& prmDestination, const String& prmDescription,
                           const String& prmSupplierPartNumber);
    // Frees the lines, not the nodes (the caller frees the shapes first).
    void Clear();

    int TotalLineCount() const { return static_cast<int>(lines_.size()); }
    // Raises the list's index error outside the lines.
    TKVStatusLine* Lines(int prmIndex) const;

    TStringGrid* StringGrid() const { return stringGrid_; }
    void SetStringGrid(TStringGrid* prmGrid);
    bool ShowEmptyLines() const { return showEmptyLines_; }
    void SetShowEmptyLines(bool prmShow);
    int VisibleLinesCount = 0;
    int PageHeight = 0;
    int CurrentLine = -1;
    int CurrentVisibleLine() const { return currentVisibleLine_; }
    // The n-th line holding kanbans (from 0) becomes current; out of range leaves both as they are.
    void SetCurrentVisibleLine(int prmLine);
    // Raises the list's index error when CurrentLine is outside the lines.
    int CurrentLineKanbanCount() const;
    // "K100/1;K101/3;"; empty when CurrentLine is outside the lines.
    String CurrentLineKanbanList() const;

    // The nodes of a kanban: its id compared in upper case, and its sequence number. Looked up by
    // key, so that finding the last kanban of a large board takes as long as finding the first.
    std::vector<TKVStatusLineNode*> KanbansOf(const String& prmId, int prmSequenceNumber) const;

    String SelectedKanbanCode() const;
    int SelectedKanbanSeqNo() const;
    // 255 when nothing is selected.
    int SelectedKanbanStatus() const;
    // The colour drawn at the middle of the selected kanban's bitmap; clNone when none is selected.
    TColor SelectedKanbanColor() const;

    void Organize() override;
    void DrawGrid(TCanvas& prmCanvas) override;
    void UpdateScrollBars() override;
    void GetHintLines(TStringList& prmLines) override;
    void ScrollBarScroll(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos) override;
    void ScrollIntoView(TTreeNodeShape* prmNode) override;
    void GetTableHeader(String& prmHeader) override;

protected:
    void Notification(TComponent* prmComponent, TOperation prmOperation) override;

private:
    friend class TKVStatusLine;
    friend class TKVStatusLineNode;
    // The index is built at the first lookup after the nodes changed.
    void ForgetKanbanIndex();

    std::vector<std::unique_ptr<TKVStatusLine>> lines_;
    // Every node by its id in upper case.
    mutable std::unordered_map<String, std::vector<TKVStatusLineNode*>> kanbanIndex_;
    mutable bool kanbanIndexed_ = false;
    // The texts the nodes point at; freed with the last node.
    TKVSharedTexts statusTexts_;
    TKVSharedTexts items_;
    TStringGrid* stringGrid_ = nullptr;
    bool showEmptyLines_ = false;
    int currentVisibleLine_ = -1;
};
