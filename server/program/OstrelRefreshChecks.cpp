#include "program/OstrelRefreshChecks.h"

#include "program/OstrelCallFrame.h"

#include "model/PDDatabase.h"
#include "model/PDErrorCode.h"
#include "model/PDIterator.h"
#include "model/PDKanban.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDStampOrder.h"

#include <algorithm>
#include <set>

namespace
{

// The cells whose rows on a status board changed after the stamp, read from the newest changes: a
// poll of a plant that did not change since its board costs nothing of the plant's size. A
// production kanban that changed counts for the cell that lists it now; a cell that lost one (to
// another cell, or out of the model) counts too. A kanban without cell stands on the board of every
// cell list, and so counts for every cell.
struct ChangedCells
{
    std::set<const PDProductionCell*> cells;
    bool every = false;
};

ChangedCells CellsOfChangedKanbans(const PDDatabase& prmDatabase, const HCDateTimeEx& prmStamp)
{
    ChangedCells changed;
    prmDatabase.GetKanbanStampOrder().AnyAfter(
        prmStamp,
        [&](const PDKanban* prmKanbanP)
        {
            if (prmKanbanP->IsRemoved() || !prmKanbanP->GetIsProduction())
                return false;
            const auto* kanbanP = static_cast<const PDProductionKanban*>(prmKanbanP);
            const PDProductionCell* cellP = kanbanP->GetProductionCellP();
            if (cellP == nullptr)
                changed.every = true;
            else if (!changed.cells.contains(cellP))
            {
                const HCPointerVector<PDProductionKanban>& listed = cellP->GetProductionKanbanPV();
                if (std::find(listed.begin(), listed.end(), kanbanP) != listed.end())
                    changed.cells.insert(cellP);
            }
            return changed.every;
        });
    prmDatabase.GetKanbanLeftStampOrder().AnyAfter(prmStamp,
                                                   [&](const PDProductionCell* prmCellP)
                                                   {
                                                       changed.cells.insert(prmCellP);
                                                       return false;
                                                   });
    return changed;
}

// Whether a status board's rows of the cell changed: from the newest changes when the stamp allows,
// else by asking the cell.
class CellChanges
{
public:
    CellChanges(const PDDatabase& prmDatabase, const HCDateTimeEx& prmStamp)
        : stamp_(prmStamp), fromOrder_(PDStampOrder<const PDKanban*>::Answers(prmStamp))
    {
        if (fromOrder_)
            changed_ = CellsOfChangedKanbans(prmDatabase, prmStamp);
        // What the change list did to the kanbans without cell.
        changed_.every = changed_.every || prmDatabase.ProductionKanbansChangedSince(prmStamp);
    }
    bool Changed(const PDProductionCell& prmCell) const
    {
        if (changed_.every)
            return true;
        return fromOrder_ ? changed_.cells.contains(&prmCell) : prmCell.HasKanbanChangedSince(stamp_);
    }

private:
    const HCDateTimeEx& stamp_;
    bool fromOrder_;
    ChangedCells changed_;
};

// Whether a production kanban of the cells changed; an unknown cell met first is refused.
HRESULT CellsChanged(PDDatabase& prmDatabase, const std::vector<HCString>& prmCells,
                     const HCDateTimeEx& prmStamp, bool& prmChanged)
{
    const CellChanges changes(prmDatabase, prmStamp);
    if (prmCells.empty())
    {
        if (const PDIterator<PDProductionCell>* indexP = prmDatabase.GetProductionCellIndexP())
        {
            for (const PDProductionCell* cellP : *indexP)
            {
                // A cell the refresh removed is still in the index: asked, never refused.
                if (changes.Changed(*cellP))
                {
                    prmChanged = true;
                    return S_OK;
                }
            }
        }
        return S_OK;
    }
    for (const HCString& cellId : prmCells)
    {
        const PDProductionCell* cellP = prmDatabase.FindProductionCell(cellId);
        if (cellP == nullptr)
        {
            return OstrelCallFrame::Refuse(PD_E_CELL_NOT_FOUND, cellId);
        }
        if (changes.Changed(*cellP))
        {
            prmChanged = true;
            return S_OK;
        }
    }
    return S_OK;
}

// Every supplier code of the model's supplier kanbans, in board order, each run of one code once.
std::vector<HCString> AllSuppliers(const PDDatabase& prmDatabase)
{
    std::vector<HCString> codes;
    const PDIterator<PDKanban>* indexP = prmDatabase.GetKanbanBoardIndexP();
    if (indexP == nullptr)
    {
        return codes;
    }
    for (const PDKanban* kanbanP : *indexP)
    {
        // Removed kanbans count too: a supplier whose last kanban went away still tells its change.
        if (!kanbanP->GetIsSupplier())
        {
            continue;
        }
        const HCString& code = kanbanP->GetPointOfOriginCode();
        if (!code.empty() && (codes.empty() || codes.back() != code))
        {
            codes.push_back(code);
        }
    }
    return codes;
}

bool SuppliersChanged(const PDDatabase& prmDatabase, const std::vector<HCString>& prmSuppliers,
                      const HCDateTimeEx& prmStamp)
{
    // Every supplier of the model: those stamped after the board that the board order still lists
    // (its removed kanbans too: a supplier whose last kanban went away still tells its change).
    if (prmSuppliers.empty() && PDStampOrder<HCString>::Answers(prmStamp))
    {
        const PDKanbanSources& sources = prmDatabase.GetKanbanSources();
        return prmDatabase.GetSupplierStampOrder().AnyAfter(prmStamp, [&](const HCString& prmCode)
                                                            { return sources.HasSupplier(prmCode); });
    }
    const std::vector<HCString> all =
        prmSuppliers.empty() ? AllSuppliers(prmDatabase) : std::vector<HCString>();
    for (const HCString& code : prmSuppliers.empty() ? all : prmSuppliers)
    {
        if (prmDatabase.SupplierChangedSince(code, prmStamp))
        {
            return true;
        }
    }
    return false;
}

} // namespace

