/*
 * A production kanban links to its production cell and its sales order through PDRelation, takes
 * its cell's id as its point of origin, and on unlink takes itself off its sales order's list.
 */
#include "PDProductionKanban.h"

#include "PDLog.h"
#include "PDProductionCell.h"
#include "PDRelation.h"
#include "PDSalesOrder.h"

#define PD_SOURCE L"Src/PDProductionKanban"

namespace
{
const HCString noOrigin;
}

void PDProductionKanban::Unlink()
{
    if (salesOrderP_ != nullptr)
        salesOrderP_->RemoveProductionKanban(this);
}

const HCString& PDProductionKanban::GetPointOfOriginCode() const
{
    if (productionCellP_ != nullptr)
        return productionCellP_->GetCellId();
    // Without a cell, a category other than no-fill fails the assertion; either way the origin is
    // an empty text.
    PD_ASSERT(GetCategory() == PD_CAT_NO_FILL);
    return noOrigin;
}

bool PDProductionKanban::SetProductionCellP(PDProductionCell* prmCellP)
{
    return PDRelation::Set(this, productionCellP_, prmCellP, &PDProductionCell::GetProductionKanbanPV,
                           &PDProductionCell::RemoveProductionKanban);
}

bool PDProductionKanban::SetSalesOrderP(PDSalesOrder* prmSalesOrderP)
{
    return PDRelation::Set(this, salesOrderP_, prmSalesOrderP, &PDSalesOrder::GetProductionKanbanPV,
                           &PDSalesOrder::RemoveProductionKanban);
}
