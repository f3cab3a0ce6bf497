#include "KVKanbanExplorer_CMP.h"

#include "KVSequencing_CMP.h"
#include "framework/KVMessages_UNT.h"
#include "vcl/graphics/TCanvas.h"
#include "vcl/rtl/DateTimeText.h"
#include "vcl/rtl/NumberText.h"
#include "vcl/rtl/SysExceptions.h"

#include <algorithm>

namespace
{
constexpr int IdCharactersShown = 12;
constexpr int MarkWidth = 20;
constexpr int MarkHeight = 20;
constexpr int RowPitch = 80;
constexpr int ScrollRowHeight = 92;
} // namespace

TKVKanbanNode::TKVKanbanNode(TComponent* prmOwner, TTree* prmTree, const TKVKanbanCardData& prmData)
    : TTreeNodeShape(prmOwner), TKVKanbanCardData(prmData)
{
    AutoSize = false;
    BorderVisible = false;
    Brush.Color = clSilver;
    Font.Size = 7;
    ImageAlignment = iaTop;
    ImageIndex = tiNone;
    ImageBitmap.Transparent = true;
    ImageBitmap.SetTransparentColor(clSilver);
    SetTree(prmTree);
}

void TKVKanbanNode::BuildText(int prmUnitsMode)
{
    Text.Clear();
    Text.Add(KanbanId.substr(0, IdCharactersShown) + L"/" + std::to_wstring(SequenceNumber));
    if (prmUnitsMode != 0)
    {
        Text.Add(LoadMessage(12077) + FloatToStrF(Quantity, ffFixed, 15, 2));
    }
    else
    {
        Text.Add(DurationText);
    }
    Changed();
}

void TKVKanbanNode::SetDuration(const String& prmDurationText, double prmDuration)
{
    DurationText = prmDurationText;
    Duration = prmDuration;
    RefreshText();
}

void TKVKanbanNode::GetTableLine(String& prmLine, bool prmWithRemaining) const
{
    prmLine = KanbanId + L"\t" + std::to_wstring(SequenceNumber) + L"\t" + Item + L"\t" + DateToStr(DueDate) +
              L"\t" + std::to_wstring(static_cast<int>(Status)) + L"\t" + FloatToStr(Quantity) + L"\t";
    if (prmWithRemaining)
    {
        prmLine += FloatToStr(RemainingQuantity) + L"\t";
    }
    prmLine += DurationText + L"\t" + Reason + L"\t" + std::to_wstring(CenterX()) + L"\t" +
               std::to_wstring(CenterY()) + L"\t" + (Late ? L"1" : L"0");
}

void TKVKanbanNode::Draw(TCanvas& prmCanvas)
{
    TTreeNodeShape::Draw(prmCanvas);
    const auto* explorer = dynamic_cast<const TKVKanbanExplorer*>(Tree());
    const bool late = Late || (explorer != nullptr && explorer->OnHoldMarks);
    const TBitmap* mark = GetKanbanBitmap(Status, Kind, late, Category);
    const TRect r = ViewBounds();
    if (mark != nullptr)
    {
        prmCanvas.Draw(r.Left + (r.Right - r.Left) / 2 - MarkWidth / 2, r.Top - MarkHeight, *mark);
    }
}

bool TKVKanbanNode::PointInShape(int prmX, int prmY) const
{
    if (TTreeNodeShape::PointInShape(prmX, prmY))
    {
        return true;
    }
    const int left = CenterX() - MarkWidth / 2;
    return prmX >= left && prmX < left + MarkWidth && prmY >= Y0 - MarkHeight && prmY < Y0;
}

TLabel* CreateControlHeader(TWinControl& prmControl)
{
    auto* label = new TLabel(&prmControl);
    label->SetParent(&prmControl);
    label->SetAutoSize(false);
    label->SetAlignment(taCenter);
    label->SetLayout(tlCenter);
    label->SetTransparent(false);
    return label;
}

void SetControlHeader(TLabel& prmLabel, const TControl& prmControl, const String& prmHeader)
{
    prmLabel.SetCaption(prmHeader);
    prmLabel.SetColor(clSilver);
    TFont font;
    font.Name = prmControl.Font().Name;
    font.Color = prmControl.Font().Color;
    font.Size = 11;
    font.Style = TFontStyles{fsBold};
    prmLabel.SetFont(font);
}

TKVKanbanNodeDragObject* KanbanDragObject(TObject* prmSource)
{
    auto* object = dynamic_cast<TKVKanbanNodeDragObject*>(prmSource);
    return object != nullptr && !object->Kanbans.empty() ? object : nullptr;
}

TKVKanbanNodeDragObject* SelectedKanbansDragObject(const TTree& prmTree)
{
    if (prmTree.SelectedCount() == 0)
    {
        return nullptr;
    }
    auto* object = new TKVKanbanNodeDragObject;
    for (int i = 0; i < prmTree.SelectedCount(); ++i)
    {
        if (auto* card = dynamic_cast<TKVKanbanNode*>(prmTree.SelectedShape(i)))
        {
            object->Kanbans.push_back(card);
        }
    }
    return object;
}

TKVKanbanExplorer::TKVKanbanExplorer(TComponent* prmOwner)
    : TKVTree(prmOwner), header_(CreateControlHeader(*this))
{
    LeftPanel()->SetVisible(false);
    BottomPanel()->SetVisible(false);
    SetHeightScrollIncrement(ScrollRowHeight);
    AllowZoom = false;
    header_->SetBounds(0, 0, Width(), 30);
}

void TKVKanbanExplorer::SetHeader(const String& prmHeader)
{
    SetControlHeader(*header_, *this, prmHeader);
}