HRESULT OstrelRefreshChecks::Cell(PDDatabase& prmDatabase, const HCString& prmCellId,
                                  const HCDateEx& prmStartDate, int32_t prmHorizon,
                                  const HCDateTimeEx& prmStamp, int32_t& prmResult)
{
    const PDProductionCell* cellP = prmDatabase.FindProductionCell(prmCellId);
    if (cellP == nullptr)
    {
        return OstrelCallFrame::Refuse(PD_E_CELL_NOT_FOUND, prmCellId);
    }
    prmResult = cellP->HasChangedSince(prmStartDate, prmHorizon, prmStamp) ? 1 : 0;
    return S_OK;
}

HRESULT OstrelRefreshChecks::KSB(PDDatabase& prmDatabase, const std::vector<HCString>& prmCells,
                                 const std::vector<HCString>& prmSuppliers, const HCDateTimeEx& prmStamp,
                                 int32_t prmType, int32_t& prmResult)
{
    bool changed = false;
    if ((prmType & 1) != 0)
    {
        const HRESULT result = CellsChanged(prmDatabase, prmCells, prmStamp, changed);
        if (FAILED(result))
        {
            return result;
        }
    }
    // Suppliers never refuse: once a cell has answered there is nothing left to learn from them.
    if ((prmType & 2) != 0 && !changed)
    {
        changed = SuppliersChanged(prmDatabase, prmSuppliers, prmStamp);
    }
    prmResult = changed ? 1 : 0;
    return S_OK;
}

HRESULT OstrelRefreshChecks::Kanban(PDDatabase& prmDatabase, const std::vector<HCString>& prmKanbanIds,
                                    const std::vector<int32_t>& prmSeqNos, const HCDateTimeEx& prmStamp,
                                    int32_t& prmResult)
{
    prmResult = 0;
    std::set<std::pair<std::wstring, uint32_t>> gone;
    for (std::size_t i = 0; i < prmKanbanIds.size() && i < prmSeqNos.size(); ++i)
    {
        const auto seqNo = static_cast<uint32_t>(prmSeqNos[i]);
        const PDKanban* kanbanP = prmDatabase.FindKanban(prmKanbanIds[i], seqNo);
        if (kanbanP == nullptr)
            gone.emplace(prmKanbanIds[i].str(), seqNo);
        else if (kanbanP->GetLastUpdate() > prmStamp)
        {
            prmResult = 1;
            return S_OK;
        }
    }
    // A kanban the board shows that left the model after the board: its removal stamped it last. One
    // that was never in the model, or left it before the board, is no change the board could show.
    if (!gone.empty() &&
        prmDatabase.GetKanbanStampOrder().AnyAfter(prmStamp,
                                                   [&](const PDKanban* prmKanbanP)
                                                   {
                                                       return prmKanbanP->IsRemoved() &&
                                                              gone.contains({prmKanbanP->GetKanbanId().str(),
                                                                             prmKanbanP->GetSeqNo()});
                                                   }))
        prmResult = 1;
    return S_OK;
}
