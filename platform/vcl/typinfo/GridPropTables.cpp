/*
 * Registers the property tables of the grids, their columns, and the data sources and datasets the
 * grids read, each built with TPropsOf and handed over by Register. It runs inside
 * RegisterLayerPropTables's run-once block; calling it again on its own replaces these same
 * tables, because a second table for a class replaces the first.
 */
#include "vcl/typinfo/LayerPropTables.h"

#include "vcl/db/TDataSet.h"
#include "vcl/db/TDataSource.h"
#include "vcl/grids/TColumn.h"
#include "vcl/grids/TCustomGrid.h"
#include "vcl/grids/TDBGrid.h"
#include "vcl/typinfo/TypInfo.h"

// Apart from the other controls: the grids and the memo each name their own scroll style. The data
// sources and datasets the grids read go here too.
void RegisterGridPropTables()
{
    // The grid's size, fixed rows and columns and current cell can only be read; TopRow and
    // LeftCol also take writes, with the agent's 64-bit value narrowed to int.
    TPropsOf<TCustomGrid>()
        .Int(L"RowCount", [](TCustomGrid& g) { return g.RowCount(); })
        .Int(L"ColCount", [](TCustomGrid& g) { return g.ColCount(); })
        .Int(L"FixedRows", [](TCustomGrid& g) { return g.FixedRows(); })
        .Int(L"FixedCols", [](TCustomGrid& g) { return g.FixedCols(); })
        .Int(L"Row", [](TCustomGrid& g) { return g.Row(); })
        .Int(L"Col", [](TCustomGrid& g) { return g.Col(); })
        .Int(
            L"TopRow", [](TCustomGrid& g) { return g.TopRow(); },
            [](TCustomGrid& g, std::int64_t v) { g.SetTopRow(static_cast<int>(v)); })
        .Int(
            L"LeftCol", [](TCustomGrid& g) { return g.LeftCol(); },
            [](TCustomGrid& g, std::int64_t v) { g.SetLeftCol(static_cast<int>(v)); })
        .Register();
    // Columns is the grid's own collection, taken by address, so it is never nullptr and the agent
    // can walk into it with TColumn's table. For ReadOnly, any non-zero value counts as true, so
    // writing 2 reads back as 1.
    TPropsOf<TDBGrid>()
        .Object(L"Columns", [](TDBGrid& g) -> TObject* { return &g.Columns(); })
        .Bool(
            L"ReadOnly", [](TDBGrid& g) { return g.ReadOnly; },
            [](TDBGrid& g, std::int64_t v) { g.ReadOnly = v != 0; })
        .Register();
    TPropsOf<TColumn>()
        .Text(
            L"FieldName", [](TColumn& c) { return c.FieldName(); },
            [](TColumn& c, const String& v) { c.SetFieldName(v); })
        .Int(
            L"Width", [](TColumn& c) { return c.Width(); },
            [](TColumn& c, std::int64_t v) { c.SetWidth(static_cast<int>(v)); })
        .Bool(
            L"Visible", [](TColumn& c) { return c.Visible(); },
            [](TColumn& c, std::int64_t v) { c.SetVisible(v != 0); })
        .Register();
    // The dataset is read through the data source's pointer and is nullptr to the agent when none
    // is assigned.
    TPropsOf<TDataSource>()
        .Object(L"DataSet", [](TDataSource& d) -> TObject* { return d.DataSet(); })
        .Register();
    // No setters here, so Writable() is false for all three and the agent can only observe the
    // dataset's state.
    TPropsOf<TDataSet>()
        .Bool(L"Active", [](TDataSet& d) { return d.Active(); })
        .Bool(L"Eof", [](TDataSet& d) { return d.Eof(); })
        .Bool(L"Bof", [](TDataSet& d) { return d.Bof(); })
        .Register();
}
