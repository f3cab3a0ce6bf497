#pragma once
// A kanban made by a production cell.
#include "PDKanban.h"

class PDProductionCell;
class PDSalesOrder;

class PDProductionKanban : public PDKanban
{
public:
    PDProductionKanban() = default;

    // Leaves its sales order line's list.
    void Unlink() override;
    bool GetIsProduction() const override { return true; }
    bool GetIsSupplier() const override { return false; }
    // The cell's code; without a cell an empty text, which only a kanban of category 30 may have.
    const HCString& GetPointOfOriginCode() const override;

    PDProductionCell* GetProductionCellP() const { return productionCellP_; }
    // Relation setter over the cell's list of production kanbans.
    bool SetProductionCellP(PDProductionCell* prmCellP);
    PDSalesOrder* GetSalesOrderP() const { return salesOrderP_; }
    // Relation setter over the line's list of production kanbans.
    bool SetSalesOrderP(PDSalesOrder* prmSalesOrderP);

private:
    PDProductionCell* productionCellP_ = nullptr;
    PDSalesOrder* salesOrderP_ = nullptr;
};
