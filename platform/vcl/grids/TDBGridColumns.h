#pragma once
// The columns of a data grid. Until a column is added by program they are the default ones, made
// from the visible fields of the dataset whenever its layout changes; the first column added by
// program replaces them, and from then on the columns are the program's.
#include "vcl/grids/TColumn.h"
#include "vcl/rtl/TCollection.h"

enum TDBGridColumnsState
{
    csDefault,
    csCustomized
};

class TDBGridColumns : public TCollection
{
    VCL_CLASS(TDBGridColumns, TCollection)

    explicit TDBGridColumns(TDBGrid* prmGrid);

    TColumn* Add();
    TColumn* Items(int prmIndex) const { return static_cast<TColumn*>(TCollection::Items(prmIndex)); }
    TDBGridColumnsState State() const { return state_; }
    // Default columns again: one per visible field.
    void RebuildColumns();

private:
    TDBGrid* grid_;
    TDBGridColumnsState state_ = csDefault;
};
