/*
 * Copies colour and style from another brush; any other source goes to TPersistent::Assign.
 */
#include "vcl/graphics/TBrush.h"

void TBrush::Assign(const TPersistent& prmSource)
{
    if (const auto* source = dynamic_cast<const TBrush*>(&prmSource))
    {
        Color = source->Color;
        Style = source->Style;
        return;
    }
    TPersistent::Assign(prmSource);
}