TKVKanbanNode* TKVKanbanExplorer::Kanbans(int prmIndex) const
{
    return static_cast<TKVKanbanNode*>(Shapes(prmIndex));
}

String TKVKanbanExplorer::KanbanList() const
{
    String list;
    for (int i = 0; i < KanbanCount(); ++i)
    {
        list += Kanbans(i)->ListEntry();
    }
    return list;
}

TKVKanbanNode* TKVKanbanExplorer::AddKanban(const TKVKanbanCardData& prmData)
{
    auto* card = new TKVKanbanNode(this, this, prmData);
    card->UnitsMode = UnitsMode;
    card->RefreshText();
    cardWidth_ = 60;
    OrganizePending = true;
    return card;
}

void TKVKanbanExplorer::Organize()
{
    TKVTree::Organize();
    const int count = KanbanCount();
    if (ItemsPerRow <= 0 || PlotHeight() / 60 > count / ItemsPerRow || PlotWidth() > ItemsPerRow * cardWidth_)
    {
        ItemsPerRow = -1;
    }
    int x = 40;
    int row = 0;
    int inRow = 0;
    for (int i = 0; i < count; ++i)
    {
        // A row always takes its first card.
        const bool wrap = inRow > 0 && ((ItemsPerRow == -1 && ClientWidth() - cardWidth_ - 10 < x) ||
                                        (ItemsPerRow != -1 && inRow == ItemsPerRow));
        if (wrap)
        {
            if (ItemsPerRow == -1)
            {
                ItemsPerRow = i;
            }
            inRow = 0;
            x = 30;
            ++row;
        }
        TKVKanbanNode* card = Kanbans(i);
        card->X0 = x;
        card->X1 = x + cardWidth_ + 20;
        card->Y0 = row * RowPitch + 72;
        card->Y1 = row * RowPitch + 100;
        x += cardWidth_ + 30;
        ++inRow;
    }
}

void TKVKanbanExplorer::DrawGrid(TCanvas&) {}

void TKVKanbanExplorer::UpdateScrollBars()
{
    if (HorizScrollBar() != nullptr)
    {
        HorizScrollBar()->SetVisible(false);
    }
    TScrollBar* bar = VertiScrollBar();
    if (bar == nullptr)
    {
        return;
    }
    if (KanbanCount() == 0)
    {
        bar->SetVisible(false);
        return;
    }
    bar->SetVisible(true);
    SetHeightScrollIncrement(ScrollRowHeight);
    const int visibleRows = PlotHeight() / ScrollRowHeight;
    // Before the first layout the row length is not known: one row.
    const int totalRows = ItemsPerRow > 0 ? KanbanCount() / ItemsPerRow + 1 : 1;
    if (visibleRows < totalRows)
    {
        bar->SetEnabled(true);
        bar->SetPageSize(visibleRows);
        bar->SetParams(bar->Position(), 1, totalRows);
    }
    else
    {
        bar->SetEnabled(false);
        bar->SetPosition(0);
        SetVertOffset(0);
    }
}

void TKVKanbanExplorer::GetTableHeader(String& prmHeader)
{
    prmHeader = L"Kanban ID\tSequence No. \tItem\tDate\tStatus\tValue\tDuration\tReason\tX\tY\tLate";
}

void TKVKanbanExplorer::Resized()
{
    TKVTree::Resized();
    // Placed when the size changes: a drawing moves nothing.
    if (header_ != nullptr)
    {
        header_->SetBounds(0, 0, Width(), 30);
    }
}

void TKVKanbanExplorer::MouseDown(TMouseButton prmButton, TShiftState prmShift, int prmX, int prmY)
{
    TKVTree::MouseDown(prmButton, prmShift, prmX, prmY);
    if (prmButton == mbLeft && SelectedCount() > 0)
    {
        BeginDrag(false, 3);
    }
}

void TKVKanbanExplorer::DoStartDrag(TDragObject*& DragObject)
{
    DragObject = SelectedKanbansDragObject(*this);
    if (DragObject == nullptr)
    {
        throw Exception(L"Invalid drag&drop");
    }
    TKVTree::DoStartDrag(DragObject);
}

void TKVKanbanExplorer::DragOver(TObject* Source, int, int, TDragState, bool& Accept)
{
    const TKVKanbanNodeDragObject* object = KanbanDragObject(Source);
    Accept = object != nullptr && object->Kanbans.front()->Tree() != this;
}

void TKVKanbanExplorer::DragDrop(TObject* Source, int X, int Y)
{
    TKVKanbanNodeDragObject* object = KanbanDragObject(Source);
    if (object == nullptr)
    {
        TKVTree::DragDrop(Source, X, Y);
        return;
    }
    auto* sourceTree = dynamic_cast<TKVTree*>(object->Kanbans.front()->Tree());
    for (TKVKanbanNode* card : object->Kanbans)
    {
        bool accept = true;
        bool erase = false;
        String holdReason;
        if (OnDropNode)
        {
            HideHint();
            TKVKanbanNode* node = card;
            OnDropNode(this, node, -1, -1, card->Status, accept, erase, holdReason);
            // A refused card may already be gone (the board reloads): nothing more touches it.
            if (!accept)
            {
                return;
            }
            card = node;
        }
        if (!erase)
        {
            TKVKanbanCardData data = *card;
            data.Reason = holdReason;
            AddKanban(data);
        }
        if (auto* sequencing = dynamic_cast<TKVSequencing*>(sourceTree))
        {
            sequencing->DeleteKanban(card);
        }
        else if (dynamic_cast<TKVKanbanExplorer*>(sourceTree) != nullptr)
        {
            delete card;
        }
    }
    if (sourceTree != nullptr)
    {
        sourceTree->OrganizePending = true;
        sourceTree->Invalidate();
    }
    OrganizePending = true;
    Invalidate();
}
