#pragma once
// The rows of a board's kanban legend, one under the other in the legend pane: each row's pictures
// at their own left, and its text beside them, which takes as many lines as the pane's width needs
// (the text is never cut). A row is as high as its pitch, or as its text with a margin below when
// that is higher, so that the rows below move down. Laid out again whenever the pane changes size.
#include "vcl/controls/TLabel.h"
#include "vcl/controls/TWinControl.h"

#include <memory>
#include <vector>

class TKVLegendRows
{
public:
    struct TRow
    {
        std::vector<TControl*> Pictures; // at the row's top
        TLabel* Text = nullptr;          // none for a row of pictures alone
        int TextTop = 0;                 // below the row's top
        int Pitch = 0;                   // the row's height at least
        int Gap = 0;                     // above the row
    };

    // Rows of Pane from Top down; the pane lays them out when it is resized.
    static std::shared_ptr<TKVLegendRows> In(TWinControl& Pane, int Top);

    void Add(TRow Row);
    void Layout();
    // Below the last row.
    int Bottom() const { return bottom_; }

private:
    TKVLegendRows(TWinControl& Pane, int Top) : pane_(Pane), top_(Top), bottom_(Top) {}

    TWinControl& pane_;
    int top_;
    int bottom_;
    std::vector<TRow> rows_;
};
