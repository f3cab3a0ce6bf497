#pragma once
// The link through which a data grid follows its dataset: every event of the dataset reaches the
// grid. Its buffer count is the number of data rows the grid shows.
#include "vcl/db/TDataLink.h"

class TDBGrid;

class TGridDataLink : public TDataLink
{
    VCL_CLASS(TGridDataLink, TDataLink)

    explicit TGridDataLink(TDBGrid& prmGrid) : grid_(prmGrid) {}

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int prmDistance) override;
    void LayoutChanged() override;
    void RecordChanged(TField* prmField) override;

private:
    TDBGrid& grid_;
};
