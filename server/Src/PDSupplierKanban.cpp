#include "PDSupplierKanban.h"

#include "PDRelation.h"
#include "PDSalesOrder.h"

bool PDSupplierKanban::SetSalesOrderP(PDSalesOrder* prmSalesOrderP)
{
    return PDRelation::Set(this, salesOrderP_, prmSalesOrderP, &PDSalesOrder::GetSupplierKanbanPV,
                           &PDSalesOrder::RemoveSupplierKanban);
}
