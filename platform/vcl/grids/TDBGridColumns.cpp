/*
 * Keeps a data grid's columns either as defaults rebuilt from the dataset's visible fields or,
 * from the first Add on, as the program's own; each TColumn the collection makes is handed the
 * grid.
 */
#include "vcl/grids/TDBGridColumns.h"

#include "vcl/db/TDataSet.h"
#include "vcl/db/TField.h"
#include "vcl/grids/TDBGrid.h"

TDBGridColumns::TDBGridColumns(TDBGrid* prmGrid)
    : TCollection([prmGrid](TCollection* prmCollection) { return new TColumn(prmCollection, prmGrid); }),
      grid_(prmGrid)
{
}

TColumn* TDBGridColumns::Add()
{
    if (state_ == csDefault)
    {
        // The first Add drops the field-built columns, so the two kinds never mix in one list.
        Clear();
        state_ = csCustomized;
    }
    auto* column = static_cast<TColumn*>(TCollection::Add());
    grid_->LayoutChanged();
    return column;
}

void TDBGridColumns::RebuildColumns()
{
    state_ = csDefault;
    Clear();
    TDataSet* dataSet = grid_->DataLink().DataSet();
    if (dataSet == nullptr || !grid_->DataLink().Active())
    {
        return;
    }
    for (int i = 0; i < dataSet->FieldCount(); ++i)
    {
        TField* field = dataSet->Fields(i);
        if (field->Visible)
        {
            auto* column = static_cast<TColumn*>(TCollection::Add());
            column->SetFieldName(field->FieldName());
        }
    }
}
