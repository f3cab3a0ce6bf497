/*
 * Converts between a point size and the platform's negative pixel height at 96 dots per inch, and
 * copies every font setting from another font in Assign.
 */
#include "vcl/graphics/TFont.h"

#include <cmath>
#include <cstdlib>

int TFont::Height() const
{
    // Size 8 gives 8 × 96 / 72 = 10.67, which rounds to 11, so the result is -11.
    return -static_cast<int>(std::lround(Size * 96.0 / 72.0));
}

void TFont::SetHeight(int prmHeight)
{
    // The sign is dropped, so -11 and 11 both give 11 × 72 / 96 = 8.25, which rounds to 8.
    Size = static_cast<int>(std::lround(std::abs(prmHeight) * 72.0 / 96.0));
}

void TFont::Assign(const TPersistent& prmSource)
{
    if (const auto* source = dynamic_cast<const TFont*>(&prmSource))
    {
        Name = source->Name;
        Size = source->Size;
        Style = source->Style;
        Color = source->Color;
        Orientation = source->Orientation;
        return;
    }
    // A source that is not a font goes to the base class's Assign.
    TPersistent::Assign(prmSource);
}
