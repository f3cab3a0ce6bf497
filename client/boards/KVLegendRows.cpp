/*
 * Stacks the legend rows down the pane from the first row's top. Each Add and each resize of the
 * pane recomputes every row's top and height, and Bottom gives the point below the last row.
 */
#include "boards/KVLegendRows.h"

#include <algorithm>

namespace
{
// A text's margin below, and the narrowest it is made however narrow the pane.
constexpr int TextMargin = 4;
constexpr int NarrowestText = 40;
} // namespace

std::shared_ptr<TKVLegendRows> TKVLegendRows::In(TWinControl& Pane, int Top)
{
    std::shared_ptr<TKVLegendRows> rows(new TKVLegendRows(Pane, Top));
    // The handler holds a shared pointer to the rows, so they stay alive as long as the pane keeps
    // this handler. It replaces any OnResize the pane had before.
    Pane.OnResize = [rows](TObject*) { rows->Layout(); };
    return rows;
}

void TKVLegendRows::Add(TRow Row)
{
    if (Row.Text != nullptr)
    {
        Row.Text->SetAutoSize(true);
    }
    rows_.push_back(std::move(Row));
    // Laid out at once, so Bottom already counts the new row.
    Layout();
}

void TKVLegendRows::Layout()
{
    const int paneWidth = pane_.ClientWidth();
    int top = top_;
    for (const TRow& row : rows_)
    {
        top += row.Gap;
        int height = row.Pitch;
        for (TControl* picture : row.Pictures)
        {
            picture->SetTop(top);
            height = std::max(height, picture->Height());
        }
        if (row.Text != nullptr)
        {
            const int left = row.Text->Left();
            // The text fills the pane to its right edge less the margin, but is never narrower
            // than 40. With a pane 300 wide and the text at left 60, the width is 300 - 60 - 4 =
            // 236. With a pane 80 wide, 80 - 60 - 4 = 16, which is raised to 40.
            row.Text->SetBounds(left, top + row.TextTop,
                                std::max(NarrowestText, paneWidth - left - TextMargin), row.Text->Height());
            // Measured again at the new width: as high as its lines.
            row.Text->SetWordWrap(true);
            // With TextTop 2 and a two-line text 30 high, the row needs 2 + 30 + 4 = 36. That wins
            // over a pitch of 20.
            height = std::max(height, row.TextTop + row.Text->Height() + TextMargin);
        }
        top += height;
    }
    bottom_ = top;
}
